#!/usr/bin/env bash
# tsccurve against a numpy script that does the same dense run, side by side in one run,
# whole processes with start-up, stdout to /dev/null (hyperfine's default); then the
# default run beside an empty program. Uses hyperfine and python3-numpy (Debian packages); installs neither.
#   bench/compare/run.sh [build]      (build defaults to build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
tsccurve=$build/tsccurve
for tool in hyperfine /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install hyperfine python3-numpy" >&2; exit 1; }
done
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "needs python3-numpy" >&2; exit 1; }
hyperfine -N --warmup 3 --runs 20 \
  -n "tsccurve --beta 0.001" "$tsccurve --beta 0.001" \
  -n "numpy script" "/usr/bin/python3 $here/dense_run_numpy.py"
hyperfine -N --warmup 50 --runs 1000 -n "tsccurve (default run)" "$tsccurve" \
  -n "an empty program (/bin/true)" /bin/true
