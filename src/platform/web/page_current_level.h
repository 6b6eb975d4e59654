#pragma once

#include <functional>
#include <string>

#include "platform/web/web_backend.h"

namespace pw {

// The level in play as the page's level tool takes it (page/check.js): its
// file (LevelInPlay), the squares of that file that stand on a target it
// cannot hold, the name of the level it came from, and whether the game is
// in build mode.
struct CurrentLevel {
  std::string file;
  std::string covered;  // as --covered-targets takes them: "X,Y:X,Y", empty for none
  std::string name;     // as the game knows it, in code page 437 bytes
  bool buildMode = false;
  // Whether the board in play is that file as a load gives it, so that a
  // solution of the file plays on it (PlaysAsSaved).
  bool playsAsSaved = true;
};

// Hands the page the level in play when it asks, on the game's call stack
// between two waits, so that the board is never read in the middle of a
// key's work. The program supplies `current`; the platform knows no game.
class PageCurrentLevel : public PageWork {
 public:
  explicit PageCurrentLevel(std::function<CurrentLevel()> current);

  void Run() override;

 private:
  std::function<CurrentLevel()> current_;
};

}  // namespace pw
