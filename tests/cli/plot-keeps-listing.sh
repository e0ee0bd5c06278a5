#!/usr/bin/env bash
# tsccurve --plot writes the picture and still prints the very listing of a plain run.
set -euo pipefail
tsccurve=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$tsccurve" > "$dir/plain.txt"
for ext in png svg pdf; do
  env -u QT_QPA_PLATFORM -u DISPLAY "$tsccurve" --plot "$dir/chart.$ext" > "$dir/listing.txt" 2> "$dir/err.txt"
  cmp "$dir/plain.txt" "$dir/listing.txt"
  test -s "$dir/chart.$ext"
done
# Width and height from the PNG's header chunk.
size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
test "$(size "$dir/chart.png")" = 593x465
"$tsccurve" --plot "$dir/big.png" --size 800x600 > /dev/null 2>&1
test "$(size "$dir/big.png")" = 800x600
# A picture the part cannot write is told, after the listing, with status 1.
status=0
"$tsccurve" --plot "$dir/chart.gif" > "$dir/listing.txt" 2> "$dir/err.txt" || status=$?
[ "$status" = 1 ] || { echo "--plot chart.gif: status $status"; exit 1; }
cmp "$dir/plain.txt" "$dir/listing.txt"
expected="tsccurve: cannot tell the picture format of '$dir/chart.gif': use .png, .svg or .pdf"
[ "$(cat "$dir/err.txt")" = "$expected" ] || { cat "$dir/err.txt"; exit 1; }
