#!/usr/bin/env bash
# Installs build/tsccalc_*.deb with apt (as a fresh machine would, pulling in its
# dependencies), then runs the installed programs: tsccurve must print what the built one
# prints (also through -o and --plot, which load its Qt parts), and the menu entry, icon
# and manual must be in place.
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/tsccalc_*.deb | head -n 1)
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "./$deb" >/dev/null
cmp <(/usr/bin/tsccurve) <("$build/tsccurve")
# -o and --plot through tsccurve's Qt parts, installed with the package.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
/usr/bin/tsccurve -o "$scratch/listing.txt"
cmp "$scratch/listing.txt" <("$build/tsccurve")
QT_QPA_PLATFORM=offscreen /usr/bin/tsccurve --plot "$scratch/chart.png" >/dev/null
[ -s "$scratch/chart.png" ] || { echo "installed tsccurve --plot drew nothing"; exit 1; }
for f in /usr/bin/tsccalc /usr/share/applications/tsccalc.desktop \
         /usr/share/icons/hicolor/32x32/apps/tsccalc.png /usr/share/man/man1/tsccurve.1.gz \
         /usr/share/icons/hicolor/scalable/apps/tsccalc.svg \
         /usr/share/icons/hicolor/256x256/apps/tsccalc.png \
         /usr/share/qt5/translations/qtbase_ja.qm; do
  [ -e "$f" ] || { echo "missing: $f"; exit 1; }
done
desktop-file-validate /usr/share/applications/tsccalc.desktop
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/tsccalc &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "tsccalc did not stay up"; exit 1; }
kill "$pid"
echo "package installs and runs"
