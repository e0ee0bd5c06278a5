#!/usr/bin/env bash
# Writes a synthetic measured curve of four first-order peaks, each made by
# tsccurve --integral exact (1 K/min, 150–400 K, 251 points), summed point by point:
#   scripts/make-fit-sample.sh build/tsccurve > tests/fitapp/fixtures/four-peaks.csv
set -euo pipefail
tsccurve=${1:-build/tsccurve}
run() { "$tsccurve" --integral exact --roundtrip --ts 150 --te 400 --beta 1 "$@" | tr -d '\r'; }
paste <(run --et 0.45 --nu 1e9 --nt 4e12) <(run --et 0.62 --nu 1e10 --nt 6e12) \
      <(run --et 0.78 --nu 1e11 --nt 10e12) <(run --et 0.9 --nu 1e11 --nt 5e12) |
  python3 -c '
import sys
print("T (K),I (A)")
for line in sys.stdin:
    f = line.split()
    print("%s,%r" % (f[0], sum(float(x) for x in f[1::2])))
'
