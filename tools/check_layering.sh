#!/usr/bin/env bash
# Fails when an include crosses the game's layering: SDL only in the window
# backend, emscripten only in the web backend; the platform core includes
# nothing of the game; board includes neither display nor game, nor (even
# through other headers) the platform's interactive parts; display does not
# include game; nothing of the game includes the level tool; the pushwright
# command includes nothing of the game; inside the level tool,
# core <- notation, solver <- checks <- commands.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src" || exit 1
status=0
report() { echo "layering: $1"; echo "$2"; status=1; }

hits=$(grep -rnE '#include\s*[<"]SDL' --include='*.h' --include='*.cpp' . | grep -v '^./platform/sdl/')
[[ -z $hits ]] || report "SDL is included outside src/platform/sdl" "$hits"

hits=$(grep -rnE '#include\s*[<"]emscripten' --include='*.h' --include='*.cpp' . | grep -v '^./platform/web/')
[[ -z $hits ]] || report "emscripten is included outside src/platform/web" "$hits"

hits=$(grep -rnE '#include\s*"(board|display|game)/' platform)
[[ -z $hits ]] || report "the platform includes the game" "$hits"

hits=$(grep -rnE '#include\s*"(display|game)/' board)
[[ -z $hits ]] || report "board includes display or game" "$hits"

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

hits=$(grep -rnE '#include\s*"game/' display)
[[ -z $hits ]] || report "display includes game" "$hits"

hits=$(grep -rnE '#include\s*"level_tool/' platform board display game app/game_main.cpp app/play_main.cpp app/play app/replay_main.cpp)
[[ -z $hits ]] || report "the game includes the level tool" "$hits"

# The pushwright command only prepares a directory and starts the game
# program: it links none of the game.
hits=$(grep -rnE '#include\s*"(platform|board|display|game|level_tool)/' app/play app/play_main.cpp)
[[ -z $hits ]] || report "the pushwright command includes the game" "$hits"

# Inside the level tool: each part includes only the parts beneath it.
tool_rule() {  # part, the parts it must not include
  local part=$1 banned=$2
  hits=$(grep -rnE "#include\s*\"level_tool/($banned)/" "level_tool/$part")
  [[ -z $hits ]] || report "level_tool/$part includes level_tool/{${banned//|/,}}" "$hits"
}
tool_rule core 'notation|solver|checks|commands'
tool_rule notation 'solver|checks|commands'
tool_rule solver 'notation|checks|commands'
tool_rule checks 'notation|commands'
hits=$(find level_tool -maxdepth 1 -type f)
[[ -z $hits ]] || report "level_tool files belong in its parts' folders" "$hits"

[[ $status -eq 0 ]] && echo "layering: ok"
exit $status
