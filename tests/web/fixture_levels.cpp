// web_fixture_levels DIR [--throwaway]: writes the levels the page's
// end-to-end test adds with the game's own writer. "solveme" is always
// written: a level one push from solved. With --throwaway it also writes
// stand-ins for the shipped levels (level1..level5 and empty), for a tree
// that has no levels/*.brd yet.

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/scripted_game.h"

namespace {

using pw::test::LevelPicture;

const LevelPicture kSolveMe{{
    "",
    "",
    " #####",
    " #@$.#",
    " #####",
}};

const LevelPicture kStandIns[] = {
    {{"", "", "   #######", "   #@ $ .#", "   # $$ .#", "   #  x .#", "   #######"}},
    {{"", " ####", " #@ #####", " # $$   #", " #  . . #", " ########"}},
    {{"", "", "", "     .  $  @", "     #######"}},
    {{"#", " #", "  #", "   #  $.", "    #   @"}},
    {{"", "", "        +", "        $", "       x x"}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--throwaway") != 0) || argc > 3) {
    std::cerr << "usage: web_fixture_levels DIR [--throwaway]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  pw::test::WriteLevel(dir, "solveme", kSolveMe);
  if (argc == 3) {
    int number = 0;
    for (const LevelPicture& picture : kStandIns)
      pw::test::WriteLevel(dir, "level" + std::to_string(++number), picture);
    pw::test::WriteLevel(dir, "empty", LevelPicture{});
  }
  return 0;
}
