#!/usr/bin/env bash
# The real window end to end: runs pushwright under Xvfb on a throwaway copy
# of the levels, types key scripts with xdotool, and compares screenshots of
# the window pixel for pixel with the dumps that pushwright-replay writes for
# the same keys, shown at the size the window has by the window's own layout
# rule (whole factors exactly, reduced sizes through the window's scaler).
# Three rounds, each on an X server of its own:
#   bare          no window manager: a session of every command, the table
#                 of sizes, full screen and back, "e", no display, closing
#   openbox       a window manager that honours the 640 x 480 minimum: the
#                 first size on a 1920 x 1080 screen, the icon, the table of
#                 sizes, full screen and back, "e", closing
#   herbstluftwm  a tiling window manager that ignores size hints (tiles
#                 are sized by the test through the screen's padding): the
#                 table of sizes, full screen and back, "e"
# The table of sizes runs twice in each round: at rest, and with each
# resize made during the paced reveal that follows an "r". After each resize
# the picture must show the dump, and the key typed next must act.
#
# usage: window_test.sh GAME REPLAY WINDOW_TOOL LEVELS_DIR ICON_PNG
# (ICON_PNG: the icon drawn at build time, 64 x 64, that the window shows)
# Exit status 77 (skipped) when Xvfb, xdotool or a window manager is
# missing (scripts/deps installs them). PUSHWRIGHT_WINDOW_KEEP=1 keeps the
# work directory with the dumps; PUSHWRIGHT_WINDOW_ROUNDS="bare openbox"
# runs only the rounds named, PUSHWRIGHT_WINDOW_SIZES="620x470 full back"
# only the sizes named.
set -uo pipefail
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
game=$(absolute "$1") replay=$(absolute "$2") tool=$(absolute "$3") shipped=$(absolute "$4") icon=$(absolute "$5")
self=$(absolute "$0")
source "$(dirname "$self")/game_window.sh"
rounds=${PUSHWRIGHT_WINDOW_ROUNDS:-bare openbox herbstluftwm}

for needed in Xvfb xdotool openbox herbstluftwm herbstclient; do
  if ! command -v "$needed" >/dev/null; then
    echo "window test skipped: $needed is not installed (scripts/deps installs it)"
    exit 77
  fi
done

# Each round's X server: its screen, and the window manager on it.
declare -A screen=([bare]=1400x1050 [openbox]=1920x1080 [herbstluftwm]=1920x1080)

# The table of sizes; "full" is Alt+Enter into full screen, "back" the
# Alt+Enter out of it, to the size before (once from a reduced size).
read -r -a sizes <<<"${PUSHWRIGHT_WINDOW_SIZES:-1x1 320x240 620x470 630x600 639x479 640x480 641x481 1000x700 1280x960 full back 320x240 full back}"

if [[ -n ${PUSHWRIGHT_WINDOW_INSIDE:-} ]]; then
  work=$PUSHWRIGHT_WINDOW_INSIDE
  round=$PUSHWRIGHT_WINDOW_ROUND
  mode=play
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pushwright-window-XXXXXX")
  # Kept for review when the test fails or PUSHWRIGHT_WINDOW_KEEP is set:
  # the dumps, and beside a dump that differs the window's picture (.ppm).
  trap 'if [[ -n ${PUSHWRIGHT_WINDOW_KEEP:-} || $? -ne 0 ]]; then echo "kept $work"; else rm -rf "$work"; fi' EXIT
  round=
  mode=script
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

# --- Steps. Every session is written once as steps; in script mode a step
# writes replay lines, in play mode it acts on the window and checks it.

failures=0
snaps=0
script=

press() {  # XDOTOOL_ARGUMENTS SCRIPT_LINE...
  local action=$1
  shift
  if [[ $mode == script ]]; then
    printf '%s\n' "$@" >>"$script"
  else
    # shellcheck disable=SC2086
    xdotool $action
  fi
}

# Ends the round when the game has ended on its own (a crash).
alive() {
  kill -0 "$pid" 2>/dev/null && return
  wait "$pid"
  echo "$round: pushwright ended by itself with status $?:"
  cat "$work/game.log"
  echo "$round: failed"
  exit 1
}

# Grabs the window until it shows the dump, and once more a moment later.
settled() {
  local dump=$1 deadline=$((SECONDS + 30))
  while alive && ((SECONDS < deadline)); do
    if "$tool" compare "$win" "$dump" >/dev/null; then
      sleep 0.3
      "$tool" compare "$win" "$dump" && return 0
    fi
    sleep 0.1
  done
  "$tool" compare "$win" "$dump" "${dump%.idx}.window.ppm"
  return 1
}

shot() {  # WHAT: the picture has settled; compare it with the next dump
  snaps=$((snaps + 1))
  if [[ $mode == script ]]; then
    echo snap >>"$script"
    return
  fi
  check "$1"
}

check() {  # WHAT: compare the window with the latest dump again
  [[ $mode == script ]] && return
  local dump
  dump=$(printf '%s/dumps/%s/snap-%03d.idx' "$work" "$session" "$snaps")
  if settled "$dump"; then
    echo "$round: $1: the window shows the dump"
  else
    echo "$round: $1: the window differs from the dump"
    failures=$((failures + 1))
  fi
}

size_now() { "$tool" size "$win"; }

# The size this round's window manager gives for a request of W x H.
expected_size() {
  local width=$1 height=$2
  case $round in
    openbox) ((width < 640)) && width=640; ((height < 480)) && height=480 ;;  # the minimum size hint
    herbstluftwm) ((width < 32)) && width=32; ((height < 32)) && height=32 ;;  # its smallest tile
  esac
  echo "$width $height"
}

# Resizes the window as this round's window manager lets a player, and
# waits until it has the size expected.
resize() {  # SIZE
  [[ $mode == script ]] && return
  local want
  case $1 in
    full)
      windowed=$(size_now)
      xdotool key alt+Return
      want=${screen[$round]/x/ }
      ;;
    back)
      xdotool key alt+Return
      want=$windowed
      ;;
    *)
      local width=${1%x*} height=${1#*x}
      if [[ $round == herbstluftwm ]]; then
        local screen_width=${screen[$round]%x*} screen_height=${screen[$round]#*x}
        herbstclient pad 0 0 $((screen_width - width)) $((screen_height - height)) 0
      else
        xdotool windowsize "$win" "$width" "$height"
      fi
      want=$(expected_size "$width" "$height")
      ;;
  esac
  local deadline=$((SECONDS + 10))
  while alive && [[ $(size_now) != "$want" ]] && ((SECONDS < deadline)); do sleep 0.05; done
  if [[ $(size_now) != "$want" ]]; then
    echo "$round: asked for $1, the window is $(size_now), expected $want"
    failures=$((failures + 1))
  fi
}

# The table at rest, then each resize during the reveal after "r"; after
# each resize an arrow key, right and left by turns.
size_session() {
  shot "level1 after the reveal"
  local size arrow=Left
  for size in "${sizes[@]}"; do
    resize "$size"
    check "$size at rest"
    [[ $arrow == Left ]] && arrow=Right || arrow=Left
    press "key $arrow" "${arrow,,}"
    shot "$size at rest, then $arrow"
  done
  for size in "${sizes[@]}"; do
    press 'key r' 'key r'
    resize "$size"
    shot "$size during the reveal"
    [[ $arrow == Left ]] && arrow=Right || arrow=Left
    press "key $arrow" "${arrow,,}"
    shot "$size during the reveal, then $arrow"
  done
  press 'key e' 'key e'
}

# Every command once, at the window's first size.
command_session() {
  local mode_key='keydown Alt_L key KP_1 KP_5 KP_6 keyup Alt_L'
  shot "level1 after the reveal"
  press 'key space' space  # completion check: Incomplete
  shot "space"
  press 'key Right Right Down Left Up Up' right right down left up up
  shot "arrows"
  press "$mode_key" mode  # "Build mode"
  shot "the mode key"
  press 'key space space space Down space Right' space space space down space right
  press 'key x E 7 F1 Home' 'key x' 'key E' 'key 7' 'ext 59' 'ext 71'
  shot "building"
  press 'key s' 'key s'  # save under a typed name
  press 'type saved1' 'type saved1'
  press 'key Return' enter
  shot "saved"
  press 'key l' 'key l'  # load it at the prompt
  press 'type saved1' 'type saved1'
  press 'key Return' enter
  shot "loaded"
  press 'key n' 'key n'  # build mode: level2
  shot "n"
  press 'key n' 'key n'  # level3 is missing: message, wait
  shot "a missing level"
  press 'key shift' modifier  # a modifier ends the wait: "empty"
  shot "a modifier ends the wait"
  press 'key r' 'key r'  # restart: level3 again, missing
  shot "r"
  press 'key x' 'key x'  # a letter ends the wait and is played
  shot "a letter ends the wait"
  press 'keydown Alt_L key 1 5 6 keyup Alt_L' mode  # the top row's digits: "Game mode "
  shot "the mode key on the top row"
  press 'key sterling' mode  # the pound sign is code 156 too
  shot "the pound sign"
  press 'key l' 'key l'
  press 'type levex' 'type levex'
  press 'key BackSpace' backspace
  press 'type l1' 'type l1'
  press 'key Return' enter
  shot "a line typed with a correction"
  press 'key e' 'key e'
}

# --- Outside: the dumps of both sessions, then each round on its server.
if [[ $mode == script ]]; then
  for session in command_session size_session; do
    script="$work/$session.txt"
    : >"$script"
    snaps=0
    "$session"
    fresh_levels
    if ! "$replay" "$script" --dir "$work/levels" --out "$work/dumps/$session" >"$work/replay.log" 2>&1; then
      echo "pushwright-replay failed on $session:"; cat "$work/replay.log"; exit 1
    fi
  done
  status=0
  for round in $rounds; do
    PUSHWRIGHT_WINDOW_INSIDE=$work PUSHWRIGHT_WINDOW_ROUND=$round \
      "$(dirname "$self")/with_xvfb.sh" "${screen[$round]}x24" "$self" "$@" || status=1
  done
  exit $status
fi

# --- Inside one round's X server.
start_manager() {
  case $round in
    openbox) openbox --sm-disable >"$work/openbox.log" 2>&1 & ;;
    herbstluftwm)
      # Tiles without borders or gaps, every window tiled and focused.
      cat >"$work/autostart" <<'EOF'
#!/usr/bin/env bash
for setting in frame_border_width window_border_width frame_gap window_gap frame_padding; do
  herbstclient set "$setting" 0
done
herbstclient set smart_window_surroundings off
herbstclient unrule -F
herbstclient rule focus=on floating=off
: >"$PUSHWRIGHT_WM_READY"
EOF
      chmod +x "$work/autostart"
      export PUSHWRIGHT_WM_READY=$work/manager-ready
      rm -f "$PUSHWRIGHT_WM_READY"
      herbstluftwm --autostart "$work/autostart" >"$work/herbstluftwm.log" 2>&1 &
      ;;
    *) return ;;
  esac
  manager=$!
  # The manager is ready once it has announced itself on the root window
  # and, for herbstluftwm, once its autostart has set the rules: a window
  # mapped before them would float at its own size.
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      [[ -z ${PUSHWRIGHT_WM_READY:-} || -e $PUSHWRIGHT_WM_READY ]]; then
      return
    fi
    sleep 0.1
  done
  echo "$round did not start"; exit 1
}

start_game() {
  # In a sanitizer build the leak check at exit would report what the
  # desktop libraries keep (D-Bus, the GL driver that SDL_Quit unloads) and
  # turn status 0 into 1; the game's own code is leak-checked by the
  # headless tests of the same build. Other sanitizer errors still fail.
  (cd "$work/levels" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec "$game") >"$work/game.log" 2>&1 &
  pid=$!
  find_game_window "$pid"
  if [[ -z $win ]]; then
    echo "$round: the pushwright window did not appear:"; cat "$work/game.log"; exit 1
  fi
  if [[ $round == bare ]]; then
    xdotool windowfocus --sync "$win"
  else
    xdotool windowactivate --sync "$win"
  fi
}

ended() {  # WHAT: the game has ended with status 0
  wait "$pid"
  local status=$?
  echo "$round: $1 ended pushwright with status $status"
  ((status == 0)) || { failures=$((failures + 1)); cat "$work/game.log"; }
}

start_manager

if [[ $round == bare ]]; then
  session=command_session
  fresh_levels
  start_game
  "$session"
  ended '"e"'

  # Without a display the program says so on one line and ends with status 1.
  errors=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$game" 2>&1 >/dev/null)
  status=$?
  echo "without a display: status $status, \"$errors\""
  if ((status != 1)) || [[ -z $errors || $errors == *$'\n'* ]]; then failures=$((failures + 1)); fi
fi

session=size_session
snaps=0
fresh_levels
start_game
if [[ $round == openbox ]]; then
  # 1920 x 1080 holds 1280 x 960 with room for the frame.
  first=$(size_now)
  echo "$round: the window opened at ${first/ / x }"
  [[ $first == "1280 960" ]] || failures=$((failures + 1))
  if "$tool" icon "$win" "$icon"; then
    echo "$round: the window shows the game's icon"
  else
    failures=$((failures + 1))
  fi
fi
"$session"
ended '"e"'

# Closing the window ends the program like "e".
if [[ $round != herbstluftwm ]]; then
  fresh_levels
  start_game
  snaps=1
  check "before closing"
  "$tool" close "$win"
  ended "closing the window"
fi

[[ -n ${manager:-} ]] && kill "$manager" 2>/dev/null
echo "$round: $failures failures"
((failures == 0))
