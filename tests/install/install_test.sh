#!/usr/bin/env bash
# Installs the build into temporary prefixes and checks the installed tree;
# then starts the installed launcher with a stub in place of the game and
# checks the player's level directory over a first and a second start.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WRITE_TEST_LEVELS
set -euo pipefail
build=$1
source=$2
write_levels=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_file() { [[ -f $1 ]] || fail "not installed: $1"; }
expect_line() { grep -qxF -- "$2" "$1" || fail "$1 has no line: $2"; }

# A prefix with a space in it, so that quoting mistakes show.
prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "-- programs and man pages"
[[ -x $build/pushwright-replay ]] || fail "the build has no pushwright-replay"
for program in pushwright pushwright-replay pushwright-level; do
  [[ -x $build/$program ]] || continue
  [[ -x $prefix/bin/$program ]] || fail "not installed: bin/$program"
  expect_file "$prefix/share/man/man6/$program.6"
  head -1 "$prefix/share/man/man6/$program.6" | grep -q '^\.TH ' || fail "$program.6 is no man page"
done

echo "-- launcher and desktop entry"
launcher=$prefix/bin/pushwright-launcher
[[ -x $launcher ]] || fail "not installed: bin/pushwright-launcher"
! grep -n '@[A-Z_]*@' "$launcher" || fail "the launcher was not configured"
expect_line "$launcher" "bin=\${PUSHWRIGHT_BIN:-$prefix/bin/pushwright}"
expect_line "$launcher" "shipped=\${PUSHWRIGHT_LEVELS:-$prefix/share/pushwright/levels}"
desktop=$prefix/share/applications/pushwright.desktop
expect_file "$desktop"
expect_line "$desktop" "Exec=\"$launcher\""
expect_line "$desktop" "Icon=pushwright"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
fi

echo "-- icon"
for size in 16 32 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pushwright.png
  expect_file "$icon"
  # The PNG signature, then the IHDR chunk with the width and the height.
  [[ $(od -An -tx1 -N8 "$icon" | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$icon is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $2 * 65536 + $3 * 256 + $4, $6 * 65536 + $7 * 256 + $8}')
  [[ $dims == "$size $size" ]] || fail "$icon is $dims, not $size x $size"
done

echo "-- shipped levels"
levels=$prefix/share/pushwright/levels
shipped=("$source"/levels/*.brd)
if [[ -e ${shipped[0]} ]]; then
  for level in "${shipped[@]}"; do
    cmp -s "$level" "$levels/$(basename "$level")" || fail "not installed as shipped: $(basename "$level")"
  done
  for name in level1 level2 level3 level4 level5 empty; do expect_file "$levels/$name.brd"; done
else
  echo "(levels/ has no level yet: stand-in levels written into the installed tree)"
  mkdir -p "$levels"
  "$write_levels" "$levels"
fi

echo "-- a staged install (DESTDIR) names the final paths"
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/pushwright >/dev/null
staged=$work/stage/opt/pushwright
expect_line "$staged/bin/pushwright-launcher" "shipped=\${PUSHWRIGHT_LEVELS:-/opt/pushwright/share/pushwright/levels}"
expect_line "$staged/share/applications/pushwright.desktop" "Exec=/opt/pushwright/bin/pushwright-launcher"

echo "-- launcher: first and second start"
# The stub stands where the launcher runs the game: it records where it
# was started and which levels it found there.
cat >"$prefix/bin/pushwright" <<'STUB'
#!/usr/bin/env bash
{ pwd; for f in *.brd; do echo "$f $(cksum <"$f")"; done; echo "args: $#"; } >"$STUB_LOG"
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$prefix/bin/pushwright"
run_launcher() { env -u XDG_DATA_HOME -u PUSHWRIGHT_BIN -u PUSHWRIGHT_LEVELS HOME="$work/home" \
  STUB_LOG="$work/stub.log" "$@" "$launcher"; }
player=$work/home/.local/share/pushwright

run_launcher
[[ $(head -1 "$work/stub.log") == "$player" ]] || fail "the game did not start in $player"
expect_line "$work/stub.log" "args: 0"
for level in "$levels"/*.brd; do
  cmp -s "$level" "$player/$(basename "$level")" || fail "first start did not copy $(basename "$level")"
done

# The player saves over level1, saves a level of their own and deletes level3.
cp "$levels/level2.brd" "$player/level1.brd"
cp "$levels/level4.brd" "$player/mine.brd"
rm "$player/level3.brd"
run_launcher
cmp -s "$levels/level2.brd" "$player/level1.brd" || fail "second start overwrote the player's level1"
cmp -s "$levels/level4.brd" "$player/mine.brd" || fail "second start changed the player's own level"
cmp -s "$levels/level3.brd" "$player/level3.brd" || fail "second start did not bring back level3"
[[ $(head -1 "$work/stub.log") == "$player" ]] || fail "the second start did not run in $player"

echo "-- launcher: XDG_DATA_HOME and the game's exit status"
run_launcher XDG_DATA_HOME="$work/data"
[[ $(head -1 "$work/stub.log") == "$work/data/pushwright" ]] || fail "XDG_DATA_HOME was not used"
rm -rf "$player"
(cd "$work" && run_launcher XDG_DATA_HOME=relative)
[[ $(head -1 "$work/stub.log") == "$player" ]] || fail "a relative XDG_DATA_HOME was not ignored"
status=0
run_launcher STUB_STATUS=3 || status=$?
[[ $status -eq 3 ]] || fail "the launcher gave status $status for the game's 3"

echo "install: ok"
