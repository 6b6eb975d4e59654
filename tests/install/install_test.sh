#!/usr/bin/env bash
# Installs the build into temporary prefixes and checks the installed tree;
# then starts the installed pushwright command with a stub in place of the
# game program, in place and after the installed tree has been moved.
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

# The build's install places (a distribution may choose its own).
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
bindir=$(cached CMAKE_INSTALL_BINDIR)
share=$(cached CMAKE_INSTALL_DATAROOTDIR)
gamedir=$(cached PUSHWRIGHT_GAME_DIR)
datadir=$(cached PUSHWRIGHT_DATA_DIR)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
# The date of the changelog's newest entry, as YYYY-MM-DD.
man_date=$(sed -n 's/^ -- .*  \(.*\)$/\1/p' "$source/debian/changelog" | head -1 | xargs -0 -I{} date -u -d {} +%F)
for dir in "$bindir" "$share" "$gamedir" "$datadir"; do
  [[ -n $dir && $dir != /* ]] || fail "install places must be relative to the prefix: '$dir'"
done

# A prefix with a space in it, so that quoting mistakes show.
prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "-- programs and man pages"
[[ -x $build/pushwright-replay ]] || fail "the build has no pushwright-replay"
for program in pushwright pushwright-replay pushwright-level; do
  [[ -x $build/$program ]] || continue
  [[ -x $prefix/$bindir/$program ]] || fail "not installed: $bindir/$program"
  expect_file "$prefix/$share/man/man6/$program.6"
  head -1 "$prefix/$share/man/man6/$program.6" | grep -q '^\.TH ' || fail "$program.6 is no man page"
  # Dated by the changelog's newest entry, with the project's version.
  [[ $(head -1 "$prefix/$share/man/man6/$program.6") == *" 6 \"$man_date\" \"pushwright $version\" "* ]] ||
    fail "$program.6 is not dated $man_date for pushwright $version: $(head -1 "$prefix/$share/man/man6/$program.6")"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
      "$prefix/$share/man/man6/$program.6" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings on $program.6: $warnings"
  fi
done

echo "-- the documentation: the README, the news, and every page and picture the README links to"
docdir=$(cached CMAKE_INSTALL_DOCDIR)
docdir=${docdir:-$share/doc/pushwright}
expect_file "$prefix/$docdir/NEWS.md"
"$source/tests/install/check_doc_links.sh" "$prefix/$docdir" || fail "a link of the installed documentation is broken"

echo "-- the game program, the desktop entry and the AppStream data"
game=$prefix/$gamedir/pushwright-game
[[ -x $game ]] || fail "not installed: $gamedir/pushwright-game"
[[ ! -e $prefix/$bindir/pushwright-game ]] || fail "the game program is installed among the commands"
desktop=$prefix/$share/applications/invalid.pushwright.pushwright.desktop
expect_file "$desktop"
expect_line "$desktop" "Exec=\"$prefix/$bindir/pushwright\""
expect_line "$desktop" "Icon=pushwright"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
fi
metainfo=$prefix/$share/metainfo/invalid.pushwright.pushwright.metainfo.xml
expect_file "$metainfo"
if command -v appstreamcli >/dev/null; then
  # Status 0: no errors and no warnings (notes of the "info" kind pass).
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.txt")"
fi

echo "-- icon"
for size in 16 32 64 128 256; do
  icon=$prefix/$share/icons/hicolor/${size}x${size}/apps/pushwright.png
  expect_file "$icon"
  # The PNG signature, then the IHDR chunk with the width and the height.
  [[ $(od -An -tx1 -N8 "$icon" | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$icon is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $2 * 65536 + $3 * 256 + $4, $6 * 65536 + $7 * 256 + $8}')
  [[ $dims == "$size $size" ]] || fail "$icon is $dims, not $size x $size"
done

echo "-- shipped levels"
levels=$prefix/$datadir/levels
shipped=("$source"/levels/*.brd)
if [[ -e ${shipped[0]} ]]; then
  for level in "${shipped[@]}"; do
    cmp -s "$level" "$levels/$(basename "$level")" || fail "not installed as shipped: $(basename "$level")"
  done
  for name in level1 level2 level3 level4 level5 empty; do expect_file "$levels/$name.brd"; done
  cmp -s "$source/levels/shipped-versions" "$levels/shipped-versions" ||
    fail "not installed as shipped: shipped-versions"
  others=$(find "$levels" -mindepth 1 ! -name '*.brd' ! -name shipped-versions)
  [[ -z $others ]] || fail "installed among the shipped levels: $others"
else
  echo "(levels/ has no level yet: stand-in levels written into the installed tree)"
  mkdir -p "$levels"
  "$write_levels" "$levels"
fi

echo "-- a staged install (DESTDIR) names the final paths"
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/pushwright >/dev/null
staged=$work/stage/opt/pushwright
expect_line "$staged/$share/applications/invalid.pushwright.pushwright.desktop" "Exec=/opt/pushwright/$bindir/pushwright"

echo "-- a relative prefix: the desktop entry names the absolute path"
mkdir "$work/here"
(cd "$work/here" && cmake --install "$build" --prefix relative >/dev/null)
expect_line "$work/here/relative/$share/applications/invalid.pushwright.pushwright.desktop" \
  "Exec=$(cd "$work/here" && pwd -P)/relative/$bindir/pushwright"

echo "-- a prefix with characters the desktop entry must quote or escape"
entries=()
for staged_prefix in /opt/100% "/opt/games(x86)"; do
  DESTDIR="$work/stage" cmake --install "$build" --prefix "$staged_prefix" >/dev/null
  entries+=("$work/stage$staged_prefix/$share/applications/invalid.pushwright.pushwright.desktop")
done
expect_line "${entries[0]}" "Exec=/opt/100%%/$bindir/pushwright"
expect_line "${entries[1]}" "Exec=\"/opt/games(x86)/$bindir/pushwright\""
odd="$work/odd (x86) & \$HOME \"q\" it's"
cmake --install "$build" --prefix "$odd" >/dev/null
odd_desktop=$odd/$share/applications/invalid.pushwright.pushwright.desktop
entries+=("$odd_desktop")
if command -v desktop-file-validate >/dev/null; then
  for entry in "${entries[@]}"; do
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses $(grep '^Exec=' "$entry")"
  done
fi
if command -v gio >/dev/null; then
  # A desktop's own launcher runs the entry's command.
  printf '#!/bin/sh\necho started >"$STUB_LOG"\n' >"$odd/$gamedir/pushwright-game"
  rm -f "$work/gio.log"
  env -i PATH="$PATH" HOME="$work/gio-home" STUB_LOG="$work/gio.log" gio launch "$odd_desktop" ||
    fail "gio launch refuses $(grep '^Exec=' "$odd_desktop")"
  for _ in $(seq 50); do [[ -s $work/gio.log ]] && break; sleep 0.1; done
  [[ -s $work/gio.log ]] || fail "the desktop entry did not start the game: $(grep '^Exec=' "$odd_desktop")"
fi

echo "-- the installed command starts the installed game, also once the tree is moved"
# The stub stands where the command finds the game: it records where it was
# started and which levels it found there.
cat >"$game" <<'STUB'
#!/usr/bin/env bash
{ pwd; for f in *.brd; do echo "$f $(cksum <"$f")"; done; } >"$STUB_LOG"
STUB
for installed in "$prefix" "$work/moved prefix"; do
  [[ $installed == "$prefix" ]] || mv "$prefix" "$installed"
  rm -rf "$work/home"
  env -i PATH="$PATH" HOME="$work/home" STUB_LOG="$work/stub.log" "$installed/$bindir/pushwright" ||
    fail "the installed command failed in $installed"
  player=$work/home/.local/share/pushwright
  [[ $(head -1 "$work/stub.log") == "$player" ]] || fail "the game did not start in $player"
  for level in "$installed/$datadir/levels"/*.brd; do
    cmp -s "$level" "$player/$(basename "$level")" || fail "$(basename "$level") was not copied from $installed"
  done
done

echo "install: ok"
