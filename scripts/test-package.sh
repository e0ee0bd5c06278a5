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
# -o, --plot and fit through tsccurve's parts, installed with the package.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
/usr/bin/tsccurve -o "$scratch/listing.txt"
cmp "$scratch/listing.txt" <("$build/tsccurve")
QT_QPA_PLATFORM=offscreen /usr/bin/tsccurve --plot "$scratch/chart.png" >/dev/null
[ -s "$scratch/chart.png" ] || { echo "installed tsccurve --plot drew nothing"; exit 1; }
/usr/bin/tsccurve --integral exact --roundtrip >"$scratch/curve.txt"
/usr/bin/tsccurve fit "$scratch/curve.txt" --beta 2 --area 1 >/dev/null ||
  { echo "installed tsccurve fit failed"; exit 1; }
for f in /usr/bin/tsccalc /usr/bin/tscfit /usr/share/applications/tsccalc.desktop \
         /usr/share/applications/tscfit.desktop /usr/share/icons/hicolor/32x32/apps/tsccalc.png \
         /usr/share/icons/hicolor/32x32/apps/tscfit.png /usr/share/man/man1/tsccurve.1.gz \
         /usr/share/man/man1/tscfit.1.gz /usr/share/icons/hicolor/scalable/apps/tsccalc.svg \
         /usr/share/icons/hicolor/256x256/apps/tsccalc.png \
         /usr/share/qt5/translations/qtbase_ja.qm; do
  [ -e "$f" ] || { echo "missing: $f"; exit 1; }
done
desktop-file-validate /usr/share/applications/tsccalc.desktop
desktop-file-validate /usr/share/applications/tscfit.desktop
# Each window starts and stays up; tscfit with a file on its command line.
sample=$(mktemp --suffix=.csv)
trap 'rm -f "$sample"' EXIT
printf 'T (K),I (A)\n300,1e-12\n301,2e-12\n302,1e-12\n' >"$sample"
for program in "/usr/bin/tsccalc" "/usr/bin/tscfit $sample"; do
  QT_QPA_PLATFORM=offscreen timeout 5 $program &
  pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || { echo "$program did not stay up"; exit 1; }
  kill "$pid"
done
echo "package installs and runs"
