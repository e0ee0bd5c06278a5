#!/usr/bin/env bash
# Takes the README's pictures of the windows on a virtual X server (Xvfb), driving them
# with xdotool as a user would with the keyboard:
#   scripts/screenshots.sh [BUILD] [FOLDER] [DATA]
#       -> FOLDER/window.png, graph-tab.png, graph-tab-nu.png, save-dialog.png, and from
#          DATA/flint-tl/tl09.csv (a measured glow curve; DATA defaults to ../shared/data)
#          FOLDER/tscfit-open.png and tscfit.png
# Only the pictures go into FOLDER, never the data.
set -euo pipefail
build=${1:-build}
folder=${2:-docs}
data=${3:-../shared/data}
here=$(cd "$(dirname "$0")" && pwd)
display=:${TSC_SCREENSHOT_DISPLAY:-97}

# At the designed 96 pixels per inch: Qt scales the window by the screen's resolution.
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Starts the window and waits until it is mapped: $program, $window.
start() {
  "$build/tsccalc" >/dev/null 2>&1 &
  program=$!
  window=$(xdotool search --sync --onlyvisible --pid "$program" --name '^Form1$' | head -n 1)
}

# Presses the keys given, one after another, with time for the window to answer.
keys() {
  for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.15; done
}

grab() {
  sleep 0.5
  xwd -silent -id "$1" | python3 "$here/xwd-to-png.py" "$folder/$2"
}

stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}

# The settings tab after a keyboard-only calculation, then its graph tab.
start
keys Tab Tab Tab Tab Tab space
grab "$window" window.png
keys ctrl+Tab
grab "$window" graph-tab.png
stop

# ν = −1e13: the legend rows read 0, the current overflows from 320 K.
start
keys Tab Tab Tab
keys ctrl+a
xdotool type --delay 50 -- '-1e13'
keys Tab Tab space
# The overflow box, once.
sleep 1
keys Return
keys ctrl+Tab
grab "$window" graph-tab-nu.png
stop

# The save dialog, ten Tabs from the start.
start
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
dialog=$(xdotool search --sync --onlyvisible --all --pid "$program" --class tsccalc | grep -v "^$window\$" | tail -n 1)
grab "$dialog" save-dialog.png
keys Escape
stop

# tscfit on a measured glow curve, from its command line: the curve as it opens, then the
# settings for the record (5 K/s = 300 K/min, each reading a channel's mean, the
# black-body rise as an exponential background) and F5.
curve="$data/flint-tl/tl09.csv"
if [ ! -r "$curve" ]; then
  echo "screenshots.sh: $curve not found; the tscfit pictures are left as they are" >&2
  exit 0
fi
settings=$(mktemp -d)
XDG_CONFIG_HOME=$settings "$build/tscfit" "$curve" >/dev/null 2>&1 &
program=$!
window=$(xdotool search --sync --onlyvisible --pid "$program" --name '^tscfit' | head -n 1)
# Without a window manager nothing gives the window the keyboard.
xdotool windowfocus --sync "$window"
grab "$window" tscfit-open.png
keys alt+r ctrl+a
xdotool type --delay 50 -- '300'
keys alt+h Down alt+b End F5
# The fit's end: the status line is not visible to xdotool, so wait well beyond the fit's
# time (4 s on the shared development machine).
sleep 20
grab "$window" tscfit.png
stop
rm -rf "$settings"
