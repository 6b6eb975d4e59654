#!/usr/bin/env bash
# The real window end to end: runs pushwright under Xvfb on a throwaway copy
# of the levels, types a key script with xdotool, and compares screenshots
# of the window pixel for pixel with the dumps that pushwright-replay writes
# for the same keys. Then checks that "e" and closing the window both end
# the program with status 0.
#
# usage: window_test.sh PUSHWRIGHT REPLAY WINDOW_TOOL LEVELS_DIR
# Exit status 77 (skipped) when xvfb-run or xdotool is missing.
# PUSHWRIGHT_WINDOW_KEEP=1 keeps the work directory with the dumps.
set -uo pipefail
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
game=$(absolute "$1") replay=$(absolute "$2") tool=$(absolute "$3") shipped=$(absolute "$4")

for needed in xvfb-run xdotool; do
  if ! command -v "$needed" >/dev/null; then
    echo "window test skipped: $needed is not installed"
    exit 77
  fi
done

if [[ -n ${PUSHWRIGHT_WINDOW_INSIDE:-} ]]; then
  work=$PUSHWRIGHT_WINDOW_INSIDE
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pushwright-window-XXXXXX")
  # Kept for review when the test fails or PUSHWRIGHT_WINDOW_KEEP is set:
  # the dumps, and beside a dump that differs the window's picture (.ppm).
  trap 'if [[ -n ${PUSHWRIGHT_WINDOW_KEEP:-} || $? -ne 0 ]]; then echo "kept $work"; else rm -rf "$work"; fi' EXIT
fi

# The levels as shipped (or small fixtures when the tree has none yet),
# without level3, so that the sequence meets a missing file.
fresh_levels() {
  rm -rf "$work/levels"
  mkdir -p "$work/levels"
  if compgen -G "$shipped/*.brd" >/dev/null; then
    cp "$shipped"/*.brd "$work/levels/"
  else
    "$tool" levels "$work/levels"
  fi
  rm -f "$work/levels/level3.brd"
}

# The session: each step is what xdotool types and the same keys as replay
# script lines; "snap" marks a point where the picture has settled.
steps=()
script="$work/session.txt"
: >"$script"
step() {
  steps+=("$1")
  shift
  printf '%s\n' "$@" >>"$script"
}
snap() {
  steps+=(SNAP)
  echo snap >>"$script"
}
mode_key='keydown Alt_L key KP_1 KP_5 KP_6 keyup Alt_L'

snap                                                    # level1 after the reveal
step 'key space' space                                  # completion check: Incomplete
snap
step 'key Right Right Down Left Up Up' right right down left up up
snap
step "$mode_key" mode                                   # "Build mode"
snap
step 'key space space space Down space Right' space space space down space right
step 'key x E 7 F1 Home' 'key x' 'key E' 'key 7' 'ext 59' 'ext 71'
snap
step 'key s' 'key s'                                    # save under a typed name
step 'type saved1' 'type saved1'
step 'key Return' enter
snap
step 'key l' 'key l'                                    # load it at the prompt
step 'type saved1' 'type saved1'
step 'key Return' enter
snap
step 'key n' 'key n'                                    # build mode: level2
snap
step 'key n' 'key n'                                    # level3 is missing: message, wait
snap
step 'key shift' modifier                               # a modifier ends the wait: "empty"
snap
step 'key r' 'key r'                                    # restart: level3 again, missing
snap
step 'key x' 'key x'                                    # a letter ends the wait and is played
snap
step 'keydown Alt_L key 1 5 6 keyup Alt_L' mode         # the top row's digits: "Game mode "
snap
step 'key sterling' mode                                # the pound sign is code 156 too
snap
step 'key l' 'key l'
step 'type levex' 'type levex'
step 'key BackSpace' backspace
step 'type l1' 'type l1'
step 'key Return' enter
snap
step 'key e' 'key e'

# Grabs the window until it shows the dump, and once more a moment later.
settled() {
  local dump=$1 deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    if "$tool" compare "$win" "$dump" >/dev/null; then
      sleep 0.5
      "$tool" compare "$win" "$dump" && return 0
    fi
    sleep 0.1
  done
  "$tool" compare "$win" "$dump" "${dump%.idx}.window.ppm"
  return 1
}

start_game() {
  # In a sanitizer build the leak check at exit would report what the
  # desktop libraries keep (D-Bus, the GL driver that SDL_Quit unloads) and
  # turn status 0 into 1; the game's own code is leak-checked by the
  # headless tests of the same build. Other sanitizer errors still fail.
  (cd "$work/levels" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec "$game") >"$work/game.log" 2>&1 &
  pid=$!
  win=
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    win=$(xdotool search --onlyvisible --name '^pushwright$' 2>/dev/null | head -n 1)
    [[ -n $win ]] && break
    sleep 0.1
  done
  if [[ -z $win ]]; then
    echo "the pushwright window did not appear:"; cat "$work/game.log"; exit 1
  fi
  xdotool windowfocus --sync "$win"
}

# Both runs of the game need an X display: the script runs itself again
# under xvfb-run with the screen the game is made for.
if [[ -z ${PUSHWRIGHT_WINDOW_INSIDE:-} ]]; then
  fresh_levels
  if ! "$replay" "$script" --dir "$work/levels" --out "$work/dumps" >"$work/replay.log" 2>&1; then
    echo "pushwright-replay failed:"; cat "$work/replay.log"; exit 1
  fi
  fresh_levels
  PUSHWRIGHT_WINDOW_INSIDE=$work xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
  exit $?
fi

failures=0
start_game
snaps=0
for action in "${steps[@]}"; do
  if [[ $action == SNAP ]]; then
    snaps=$((snaps + 1))
    dump=$(printf '%s/dumps/snap-%03d.idx' "$work" "$snaps")
    if settled "$dump"; then
      echo "snap $snaps: the window shows the dump exactly"
    else
      echo "snap $snaps: the window differs from the dump"
      failures=$((failures + 1))
    fi
  else
    # shellcheck disable=SC2086
    xdotool $action
    sleep 0.2
  fi
done
wait "$pid"
status=$?
echo "\"e\" ended pushwright with status $status"
((status == 0)) || { failures=$((failures + 1)); cat "$work/game.log"; }

# Without a display the program says so on one line and ends with status 1.
errors=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$game" 2>&1 >/dev/null)
status=$?
echo "without a display: status $status, \"$errors\""
if ((status != 1)) || [[ -z $errors || $errors == *$'\n'* ]]; then failures=$((failures + 1)); fi

# Closing the window ends the program like "e".
fresh_levels
start_game
settled "$work/dumps/snap-001.idx" >/dev/null || failures=$((failures + 1))
"$tool" close "$win"
wait "$pid"
status=$?
echo "closing the window ended pushwright with status $status"
((status == 0)) || { failures=$((failures + 1)); cat "$work/game.log"; }

echo "window test: $snaps screenshots compared, $failures failures"
((failures == 0))
