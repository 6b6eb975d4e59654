#!/usr/bin/env bash
# The layering check on copies of the source tree, each with one planted
# include: a crossing must fail and name the planted file, an allowed
# include must pass. The plants go into files of their own, so the table
# holds however the parts' files are named.
#
# usage: layering_test.sh CHECK_SCRIPT SOURCE_DIR
set -uo pipefail
check=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect | file below src/ | the line planted at its end ("A => B" plants
# B into the file A first, for an include that crosses through a header).
cases=(
  'fails  | platform/planted.cpp            | #include "platform/headless/dump.h"'
  'fails  | platform/planted.cpp            | #include "platform/sdl/sdl_window.h"'
  'fails  | platform/planted.cpp            | #include "platform/web/level_import.h"'
  'fails  | platform/sdl/planted.cpp        | #include "platform/headless/script.h"'
  'fails  | platform/headless/planted.cpp   | #include "platform/web/level_import.h"'
  'fails  | platform/web/planted.cpp        | #include "platform/sdl/window_layout.h"'
  'fails  | platform/planted.cpp            | #include "board/board.h"'
  'passes | platform/headless/planted.cpp   | #include "platform/screen.h"'
  'passes | platform/planted.cpp            | #include "os/planted.h"'
  'passes | platform/sdl/planted.cpp        | #include "os/planted.h"'
  'fails  | os/planted.cpp                  | #include "platform/numbers.h"'
  'fails  | os/planted.cpp                  | #include <SDL2/SDL.h>'
  'fails  | os/planted.cpp                  | #include <png.h>'
  'passes | os/planted.cpp                  | #include <sys/stat.h>'
  'passes | app/play/planted.cpp            | #include "os/planted.h"'
  'passes | app/play/planted.cpp            | #include "command_line/command_line.h"'
  'fails  | app/play/planted.cpp            | #include "platform/numbers.h"'
  'fails  | app/play/planted.cpp            | #include <unistd.h>'
  'passes | app/play/planted.cpp            | #include <string>'
  'fails  | platform/planted.cpp            | #include <sys/stat.h>'
  'fails  | level_tool/commands/planted.cpp | #include <unistd.h>'
  'fails  | app/planted.cpp                 | #include <fcntl.h>'
  'fails  | app/planted.cpp                 | bool planted = std::filesystem::exists("x");'
  'fails  | level_tool/commands/planted.cpp | bool planted(const char* p) { return fs::is_directory(p); }'
  'fails  | platform/planted.cpp            | std::ofstream planted("x");'
  'passes | app/planted.cpp                 | std::string planted = std::filesystem::path("a/b").stem();'
  'passes | os/planted.cpp                  | bool planted = std::filesystem::exists("x");'
  'fails  | app/play_main.cpp               | #include "game/game.h"'
  'fails  | app/game_main.cpp               | #include "level_tool/commands/commands.h"'
  'fails  | command_line/planted.cpp        | #include "platform/numbers.h"'
  'passes | command_line/planted.cpp        | #include "os/error.h"'
  'fails  | command_line/planted.cpp        | #include "app/play/planted.h"'
  'fails  | board/planted.cpp               | #include "display/cells.h"'
  'fails  | board/planted.cpp               | #include "platform/screen.h"'
  'fails  | board/planted.cpp               | #include "platform/planted.h" => platform/planted.h | #include "platform/keys.h"'
  'passes | board/planted.cpp               | #include "platform/numbers.h"'
  'fails  | display/planted.cpp             | #include "game/game.h"'
  'fails  | game/planted.cpp                | #include "platform/sdl/sdl_backend.h"'
  'fails  | game/planted.cpp                | #include "level_tool/core/movement.h"'
  'passes | game/planted.cpp                | #include "display/cells.h"'
  'passes | game/planted.cpp                | #include "os/shown_text.h"'
  'fails  | game/planted.cpp                | #include "os/files.h"'
  'fails  | level_tool/core/planted.cpp     | #include "level_tool/solver/solver.h"'
  'fails  | level_tool/solver/planted.cpp   | #include "level_tool/notation/notation.h"'
  'fails  | level_tool/checks/planted.cpp   | #include "level_tool/commands/commands.h"'
  'passes | level_tool/commands/planted.cpp | #include "level_tool/solver/solver.h"'
  'fails  | level_tool/planted.cpp          | #include "board/board.h"'
  'fails  | unknown_part/planted.cpp        | #include "board/board.h"'
  'fails  | platform/planted.cpp            | #include "unknown_part/planted.h"'
)

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

# Plants "FILE | LINE" into the copy at $1 and echoes FILE.
plant() {
  local tree=$1 file line
  file=$(trim "${2%%|*}")
  line=$(trim "${2#*|}")
  mkdir -p "$tree/$(dirname "$file")"
  echo "$line" >>"$tree/$file"
  echo "$file"
}

if ! output=$("$check" "$source" 2>&1); then
  echo "the unchanged tree fails the check:"
  echo "$output"
  exit 1
fi

for row in "${cases[@]}"; do
  expect=$(trim "${row%%|*}")
  plants=${row#*|}
  tree="$work/src"
  rm -rf "$tree"
  cp -r "$source" "$tree"
  planted=()
  while [[ -n $plants ]]; do
    planted+=("$(plant "$tree" "${plants%% => *}")")
    [[ $plants == *" => "* ]] && plants=${plants#* => } || plants=
  done
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [[ $expect == fails && ( $status -eq 0 || $output != *"${planted[-1]}"* ) ]]; then
    echo "not caught: $row"
    echo "$output"
    failures=$((failures + 1))
  elif [[ $expect == passes && $status -ne 0 ]]; then
    echo "refused: $row"
    echo "$output"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "layering test: ok"
exit $((failures > 0))
