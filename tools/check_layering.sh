#!/usr/bin/env bash
# Fails when an include crosses the game's layering (HACKING.md, "The
# layers"). Every file of src/ belongs to a part: the deepest folder of the
# table below that holds it. A file may include only the parts its row
# names; a folder the table does not know fails too, so that a new part
# gets its row. Besides: SDL only in the window backend, emscripten only in
# the web backend, the foreign libraries never in the os layer; board
# reaches no interactive platform part even through other headers; the
# game's programs include nothing of the level tool, and the pushwright
# command nothing of the game; the system's headers only in os/.
#
# usage: check_layering.sh [SOURCE_DIR]   (src/ beside this script by default)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "${1:-$top/src}" || exit 1
status=0
report() { echo "layering: $1"; echo "$2"; status=1; }

# The level tool's parts share what the tool builds on: the game's libraries,
# the headless backend (its pictures), the command line and the os layer.
tool_base='platform platform/headless board display game command_line os'
declare -A may=(
  [os]='os'
  [command_line]='command_line os'
  [platform]='platform os'
  [platform/sdl]='platform/sdl platform os'
  [platform/headless]='platform/headless platform os'
  [platform/web]='platform/web platform os'
  [board]='board platform'
  [display]='display board platform'
  [game]='game display board platform os/shown_text.h'
  [level_tool/core]="level_tool/core $tool_base"
  [level_tool/notation]="level_tool/notation level_tool/core $tool_base"
  [level_tool/solver]="level_tool/solver level_tool/core $tool_base"
  [level_tool/checks]="level_tool/checks level_tool/solver level_tool/core $tool_base"
  [level_tool/commands]="level_tool/commands level_tool/checks level_tool/solver level_tool/notation
                         level_tool/core $tool_base"
  [app]='app app/play level_tool/commands command_line os platform platform/sdl platform/headless
         platform/web board display game'
  [app/play]='app/play command_line os'
)

# The part of a path below src/ into $REPLY: the deepest folder of the table
# above that holds it, or "?".
part_of() {
  local dir=${1%/*}
  [[ $dir == "$1" ]] && dir=.
  while [[ $dir != . ]]; do
    [[ -n ${may[$dir]:-} ]] && { REPLY=$dir; return; }
    [[ $dir == */* ]] && dir=${dir%/*} || dir=.
  done
  REPLY="?"
}

while IFS= read -r file; do
  part_of "$file"
  [[ $REPLY == "?" ]] &&
    report "a file outside every known part (add the part to tools/check_layering.sh and HACKING.md)" "$file"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

while IFS=: read -r file line included; do
  part_of "$file"
  part=$REPLY
  [[ $part == "?" ]] && continue
  part_of "$included"
  allowed=" ${may[$part]//$'\n'/ } "
  # A part's row names parts, or single headers of a part otherwise closed.
  [[ $allowed == *" $REPLY "* || $allowed == *" $included "* ]] && continue
  report "$part includes ${REPLY/#\?/an unknown part}" "$file:$line: $included"
done < <(grep -rnE '^\s*#\s*include\s*"' --include='*.h' --include='*.cpp' . |
         sed -E 's|^\./||; s/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/' | sort -t: -k1,1 -k2,2n)

hits=$(grep -rnHE '#include\s*[<"]SDL' --include='*.h' --include='*.cpp' . | grep -v '^./platform/sdl/')
[[ -z $hits ]] || report "SDL is included outside src/platform/sdl" "$hits"

hits=$(grep -rnHE '#include\s*[<"]emscripten' --include='*.h' --include='*.cpp' . | grep -v '^./platform/web/')
[[ -z $hits ]] || report "emscripten is included outside src/platform/web" "$hits"

# The os layer is the C and C++ libraries and POSIX, nothing else.
if [[ -d os ]]; then
  hits=$(grep -rnE '#include\s*<(SDL|emscripten|png|gif_lib|X11|gtest|gmock|benchmark)' os)
  [[ -z $hits ]] || report "os includes a foreign library" "$hits"
fi

# Every program reaches the operating system through the os layer: its
# headers (<unistd.h>, <fcntl.h>, <sys/stat.h>, ...) nowhere else; the
# pushwright command's library includes no C header at all.
hits=$(grep -rnHE '#include\s*<(unistd|fcntl|dirent|pwd|grp|poll|termios|spawn|sys/[a-z_]+)\.h>' \
         --include='*.h' --include='*.cpp' . | grep -v '^./os/')
[[ -z $hits ]] || report "a system header outside os/ (the system is reached through os/)" "$hits"
hits=$(grep -rnHE '#include\s*<[^>]*\.h>' app/play)
[[ -z $hits ]] || report "app/play includes a C header (the system is reached through os/)" "$hits"

# Nor through the C++ library's own doors to it: the calls of
# std::filesystem that ask the system (a path's spelling is no system
# call), file streams and stdio's files.
fs_calls='exists|is_directory|is_regular_file|is_symlink|is_empty|create_director(y|ies)|create_symlink|remove|remove_all|rename|status|symlink_status|file_size|(recursive_)?directory_iterator|canonical|weakly_canonical|absolute|current_path|copy|copy_file|last_write_time|permissions|space|temp_directory_path|equivalent|read_symlink|resize_file'
hits=$(grep -rnHE "\b(std::filesystem|fs)::($fs_calls)\b|std::[io]?fstream|\bfopen\b" \
         --include='*.h' --include='*.cpp' . | grep -v '^./os/')
[[ -z $hits ]] || report "the file system reached outside os/ (the system is reached through os/)" "$hits"

# board/ is data and formats only: nothing it includes, directly or through
# other headers, prints, prompts, waits for keys or draws.
interactive='^platform/((platform|screen|backend|keys|framebuffer|font|palette)\.h|(sdl|headless|web)/)'
declare -A seen=()
queue=(board/*.h board/*.cpp)
while [[ ${#queue[@]} -gt 0 ]]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r included; do
    if [[ $included =~ $interactive ]]; then
      report "board reaches an interactive platform part" "$file: $included"
    elif [[ -f $included && -z ${seen[$included]:-} ]]; then
      seen[$included]=1
      queue+=("$included")
    fi
  done < <(sed -nE 's/^#include\s*"([^"]+)".*/\1/p' "$file")
done

hits=$(grep -rnHE '#include\s*"level_tool/' app/game_main.cpp app/play_main.cpp app/replay_main.cpp app/web_main.cpp)
[[ -z $hits ]] || report "the game includes the level tool" "$hits"

# The pushwright command only prepares a directory and starts the game
# program: it links none of the game.
hits=$(grep -rnHE '#include\s*"(platform|board|display|game|level_tool)/' app/play_main.cpp)
[[ -z $hits ]] || report "the pushwright command includes the game" "$hits"

hits=$(find level_tool -maxdepth 1 -type f)
[[ -z $hits ]] || report "level_tool files belong in its parts' folders" "$hits"

[[ $status -eq 0 ]] && echo "layering: ok"
exit $status
