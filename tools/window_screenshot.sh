#!/usr/bin/env bash
# A screenshot of the game's window: runs PROGRAM in LEVEL_DIR on an X
# display of its own (xvfb-run), presses KEYS (xdotool key names, one at a
# time), writes the window as OUT.png and ends the game with "e".
# Usage: tools/window_screenshot.sh PROGRAM LEVEL_DIR OUT.png [KEY...]
# Example: tools/window_screenshot.sh build/pushwright-game levels docs/images/window.png
set -euo pipefail
if [[ $# -lt 3 ]]; then
  sed -n '2,6p' "$0" >&2
  exit 2
fi
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "window_screenshot: needs $tool (Debian: xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
if [[ -z ${PUSHWRIGHT_SCREENSHOT_DISPLAY:-} ]]; then
  PUSHWRIGHT_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
program=$(realpath "$1")
out=$(realpath "$3")
cd "$2"
shift 3

"$program" &
pid=$!
window=$(xdotool search --sync --name '^pushwright$' | head -1)
sleep 1  # the reveal takes half a second
for key in "$@"; do
  xdotool key "$key"
  sleep 0.2
done
import -window "$window" "$out"
xdotool key e
wait "$pid"
