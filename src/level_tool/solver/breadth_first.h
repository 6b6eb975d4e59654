#pragma once

#include "board/level_data.h"
#include "level_tool/solver/solver.h"

namespace pw {

// Breadth-first search over pushes under the game's exact movement rules:
// the plain search that the faster ones are checked against. A position is
// the set of squares of the counting blocks (exactly 2), the set of squares
// of all other pushable values, and the cursor's region (the squares it
// walks to without pushing) named by its smallest square. Blocks pushed
// where they can never reach a target are pruned when too few would be
// left for the targets, and 2 x 2 squares of objects and walls that hold a
// block off its target. Its first solution has the fewest pushes.
SolveResult SolveBreadthFirst(const LevelData& level, const SolveLimits& limits = {});

}  // namespace pw
