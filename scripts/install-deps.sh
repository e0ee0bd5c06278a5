#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing:
# through apt-get as root, through sudo otherwise, or prints the line to run.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev libqwt-qt5-dev libqt5svg5-dev libqt5opengl5-dev
  fonts-ipafont-gothic fonts-ipafont-mincho qttranslations5-l10n
  libboost-dev libceres-dev
  xvfb xauth desktop-file-utils man-db dpkg-dev file
  xdotool x11-apps x11-utils
  locales
)
# A locale whose decimal separator is ",", for the tests of the number texts.
test_locale=de_DE.UTF-8

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    return 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if ! { as_root apt-get update -q &&
         as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; }; then
    echo "Cannot install the packages; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /etc/locale.gen ] && as_root sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen &&
     as_root locale-gen >/dev/null; then
    :
  else
    echo "note: the locale $test_locale is not available; the tests that need it are skipped" >&2
  fi
fi
