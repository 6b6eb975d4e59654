#pragma once

#include <cstddef>
#include <vector>

#include "board/level_data.h"
#include "level_tool/solver/solver.h"

namespace pw {

// The measures designers compare levels by.
struct LevelStats {
  size_t blocks = 0;  // counting blocks (exactly 2)
  size_t targets = 0;
  size_t floor = 0;    // squares the cursor may ever stand on
  size_t dead = 0;     // of them, squares that receive a block from which no target is reached
  size_t tunnels = 0;  // of them, squares walled on both sides across an axis: one-wide passages
  // Of a solution: the pushes; its box lines (runs of pushes of one block
  // straight on); its box changes (runs of pushes of one block, so the
  // first push counts as one).
  size_t pushes = 0;
  size_t boxLines = 0;
  size_t boxChanges = 0;
};

// The board's measures, for a level whose start is a whole square.
LevelStats MeasureLevel(const LevelData& level);

// The solution's measures added to `stats`.
void MeasureSolution(const std::vector<BlockPush>& pushes, LevelStats& stats);

}  // namespace pw
