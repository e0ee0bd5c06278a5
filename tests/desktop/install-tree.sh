#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop and a shell find
# there; the installed tsccurve prints what the built one prints.
set -euo pipefail
build=$1
built_tsccurve=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tsccalc bin/tsccurve bin/tscfit share/applications/tsccalc.desktop \
         share/applications/tscfit.desktop share/icons/hicolor/32x32/apps/tscfit.png \
         share/icons/hicolor/32x32/apps/tsccalc.png share/icons/hicolor/scalable/apps/tsccalc.svg \
         share/icons/hicolor/48x48/apps/tsccalc.png share/icons/hicolor/64x64/apps/tsccalc.png \
         share/icons/hicolor/128x128/apps/tsccalc.png share/icons/hicolor/256x256/apps/tsccalc.png \
         share/man/man1/tsccurve.1.gz share/man/man1/tscfit.1.gz; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
for size in 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/tsccalc.png" | grep -q "PNG image data, $size x $size" ||
    { echo "icon of $size pixels is not a $size x $size PNG"; exit 1; }
done
cmp <("$prefix/bin/tsccurve") <("$built_tsccurve") || { echo "installed tsccurve differs"; exit 1; }
# tsccurve's parts, found from the installed program: -o, --plot, fit and fit --plot work.
for part in tsccurve-file.so tsccurve-plot.so tsccurve-fit.so tsccurve-fitplot.so; do
  [ -n "$(find "$prefix/lib" -name "$part")" ] || { echo "missing: lib/…/$part"; exit 1; }
done
"$prefix/bin/tsccurve" -o "$prefix/listing.txt"
cmp "$prefix/listing.txt" <("$built_tsccurve") || { echo "installed tsccurve -o differs"; exit 1; }
QT_QPA_PLATFORM=offscreen "$prefix/bin/tsccurve" --plot "$prefix/chart.svg" >/dev/null
[ -s "$prefix/chart.svg" ] || { echo "installed tsccurve --plot drew nothing"; exit 1; }
"$prefix/bin/tsccurve" --integral exact --roundtrip >"$prefix/curve.txt"
"$prefix/bin/tsccurve" fit "$prefix/curve.txt" --beta 2 --area 1 >/dev/null ||
  { echo "installed tsccurve fit failed"; exit 1; }
QT_QPA_PLATFORM=offscreen "$prefix/bin/tsccurve" fit "$prefix/curve.txt" --beta 2 --area 1 \
  --plot "$prefix/fit.svg" >/dev/null || { echo "installed tsccurve fit --plot failed"; exit 1; }
[ -s "$prefix/fit.svg" ] || { echo "installed tsccurve fit --plot drew nothing"; exit 1; }
for page in tsccurve tscfit; do
  man -l "$prefix/share/man/man1/$page.1.gz" >/dev/null 2>&1 || { echo "$page's man page does not format"; exit 1; }
done
echo "install tree complete"
