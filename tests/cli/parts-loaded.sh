#!/usr/bin/env bash
# tsccurve loads the Qt libraries only for what needs them: a plain run none, -o Qt Core
# through tsccurve-file.so and no GUI library, --plot the GUI through tsccurve-plot.so; fit
# no GUI library, fit --plot the GUI through tsccurve-fitplot.so.
# With --own-runtime tsccurve carries the C++ run-time library itself, so a plain run loads
# nothing but the C library and libm. A copy of tsccurve without its parts still lists,
# and -o there fails with a message, status 1 and the old file untouched.
#   parts-loaded.sh TSCCURVE [--with-plot] [--own-runtime]
set -euo pipefail
tsccurve=$1
shift
with_plot=no own_runtime=no
for flag in "$@"; do
  case $flag in
    --with-plot) with_plot=yes ;;
    --own-runtime) own_runtime=yes ;;
    *) echo "unknown flag $flag"; exit 2 ;;
  esac
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The libraries whose initialisers run, from the dynamic loader's trace.
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | sed -n 's/.*calling init: //p'; }
gui='libQt5Widgets|libQt5Gui|libQt5Svg|libqwt'

plain=$(loaded "$tsccurve")
if grep -qE "libQt5|tsccurve-" <<<"$plain"; then echo "a plain run loads: $plain"; exit 1; fi
if [ "$own_runtime" = yes ]; then
  others=$(grep -vE '/(ld-linux[^/]*|libc|libm)\.so\.[0-9]+$' <<<"$plain" || true)
  [ -z "$others" ] || { echo "a plain run loads more than libc and libm: $others"; exit 1; }
fi

file=$(loaded "$tsccurve" -o "$dir/listing.txt")
grep -q '/tsccurve-file.so$' <<<"$file" || { echo "-o does not load tsccurve-file.so: $file"; exit 1; }
grep -q libQt5Core <<<"$file" || { echo "-o does not load Qt Core: $file"; exit 1; }
if grep -qE "$gui" <<<"$file"; then echo "-o loads the GUI: $file"; exit 1; fi
"$tsccurve" | cmp - "$dir/listing.txt"

fitted=$(loaded "$tsccurve" fit "$dir/listing.txt" --beta 2)
grep -q '/tsccurve-fit.so$' <<<"$fitted" || { echo "fit does not load tsccurve-fit.so: $fitted"; exit 1; }
if grep -qE "$gui|tsccurve-fitplot" <<<"$fitted"; then echo "fit loads the GUI: $fitted"; exit 1; fi

if [ "$with_plot" = yes ]; then
  plot=$(QT_QPA_PLATFORM=offscreen loaded "$tsccurve" --plot "$dir/chart.svg")
  grep -q '/tsccurve-plot.so$' <<<"$plot" || { echo "--plot does not load tsccurve-plot.so"; exit 1; }
  grep -q libQt5Widgets <<<"$plot" || { echo "--plot does not load Qt Widgets"; exit 1; }
  test -s "$dir/chart.svg"
  fitplot=$(QT_QPA_PLATFORM=offscreen loaded "$tsccurve" fit "$dir/listing.txt" --beta 2 --plot "$dir/fit.svg")
  grep -q '/tsccurve-fitplot.so$' <<<"$fitplot" || { echo "fit --plot does not load tsccurve-fitplot.so"; exit 1; }
  grep -q libQt5Widgets <<<"$fitplot" || { echo "fit --plot does not load Qt Widgets"; exit 1; }
  test -s "$dir/fit.svg"
fi

mkdir "$dir/alone"
cp "$tsccurve" "$dir/alone/tsccurve"
"$dir/alone/tsccurve" | cmp - "$dir/listing.txt"
echo old > "$dir/kept.txt"
status=0
"$dir/alone/tsccurve" -o "$dir/kept.txt" 2> "$dir/err.txt" || status=$?
[ "$status" = 1 ] || { echo "-o without its part: status $status"; exit 1; }
grep -q '^tsccurve: cannot load tsccurve-file.so: ' "$dir/err.txt" || { cat "$dir/err.txt"; exit 1; }
[ "$(cat "$dir/kept.txt")" = old ] || { echo "-o without its part changed the file"; exit 1; }
