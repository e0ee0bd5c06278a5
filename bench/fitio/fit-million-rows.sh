#!/usr/bin/env bash
# tsccurve fit end to end on a listing of 10^6 rows that tsccurve itself prints (the exact
# integral at 0.0002 K/min): wall-clock and CPU time and the peak memory of the process.
#   bench/fitio/fit-million-rows.sh [build dir]   (needs /usr/bin/time, Debian's "time")
set -euo pipefail
build=${1:-build}
listing=$(mktemp /tmp/tsc-million-XXXXXX.txt)
trap 'rm -f "$listing"' EXIT
"$build/tsccurve" --integral exact --roundtrip --beta 0.0002 > "$listing"
echo "$(wc -l < "$listing") rows, $(du -h "$listing" | cut -f1)"
/usr/bin/time -f "tsccurve fit: %e s wall clock, %U s user, %M KB peak" \
  "$build/tsccurve" fit "$listing" --beta 0.0002 --area 1 > /dev/null
