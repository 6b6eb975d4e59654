#!/usr/bin/env bash
# The window's endings that come from its display, each on an X server of
# its own: the server killed under the game, the game's connection killed
# from outside (xdotool windowkill, as xkill does), and its window destroyed
# by another client (a BadWindow for every later request). Each must end
# "pushwright --record" with status 1, one line on stderr in place of
# Xlib's messages, and the recording closed with its last line naming the
# failure.
#
# usage: display_failure_test.sh PUSHWRIGHT WINDOW_TOOL
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
here=$(dirname "$(absolute "$0")")
source "$here/game_window.sh"
command=$(absolute "$1") tool=$(absolute "$2")

for needed in Xvfb xdotool; do
  if ! command -v "$needed" >/dev/null; then
    echo "display failure test skipped: $needed is not installed"
    exit 77
  fi
done

# One case on the X server that with_xvfb.sh started: CASE WORK.
if [[ ${1:-} == --case ]]; then
  how=$2 work=$3 command=$4 tool=$5
  session=$work/$how
  mkdir -p "$session/levels"
  "$tool" levels "$session/levels"
  (ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec "$command" --record "$session/recording.txt" \
    "$session/levels") >"$session/out" 2>"$session/err" &
  pid=$!
  find_game_window "$pid"
  [[ -n $win ]] || { echo "$how: the window did not appear: $(cat "$session/err")"; exit 1; }
  case $how in
    server-killed) kill "$XVFB_PID" ;;
    connection-killed) xdotool windowkill "$win" ;;
    window-destroyed) "$tool" destroy "$win" ;;
  esac
  deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "$how: the game was still running 30 s later"
    exit 1
  fi
  wait "$pid"
  echo "status $?" >"$session/status"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pushwright-display-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
lost="the connection to the display was lost"
refused="the display refused the window a request ("
# how | the one line on stderr, after "pushwright: " | the recording's last line, after "# The game stopped here: "
while IFS='|' read -r how line last; do
  "$here/with_xvfb.sh" 640x480x24 "$0" --case "$how" "$work" "$command" "$tool" || { fail "$how did not run"; continue; }
  session=$work/$how
  [[ $(cat "$session/status") == "status 1" ]] || fail "$how: $(cat "$session/status"), not status 1"
  [[ $(wc -l <"$session/err") -eq 1 && $(head -n 1 "$session/err") == "pushwright: $line"* ]] ||
    fail "$how: expected one line \"pushwright: $line...\" on stderr, got: $(cat "$session/err")"
  [[ $(tail -n 1 "$session/recording.txt") == "# The game stopped here: $last"* ]] ||
    fail "$how: the recording ends with: $(tail -n 1 "$session/recording.txt")"
done <<ROWS
server-killed|$lost|$lost
connection-killed|$lost|$lost
window-destroyed|$refused|$refused
ROWS
((failures == 0)) && echo "display failures: every ending had its one line and the recording its last line"
exit $((failures > 0))
