// Writes stand-in level files (level1..level5 and empty) with the game's
// own writer, for tests that need shipped levels before levels/ has any.
// Usage: write_test_levels DIR

#include <iostream>
#include <string>

#include "support/scripted_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_test_levels DIR\n";
    return 2;
  }
  using pw::test::LevelPicture;
  for (int n = 1; n <= 5; ++n) {
    // Level n: n blocks in a row, each with its target below it.
    std::string blocks = "#  ";
    std::string targets = "#  ";
    for (int i = 0; i < n; ++i) blocks += "$ ", targets += ". ";
    pw::test::WriteLevel(argv[1], "level" + std::to_string(n), LevelPicture{{"", blocks, targets, "#  @"}});
  }
  pw::test::WriteLevel(argv[1], "empty", LevelPicture{});
  return 0;
}
