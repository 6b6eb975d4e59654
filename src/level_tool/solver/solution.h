#pragma once

#include <string>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/movement.h"
#include "level_tool/solver/solver.h"

namespace pw {

// One arrow key of a solution and whether it pushes.
struct Arrow {
  Direction direction;
  bool push;
};

// The arrow keys that carry out `pushes` from the level's start: before each
// push the shortest walk to the square behind the block. Raises
// std::logic_error when the pushes cannot be played.
std::vector<Arrow> ArrowsForPushes(const LevelData& level, const std::vector<BlockPush>& pushes);

// The solution letters: r l d u for steps, R L D U for pushes.
std::string ArrowText(const std::vector<Arrow>& arrows);

// Plays arrow keys from the level's start with the game's rules; returns
// whether every target then holds a counting block (exactly 2).
bool PlaysToSolved(const LevelData& level, const std::vector<Direction>& keys);

// A replay script (pushwright-replay) that plays the arrows from start-up
// and presses space. The game starts on "level1"; any other level is loaded
// with "l" and its name, and "empty", which opens in build mode, is
// followed by the mode key.
std::string SolutionScript(const std::string& levelName, const std::vector<Arrow>& arrows, size_t pushes);

}  // namespace pw
