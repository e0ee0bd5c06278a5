#!/usr/bin/env bash
# Writes a synthetic measured curve: first-order peaks, each made by
# tsccurve --integral exact from 150 K, summed point by point, under the header "T (K),I (A)".
#   scripts/make-fit-sample.sh TSCCURVE TE BETA ET:NU:NT...
# The four-peak curve of the tests and the screenshot (1 K/min, 150–400 K, 251 points):
#   scripts/make-fit-sample.sh build/tsccurve 400 1 0.45:1e9:4e12 0.62:1e10:6e12 \
#       0.78:1e11:10e12 0.9:1e11:5e12 > tests/fitapp/fixtures/four-peaks.csv
set -euo pipefail
tsccurve=$1 te=$2 beta=$3
shift 3
runs=()
for peak in "$@"; do
  IFS=: read -r et nu nt <<<"$peak"
  runs+=("<($tsccurve --integral exact --roundtrip --ts 150 --te $te --beta $beta --et $et --nu $nu --nt $nt | tr -d '\r')")
done
eval "paste ${runs[*]}" | python3 -c '
import sys
print("T (K),I (A)")
for line in sys.stdin:
    f = line.split()
    print("%s,%r" % (f[0], sum(float(x) for x in f[1::2])))
'
