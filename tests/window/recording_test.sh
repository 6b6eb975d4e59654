#!/usr/bin/env bash
# Sessions recorded in the real window and replayed: runs "pushwright
# --record" under Xvfb on a throwaway copy of the levels, plays it with
# xdotool, grabs the window wherever its picture has settled, and then
# replays the recording with a "snap" put in at the point each grab was
# taken. Every grab and the window's last picture must equal the replay's
# dumps pixel for pixel.
#
#   a session a player would report: a solve after idle seconds (the
#   seconds of the report come from the recording), build-mode edits, a
#   save, a load with a typed name and Backspace, a refused name, "n"
#   through the sequence past a missing level, "e";
#   a save and a load whose names are typed over seconds, then idle
#   seconds and a solve;
#   a long random session of a few thousand keys, with pauses, the window
#   closed at the end.
#
# usage: recording_test.sh PUSHWRIGHT REPLAY LEVEL_TOOL WINDOW_TOOL LEVELS_DIR [KEYS]
# KEYS is the length of the random session (default 2500). Exit status 77
# (skipped) when Xvfb or xdotool is missing.
# PUSHWRIGHT_WINDOW_KEEP=1 keeps the work directory.
set -uo pipefail
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
source "$(dirname "$(absolute "$0")")/game_window.sh"
command=$(absolute "$1") replay=$(absolute "$2") level_tool=$(absolute "$3") tool=$(absolute "$4")
shipped=$(absolute "$5") random_keys=${6:-2500}

for needed in Xvfb xdotool; do
  if ! command -v "$needed" >/dev/null; then
    echo "recording test skipped: $needed is not installed"
    exit 77
  fi
done

if [[ -z ${PUSHWRIGHT_WINDOW_INSIDE:-} ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/pushwright-recording-XXXXXX")
  PUSHWRIGHT_WINDOW_INSIDE=$work "$(dirname "$(absolute "$0")")/with_xvfb.sh" 1024x768x24 "$(absolute "$0")" "$@"
  status=$?
  if [[ -n ${PUSHWRIGHT_WINDOW_KEEP:-} || $status -ne 0 ]]; then echo "kept $work"; else rm -rf "$work"; fi
  exit $status
fi
work=$PUSHWRIGHT_WINDOW_INSIDE
failures=0

# The shipped levels without level3, so that the sequence meets a missing file.
fresh_levels() {
  rm -rf "$work/levels"
  mkdir -p "$work/levels"
  cp "$shipped"/*.brd "$work/levels/"
  rm -f "$work/levels/level3.brd"
}

# The keys of the recording (every key typed is one, once the game took
# it), and its ends of waits for a key press.
fed_lines() {
  grep -cE '^(up|down|left|right|space|enter|backspace|escape|mode|key .|code [0-9]+|ext [0-9]+)$' \
    "$recording" 2>/dev/null
}
modifier_lines() {
  grep -c '^modifier$' "$recording" 2>/dev/null
}

start_session() {  # NAME
  session=$work/$1
  mkdir -p "$session"
  recording=$session/recording.txt
  grabs=()
  expected=0
  expected_modifiers=0
  (ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec "$command" --record "$recording" \
    "$work/levels") >"$session/game.log" 2>&1 &
  pid=$!
  find_game_window "$pid"
  if [[ -z $win ]]; then
    echo "the pushwright window did not appear:"; cat "$session/game.log"; exit 1
  fi
  # The picture one to one, as the grabs take it (the first size the
  # window chooses fits the display, which may be another).
  xdotool windowmove "$win" 0 0 windowsize "$win" 640 480
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ $("$tool" size "$win") == "640 480" ]] && break
    sleep 0.05
  done
  xdotool windowfocus --sync "$win"
}

# Types with xdotool; the game is to take N more keys from them.
press() {  # N xdotool-arguments...
  expected=$((expected + $1))
  shift
  echo "$expected: $*" >>"$session/typed.log"
  xdotool "$@"
}
# ... and W of them end waits for a key press.
ending_waits() {  # W
  expected_modifiers=$((expected_modifiers + $1))
}

# Waits until the game took every key typed and the window's picture stays
# the same, then grabs it and notes how much of the recording stood then.
grab() {
  local deadline=$((SECONDS + 60)) previous=$session/previous.idx
  local number=$((${#grabs[@]} + 1))
  local picture
  picture=$(printf '%s/grab-%03d.idx' "$session" "$number")
  while (($(fed_lines) < expected || $(modifier_lines) < expected_modifiers)); do
    if ((SECONDS > deadline)); then
      echo "the game took $(fed_lines) of $expected keys, ended $(modifier_lines) of $expected_modifiers waits"
      failures=$((failures + 1))
      return
    fi
    sleep 0.05
  done
  "$tool" grab "$win" "$previous"
  while ((SECONDS < deadline)); do
    sleep 0.4
    "$tool" grab "$win" "$picture"
    cmp -s "$picture" "$previous" && break
    cp "$picture" "$previous"
  done
  grabs+=("$(stat -c %s "$recording")")
}

# The recording with a snap after the last whole line at each grab's size,
# replayed; each grab must equal its snap.
compare_replay() {
  local script=$session/replay.txt
  # A grab's size counts the recording's whole lines then; its snap goes
  # after them.
  local cuts="" size
  for size in "${grabs[@]}"; do cuts+="$(head -c "$size" "$recording" | wc -l) "; done
  LC_ALL=C awk -v cuts="$cuts" '
    BEGIN { n = split(cuts, cut, " "); i = 1 }
    { while (i <= n && cut[i] + 0 == NR - 1) { print "snap"; i++ } print }
    END { while (i <= n) { print "snap"; i++ } }' "$recording" >"$script"
  if ! "$replay" "$script" --dir "$work/empty" --out "$session/dumps" >"$session/replay.log" 2>&1; then
    echo "$1: the replay failed:"; cat "$session/replay.log"; failures=$((failures + 1)); return
  fi
  local i
  for ((i = 1; i <= ${#grabs[@]}; i++)); do
    if ! cmp -s "$(printf '%s/grab-%03d.idx' "$session" "$i")" "$(printf '%s/dumps/snap-%03d.idx' "$session" "$i")"; then
      echo "$1: grab $i differs from the replay's snap $i"; failures=$((failures + 1))
    fi
  done
  if ! cmp -s "$(printf '%s/grab-%03d.idx' "$session" "${#grabs[@]}")" "$session/dumps/final.idx"; then
    echo "$1: the window's last picture differs from the replay's final dump"; failures=$((failures + 1))
  fi
  echo "$1: ${#grabs[@]} pictures of the window equal the replay of its recording"
}

end_session() {  # NAME EXPECTED-STATUS
  wait "$pid"
  local status=$?
  if ((status != 0)); then
    echo "$1: pushwright ended with status $status"; cat "$session/game.log"; failures=$((failures + 1))
  fi
  if [[ $(tail -n 1 "$recording") != "# The session ended here." ]]; then
    echo "$1: the recording was not finished"; failures=$((failures + 1))
  fi
}

mkdir -p "$work/empty"
mode_key='keydown Alt_L key KP_1 KP_5 KP_6 keyup Alt_L'

# --- A session to report -------------------------------------------------
fresh_levels
solution=$("$level_tool" solve "$work/levels/level1.brd" | sed -n 2p)
arrows=()
for ((i = 0; i < ${#solution}; i++)); do
  case ${solution:i:1} in
    [rR]) arrows+=(Right) ;; [lL]) arrows+=(Left) ;; [uU]) arrows+=(Up) ;; [dD]) arrows+=(Down) ;;
  esac
done
start_session report
grab                                                   # level1 after the reveal
press "${#arrows[@]}" key --delay 40 "${arrows[@]}"    # the solution's pushes
grab
sleep 3.2                                              # idle seconds, counted by the report
press 1 key space
grab                                                   # "Congradulations!" and the seconds
press 1 key x                                          # level2
grab
# shellcheck disable=SC2086
press 1 $mode_key                                      # build mode
press 5 key --delay 40 space space Down space Right
grab
press 1 key s                                          # a save under a typed name
press 6 type --delay 40 saved1
press 1 key Return
grab
press 1 key l                                          # a load with a typed name and Backspace
press 5 type --delay 40 savex
press 1 key BackSpace
press 2 type --delay 40 d1
press 1 key Return
grab
press 1 key s                                          # a refused name: error 64 and a wait
press 3 type --delay 40 'a:b'
press 1 key Return
grab
press 0 key shift                                      # a modifier ends the wait
ending_waits 1
grab
press 1 key n                                          # build mode: the next level
grab
press 1 key n                                          # level3 is missing: a message, a wait
grab
press 1 key x                                          # a letter ends the wait and is played
ending_waits 1
grab
press 3 key --delay 300 n n n                          # on through the sequence
grab
press 1 key e
end_session report
compare_replay report

# --- Prompts held open across clock changes -----------------------------
# Names typed over seconds, then idle seconds before the solve: the
# report's seconds must be the window's (a second was once lost, counted
# at the first empty poll after the prompt and never recorded). A save
# turns level1's target into a mark, so level1 is loaded again to be solved.
fresh_levels
start_session slow-prompts
grab
press 1 key "${arrows[0]}"
press 1 key s
press 5 type --delay 450 slow1
press 1 key Return
grab
press 1 key l
press 6 type --delay 300 level1
press 1 key Return
sleep 2.2
press "${#arrows[@]}" key --delay 40 "${arrows[@]}"
grab
press 1 key space
grab                                                   # "Congradulations!" and the seconds
press 1 key x                                          # level2
grab
press 1 key e
end_session slow-prompts
compare_replay slow-prompts

# --- A long random session -----------------------------------------------
# Mostly moves, with every command, prompts answered with short names,
# pauses, and the window closed at the end instead of "e".
fresh_levels
seed=${PUSHWRIGHT_RANDOM_SEED:-$$}
RANDOM=$seed
echo "random session: $random_keys keys, seed $seed"
start_session random
grab
moves=(Right Left Up Down)
typed=0
grabs_at=0
batch=()
flush() {
  ((${#batch[@]} > 0)) || return
  press "${#batch[@]}" key --delay 4 "${batch[@]}"
  batch=()
}
# The recording's last line of the game's own, past the bytes of a file.
last_event() {
  grep -v '^data\( \|$\)' "$recording" | tail -n 1
}
# After a key that may end in an error (a missing level, a refused name):
# once the game has taken every key and finished with the last (its next
# poll, or a fault), a fault as the recording's last event means it waits
# for a key press, which only a key pressed from now on ends (keys typed
# ahead are queued behind the wait, and the game takes none of them). A
# shift ends it; one pressed before the wait began is one typed ahead, so
# a shift the wait did not see is pressed again.
end_a_wait() {
  local deadline=$((SECONDS + 30)) settled
  while (($(fed_lines) < expected && SECONDS < deadline)); do sleep 0.02; done
  while ! last_event | grep -qE '^(poll|tick|fault)( |$)' && ((SECONDS < deadline)); do sleep 0.02; done
  last_event | grep -q '^fault' || return
  ending_waits 1
  while (($(modifier_lines) < expected_modifiers && SECONDS < deadline)); do
    press 0 key shift
    settled=$((SECONDS + 2))
    while (($(modifier_lines) < expected_modifiers && SECONDS < settled)); do sleep 0.02; done
  done
}
while ((typed < random_keys)); do
  roll=$((RANDOM % 200))
  if ((roll < 140)); then
    batch+=("${moves[RANDOM % 4]}")
    typed=$((typed + 1))
  elif ((roll < 160)); then
    batch+=(space)
    typed=$((typed + 1))
  elif ((roll < 163)); then
    flush
    # shellcheck disable=SC2086
    press 1 $mode_key
    typed=$((typed + 1))
  elif ((roll < 165)); then
    batch+=("$(((RANDOM % 2)) && echo r || echo n)")
    typed=$((typed + 1))
    flush
    end_a_wait
  elif ((roll < 166)); then
    # A load or a save at its prompt: a name of the levels or a new one.
    names=(level1 level2 level4 level5 mine x1 'a:b' level3)
    name=${names[RANDOM % ${#names[@]}]}
    flush
    # A space may have finished the level: the game then waits for any key
    # after "Congradulations!" and throws it away, and a prompt key would
    # be lost there, the name after it taken as commands (its "e" ends the
    # game). An "a" ends such a wait and is nothing to the key loop; a
    # level that then fails to load waits as after any fault.
    press 1 key a
    typed=$((typed + 1))
    end_a_wait
    press 1 key "$(((RANDOM % 2)) && echo l || echo s)"
    press "${#name}" type --delay 4 "$name"
    press 1 key Return
    typed=$((typed + ${#name} + 2))
    end_a_wait
  elif ((roll < 167)); then
    flush
    sleep "0.$((RANDOM % 9 + 1))"
  else
    batch+=("$(printf '%s' {a..d} | cut -c$((RANDOM % 4 + 1)))")
    typed=$((typed + 1))
  fi
  if ((${#batch[@]} >= 40)); then
    flush
    if ((RANDOM % 8 == 0)); then
      sleep 1.1
    fi
  fi
  if ((typed / 1000 > (grabs_at / 1000))); then  # a picture on the way
    flush
    grab
    grabs_at=$typed
  fi
done
flush
grab
"$tool" close "$win"
wait "$pid"
status=$?
((status == 0)) || { echo "random: closing the window ended pushwright with status $status"; failures=$((failures + 1)); }
[[ $(tail -n 1 "$recording") == "# The session ended here." ]] ||
  { echo "random: the recording was not finished"; failures=$((failures + 1)); }
compare_replay random
echo "random: $(fed_lines) keys recorded, $(grep -c '^tick' "$recording") clock changes"

echo "recording test: $failures failures"
((failures == 0))
