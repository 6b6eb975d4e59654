#!/usr/bin/env bash
# The pushwright command end to end, on a stub in place of the game: where
# it starts the game, what it copies or brings up to date first, and that a
# level it cannot copy never keeps the game from starting. Last, the real build tree's command
# starts the real game (on SDL's dummy video driver).
# Usage: play_command_test.sh BUILD_TREE_PUSHWRIGHT
set -uo pipefail
built=$1
build=$(dirname "$built")

# ARGS (below) is set per run; one from outside, such as the ARGS that make
# hands down to ctest in a package build, must not reach the command.
unset ARGS
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A tree laid out as the build tree is: the command, the game beside it,
# and the shipped levels in levels/. The stub records where it was started,
# its arguments and the levels it found there.
tree=$work/tree
mkdir -p "$tree/levels"
cp "$built" "$tree/pushwright"
for name in level1 level2 level3 empty; do printf 'shipped %s\r\n' "$name" >"$tree/levels/$name.brd"; done
cat >"$tree/pushwright-game" <<'STUB'
#!/usr/bin/env bash
log=${STUB_LOG:-/dev/null}
{ echo "cwd $PWD"; echo "args $#"; for f in *.brd; do [[ -e $f ]] && echo "level $f $(cksum <"$f")"; done; } >"$log"
[[ -n ${PUSHWRIGHT_RECORD_FD:-} ]] && echo "recorded by the stub" >&"$PUSHWRIGHT_RECORD_FD"
exit "${STUB_STATUS:-0}"
STUB
chmod -R a+rX "$tree"
chmod 755 "$tree/pushwright-game"

# As root every permission check passes; such cases run as "nobody".
unprivileged=()
if [[ $(id -u) -eq 0 ]]; then
  if command -v setpriv >/dev/null; then
    unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    unprivileged=(missing)
  fi
fi

# run NAME [VAR=VALUE...] [-- COMMAND PREFIX...]: runs the command with a
# clean environment plus the given variables; leaves $status, $work/NAME.err
# and $work/NAME.log (the stub's record).
run() {
  local name=$1
  shift
  local vars=() prefix=()
  while [[ $# -gt 0 && $1 != -- ]]; do vars+=("$1"); shift; done
  [[ ${1:-} == -- ]] && { shift; prefix=("$@"); }
  : >"$work/$name.log"
  chmod 666 "$work/$name.log"
  status=0
  "${prefix[@]}" env -i PATH="$PATH" STUB_LOG="$work/$name.log" "${vars[@]}" "$tree/pushwright" ${ARGS:-} \
    >"$work/$name.out" 2>"$work/$name.err" || status=$?
}
expect_status() { [[ $status -eq $2 ]] || fail "$1: status $status, not $2 ($(cat "$work/$1.err"))"; }
expect_started_in() {
  grep -qxF "cwd $2" "$work/$1.log" || fail "$1: the game did not start in $2: $(head -1 "$work/$1.log")"
  grep -qxF "args 0" "$work/$1.log" || fail "$1: the game was given arguments"
}
expect_no_notes() { [[ ! -s $work/$1.err ]] || fail "$1: unexpected notes: $(cat "$work/$1.err")"; }
expect_one_note() {  # NAME TEXT: stderr is one line holding TEXT
  [[ $(wc -l <"$work/$1.err") -eq 1 ]] && grep -qF -- "$2" "$work/$1.err" ||
    fail "$1: expected one note with \"$2\", got: $(cat "$work/$1.err")"
}
same_as_shipped() { cmp -s "${3:-$tree/levels}/$2" "$1/$2" || fail "$1/$2 is not the shipped $2"; }

echo "-- first and second start"
home=$work/home
player=$home/.local/share/pushwright
run first HOME="$home"
expect_status first 0
expect_started_in first "$player"
expect_no_notes first
for level in level1.brd level2.brd level3.brd empty.brd; do same_as_shipped "$player" "$level"; done
printf 'mine\r\n' >"$player/level1.brd"
printf 'my own\r\n' >"$player/mine.brd"
rm "$player/level3.brd"
run second HOME="$home"
expect_started_in second "$player"
[[ $(cat "$player/level1.brd") == $'mine\r' ]] || fail "second start overwrote the player's level1"
[[ -f $player/mine.brd ]] || fail "second start lost the player's own level"
same_as_shipped "$player" level3.brd

echo "-- a new build's level replaces a copy left as shipped, never the player's, never in a named DIR"
cp "$player/.shipped" "$work/earlier.shipped"
cp "$player/level2.brd" "$work/earlier-level2.brd"
cp -R "$player" "$work/named-earlier"
printf 'shipped level2, redesigned\r\n' >"$tree/levels/level2.brd"
ARGS=$work/named-earlier run named-earlier HOME="$home"
expect_no_notes named-earlier
cmp -s "$work/named-earlier/level2.brd" "$work/earlier-level2.brd" || fail "a named directory's level2 was replaced"
run update HOME="$home"
expect_started_in update "$player"
expect_no_notes update
same_as_shipped "$player" level2.brd
[[ $(cat "$player/level1.brd") == $'mine\r' ]] || fail "the update overwrote the player's level1"

echo "-- XDG_DATA_HOME, a named directory, the game's status"
run xdg HOME="$home" XDG_DATA_HOME="$work/data"
expect_started_in xdg "$work/data/pushwright"
same_as_shipped "$work/data/pushwright" level2.brd
run relative HOME="$home" XDG_DATA_HOME=data
expect_started_in relative "$player"
mkdir "$work/named"
ARGS=$work/named run named HOME="$home"
expect_started_in named "$work/named"
[[ -z $(ls -A "$work/named") ]] || fail "a named directory was given levels: $(ls -A "$work/named")"
ARGS=$work/nowhere run nowhere HOME="$home"
expect_status nowhere 1
expect_one_note nowhere "$work/nowhere"
run status HOME="$home" STUB_STATUS=3
expect_status status 3

echo "-- a level that cannot be copied is skipped with a note and the game starts"
if [[ ${unprivileged[0]:-} == missing ]]; then
  echo "(skipped: root, and no setpriv to run as another user)"
else
  # A read-only level directory with one shipped level missing.
  readonly_home=$work/readonly-home
  mkdir -p "$readonly_home/.local/share/pushwright"
  cp "$tree/levels/"*.brd "$readonly_home/.local/share/pushwright/"
  rm "$readonly_home/.local/share/pushwright/level2.brd"
  chmod -R a+rX,a-w "$readonly_home"
  run readonly HOME="$readonly_home" -- "${unprivileged[@]}"
  expect_status readonly 0
  expect_started_in readonly "$readonly_home/.local/share/pushwright"
  expect_one_note readonly "level2.brd not copied into $readonly_home/.local/share/pushwright: Permission denied"

  # A read-only level directory holding the build before's level2, as that
  # build copied it: one note, and the copy left as it was.
  earlier_home=$work/earlier-home
  earlier_dir=$earlier_home/.local/share/pushwright
  mkdir -p "$earlier_dir"
  cp "$tree/levels/"*.brd "$earlier_dir/"
  cp "$work/earlier-level2.brd" "$earlier_dir/level2.brd"
  cp "$work/earlier.shipped" "$earlier_dir/.shipped"
  chmod -R a+rwX "$earlier_home"
  chmod a-w "$earlier_dir"
  run readonly-earlier HOME="$earlier_home" -- "${unprivileged[@]}"
  expect_status readonly-earlier 0
  expect_started_in readonly-earlier "$earlier_dir"
  expect_one_note readonly-earlier "level2.brd not brought up to date in $earlier_dir: Permission denied"
  cmp -s "$earlier_dir/level2.brd" "$work/earlier-level2.brd" || fail "the read-only directory's level2 changed"
  # A read-only level in a directory the player may write is kept too.
  chmod a+w "$earlier_dir"
  chmod a-w "$earlier_dir/level2.brd"
  run readonly-level HOME="$earlier_home" -- "${unprivileged[@]}"
  expect_no_notes readonly-level
  cmp -s "$earlier_dir/level2.brd" "$work/earlier-level2.brd" || fail "a read-only level2 was replaced"

  # HOME unset, and no home of one's own to be had: a private copy of the
  # shipped levels, never the install's own.
  if [[ ${#unprivileged[@]} -gt 0 ]]; then
    mkdir "$work/runtime" && chmod 777 "$work/runtime"
    run nohome XDG_RUNTIME_DIR="$work/runtime" -- "${unprivileged[@]}"
    expect_status nohome 0
    copy=$(sed -n 's/^cwd //p' "$work/nohome.log")
    [[ $copy == "$work/runtime/pushwright-levels-"* ]] || fail "nohome: the game did not start in a copy: $copy"
    expect_one_note nohome "playing a copy of the shipped levels in $copy"
    same_as_shipped "$copy" level1.brd
    [[ ! -e $tree/levels/.shipped ]] || fail "nohome: the shipped levels were written"
  fi
fi
# A plain file where the level directory would go (any user can arrange
# it), or a level directory that is the shipped folder or lies inside it
# (a link to it): a private copy in $XDG_RUNTIME_DIR, else $TMPDIR, named
# in the note; the shipped levels are never played in place nor written.
mkdir "$tree/levels/sub"
chmod 755 "$tree/levels/sub"
shipped_state() { (cd "$tree/levels" && stat -c '%n %i %s %y' . ./* && cksum ./*.brd); }
shipped_before=$(shipped_state)
printf 'in the way\n' >"$work/plain"
mkdir -p "$work/shipped-link" "$work/shipped-inside" "$work/shipped-parent/up"
ln -s "$tree/levels" "$work/shipped-link/pushwright"
ln -s "$tree/levels/sub" "$work/shipped-inside/pushwright"
ln -s "$tree/levels/sub/.." "$work/shipped-parent/up/pushwright"
ln -s "$tree/levels" "$work/shipped-data"
mkdir "$work/runtime-own" "$work/tmp-own"
# what stands there | XDG_DATA_HOME | the reason the note gives
while IFS='|' read -r -u 3 kind data reason; do
  for where in runtime tmp; do
    name=$kind-$where
    vars=(HOME="$home" XDG_DATA_HOME="$work/$data" TMPDIR="$work/tmp-own")
    [[ $where == runtime ]] && vars+=(XDG_RUNTIME_DIR="$work/runtime-own")
    run "$name" "${vars[@]}"
    expect_status "$name" 0
    copy=$(sed -n 's/^cwd //p' "$work/$name.log")
    [[ $copy == "$work/$where-own/pushwright-levels-"* ]] || fail "$name: the game did not start in a copy: $copy"
    expect_one_note "$name" \
      "no level directory of your own ($work/$data/pushwright): $reason; playing a copy of the shipped levels in $copy"
    for level in level1.brd level2.brd level3.brd empty.brd; do same_as_shipped "$copy" "$level"; done
    [[ $(stat -c %a "$copy") == 700 ]] || fail "$name: the copy is open to others: $(stat -c %a "$copy")"
  done
done 3<<'TABLE'
plain|plain|Not a directory
link|shipped-link|it is the folder of the shipped levels
inside|shipped-inside|it lies inside the folder of the shipped levels
dotdot|shipped-parent/up|it is the folder of the shipped levels
data|shipped-data|it lies inside the folder of the shipped levels
TABLE
[[ $(shipped_state) == "$shipped_before" ]] || fail "the shipped levels were written"
rmdir "$tree/levels/sub"
# HOME unset with XDG_DATA_HOME set needs no home at all.
run nohome-xdg XDG_DATA_HOME="$work/data2"
expect_started_in nohome-xdg "$work/data2/pushwright"
# A level that is a dangling symbolic link.
rm "$work/data2/pushwright/level3.brd"
ln -s "$work/gone/level1.brd" "$work/data2/pushwright/level3.brd"
run dangling XDG_DATA_HOME="$work/data2"
expect_status dangling 0
expect_one_note dangling "level3.brd not copied"
[[ -L $work/data2/pushwright/level3.brd && ! -e $work/gone ]] || fail "the dangling link was written through"

echo "-- --record: a game that is not started leaves the file alone; - is standard output; one game a file"
printf 'an earlier recording\n' >"$work/earlier.txt"
ARGS="--record $work/earlier.txt $work/nowhere" run record-nowhere HOME="$home"
expect_status record-nowhere 1
[[ $(cat "$work/earlier.txt") == "an earlier recording" ]] ||
  fail "a DIR that cannot be entered emptied the recording: $(head -c 80 "$work/earlier.txt")"
cd "$work/named" && ARGS="--record - ." run record-stdout HOME="$home"
expect_status record-stdout 0
[[ $(cat "$work/record-stdout.out") == "recorded by the stub" && ! -e $work/named/- ]] ||
  fail "--record - did not record into standard output: '$(cat "$work/record-stdout.out")'"
cd "$work" && ARGS="--record relative.txt $work/named" run record-relative HOME="$home"
cd / || exit 1
[[ $(cat "$work/relative.txt" 2>/dev/null) == "recorded by the stub" ]] ||
  fail "a relative --record FILE was not taken from the starting directory"
if command -v flock >/dev/null; then
  ARGS="--record $work/earlier.txt" run record-busy HOME="$home" -- flock "$work/earlier.txt"
  expect_status record-busy 1
  expect_one_note record-busy "cannot record into $work/earlier.txt: another game is recording into it"
  [[ $(cat "$work/earlier.txt") == "an earlier recording" ]] || fail "a second game recorded into a busy file"
fi

echo "-- --record never into a file of the played directory the game or the command reads or writes"
played=$work/played
mkdir "$played"
for name in level1 level2 level3; do printf 'a level %s\r\n' "$name" >"$played/$name.brd"; done
printf 'level1.brd 0123\n' >"$played/.shipped"
mkdir -p "$played/sub/deeper"
printf 'a level below\r\n' >"$played/sub/deeper/inner.brd"
ln -s "$played/sub/deeper/inner.brd" "$work/link-to-inner"
printf 'outside\n' >"$work/outside.txt"
ln -s "$played/level1.brd" "$work/link-to-level1"
ln "$played/level2.brd" "$work/hard-level2"
ln -sf "$work/outside.txt" "$played/level3.brd"
# name | FILE | what it is | the file that must stay as it was
while IFS='|' read -r name file what kept; do
  before=$(cksum <"$kept")
  cd "$played" && ARGS="--record $file ." run "$name" HOME="$home"
  expect_status "$name" 1
  expect_one_note "$name" "cannot record into $file: it is $what of the played directory"
  [[ $(cksum <"$kept") == "$before" ]] || fail "$name: --record $file wrote into $kept"
  grep -q "^cwd" "$work/$name.log" && fail "$name: the game was started"
done <<ROWS
record-level|level1.brd|the level file level1.brd|$played/level1.brd
record-spelt|../played/./level2.brd|the level file level2.brd|$played/level2.brd
record-link|$work/link-to-level1|the level file level1.brd|$played/level1.brd
record-hard-link|$work/hard-level2|the level file level2.brd|$played/level2.brd
record-linked-from|$work/outside.txt|the level file level3.brd|$work/outside.txt
record-shipped-record|.shipped|the file .shipped|$played/.shipped
record-below|sub/deeper/inner.brd|the level file sub/deeper/inner.brd|$played/sub/deeper/inner.brd
record-link-below|$work/link-to-inner|the level file sub/deeper/inner.brd|$played/sub/deeper/inner.brd
ROWS
cd "$work" && ARGS="--record $played/new.brd $played" run record-new HOME="$home"
expect_status record-new 1
[[ ! -e $played/new.brd ]] || fail "a refused new level-named recording was left in the directory"
cd "$work" && ARGS="--record $played/sub/new.brd $played" run record-new-below HOME="$home"
expect_one_note record-new-below "cannot record into $played/sub/new.brd: it is the level file sub/new.brd of the played directory"
[[ ! -e $played/sub/new.brd ]] || fail "a refused new level-named recording was left below the directory"
# Standard output sent into a file that a level links to (run sends it to
# $work/NAME.out).
ln -s "$work/record-stdout.out" "$played/level4.brd"
cd "$work" && ARGS="--record - $played" run record-stdout HOME="$home"
expect_status record-stdout 1
expect_one_note record-stdout "cannot record into standard output: it is the level file level4.brd of the played directory"
rm "$played/level4.brd"
cd "$work" && ARGS="--record $played/notes.txt $played" run record-beside HOME="$home"
expect_status record-beside 0
[[ $(cat "$played/notes.txt" 2>/dev/null) == "recorded by the stub" ]] || fail "a recording beside the levels was refused"

echo "-- no game program to be found"
mkdir "$work/alone"
cp "$built" "$work/alone/pushwright"
status=0
env -i PATH="$PATH" HOME="$home" "$work/alone/pushwright" >/dev/null 2>"$work/alone.err" || status=$?
expect_status alone 1
expect_one_note alone "the game program is not"

# wait_for SECONDS COMMAND...: true once COMMAND succeeds within SECONDS.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# True once process PID catches SIGTERM. The game ends cleanly on a SIGTERM
# only from then on: one sent earlier (after the exec, before the window
# library has set its handler) kills it outright with status 143, so every
# SIGTERM below waits for this sign first.
catches_term() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [[ -n $mask ]] && (((16#$mask >> 14) & 1))
}

echo "-- the build tree's own command starts the built game"
if [[ -x $build/pushwright-game ]]; then
  HOME="$work/real-home" SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$built" >"$work/real.out" 2>&1 &
  pid=$!
  started=
  for _ in $(seq 100); do
    if [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$(readlink -f "$build/pushwright-game")" ]]; then
      started=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n $started ]] || fail "the build tree's pushwright did not start pushwright-game: $(cat "$work/real.out")"
  [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$work/real-home/.local/share/pushwright" ]] ||
    fail "the built game runs in $(readlink "/proc/$pid/cwd")"
  wait_for 10 catches_term "$pid" || fail "the built game never set a handler for SIGTERM"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [[ $status -eq 0 ]] || fail "the built game ended with status $status on SIGTERM: $(cat "$work/real.out")"
  for level in "$build"/levels/*.brd; do same_as_shipped "$work/real-home/.local/share/pushwright" "$(basename "$level")" "$build/levels"; done
fi

echo "-- the built game recording: replaced once the window is open; a reader that goes away"
recording_started() { [[ $(head -c 14 "$1") == "# A session of" ]]; }
recording_opened() { [[ -n $(find "/proc/$1/fd" -lname "$work/reader" 2>/dev/null) ]]; }
if [[ -x $build/pushwright-game ]]; then
  real=(env HOME="$work/real-home" ASAN_OPTIONS=detect_leaks=0 "$built")
  recording=$work/session.txt
  head -c 20000 /dev/zero | tr '\0' '~' >"$recording"
  status=0
  SDL_VIDEODRIVER=none "${real[@]}" --record "$recording" >"$work/nowindow.out" 2>&1 || status=$?
  [[ $status -eq 1 ]] || fail "a game with no window ended with status $status: $(cat "$work/nowindow.out")"
  [[ $(tr -d '~' <"$recording" | wc -c) -eq 0 && $(wc -c <"$recording") -eq 20000 ]] ||
    fail "a game that opened no window emptied the recording"

  SDL_VIDEODRIVER=dummy "${real[@]}" --record "$recording" >"$work/replaced.out" 2>&1 &
  pid=$!
  wait_for 10 recording_started "$recording" || fail "the game did not record into $recording"
  wait_for 10 catches_term "$pid" || fail "the recording game never set a handler for SIGTERM"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [[ $status -eq 0 ]] || fail "the recording game ended with status $status: $(cat "$work/replaced.out")"
  ! grep -qF '~' "$recording" || fail "the recording left part of what the file held before"

  # A hang-up, a quit and a termination end the game as closing its window
  # does: status 0, the recording closed with its last line. (A job started
  # in the background of a script ignores SIGINT and SIGQUIT, one under
  # nohup SIGHUP, and so would the game: every signal is given its default
  # back first.)
  for signal in HUP QUIT TERM INT; do
    : >"$recording"
    SDL_VIDEODRIVER=dummy env --default-signal "${real[@]}" --record "$recording" >"$work/signal.out" 2>&1 &
    pid=$!
    wait_for 10 recording_started "$recording" || fail "SIG$signal: the game did not record into $recording"
    kill -"$signal" "$pid" 2>/dev/null
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { fail "SIG$signal did not end the game"; kill -KILL "$pid"; }
    wait "$pid"
    status=$?
    [[ $status -eq 0 && ! -s $work/signal.out ]] ||
      fail "SIG$signal ended the recording game with status $status: $(cat "$work/signal.out")"
    [[ $(tail -n 1 "$recording") == "# The session ended here." ]] ||
      fail "SIG$signal: the recording ends with: $(tail -n 1 "$recording")"
  done

  # The shell holds the FIFO open until the game has it, so that the game
  # never finds it without a reader; then head is its only reader.
  mkfifo "$work/reader"
  exec 7<>"$work/reader"
  head -c 10 <&7 >/dev/null 7<&- &
  reader=$!
  SDL_VIDEODRIVER=dummy "${real[@]}" --record "$work/reader" >"$work/reader.out" 2>&1 7<&- &
  pid=$!
  wait_for 10 recording_opened "$pid" || fail "the game did not open the recording"
  exec 7<&-
  wait "$reader"
  sleep 2  # the clock's next tick is written into the closed pipe
  kill -0 "$pid" 2>/dev/null || fail "the game ended when the recording's reader went away"
  wait_for 10 catches_term "$pid" || fail "the game never set a handler for SIGTERM"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [[ $status -eq 1 ]] && grep -qF "the recording is not whole" "$work/reader.out" ||
    fail "a recording cut off by its reader: status $status, $(cat "$work/reader.out")"
fi

echo "play command: $failures failures"
((failures == 0))
