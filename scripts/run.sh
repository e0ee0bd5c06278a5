#!/usr/bin/env bash
# Starts the program from the build folder.
set -euo pipefail
build=${1:-build}
if [ -x "$build/tsccalc" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the window cannot open here. The same calculation runs without one:" >&2
    echo "  $build/tsccurve --help" >&2
    exit 1
  fi
  exec "$build/tsccalc"
fi
# Until the window is built, the default listing through the command-line tool.
exec "$build/tsccurve"
