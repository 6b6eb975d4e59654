#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/layout.h"
#include "support/scripted_game.h"

namespace pw::test {

// A game in a directory of fixture levels.
class GameTest : public testing::Test {
 protected:
  void Level(const std::string& name, std::vector<std::string> rows) {
    WriteLevel(dir_.path(), name, {rows});
  }
  // The walled empty level, start (10, 10).
  void EmptyLevel() { Level("empty", {}); }

  // Runs the game on a script until the script runs out or the game ends.
  ScriptedGame& Play(const std::string& script, const std::function<void(Game&)>& setup = {}) {
    game_ = std::make_unique<ScriptedGame>(script, dir_.path());
    status_ = game_->Run(setup);
    return *game_;
  }
  // Start-up only, so that a test can dispatch keys itself.
  Game& Started() {
    game_ = std::make_unique<ScriptedGame>("", dir_.path());
    StartUp(game_->game());
    return game_->game();
  }

  Game& game() { return game_->game(); }
  const Framebuffer& screen() { return game_->screen(); }
  const Framebuffer& snap(size_t i) { return game_->snaps().at(i); }
  std::string Row(int row) { return RowText(screen(), row); }
  std::string Row(const Framebuffer& picture, int row) { return RowText(picture, row); }
  // The palette index at the centre of a square.
  int Centre(int x, int y) { return screen().Get(20 * x + 10, 20 * y + 10); }
  int Centre(const Framebuffer& picture, int x, int y) { return picture.Get(20 * x + 10, 20 * y + 10); }
  std::pair<float, float> Cursor() { return {game().play.cursorX, game().play.cursorY}; }

  TempDir dir_;
  std::unique_ptr<ScriptedGame> game_;
  std::optional<int> status_;
};

// The number of pixels in which two pictures differ.
inline int Differences(const Framebuffer& a, const Framebuffer& b) {
  int count = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) count += a.Get(x, y) != b.Get(x, y);
  }
  return count;
}

}  // namespace pw::test
