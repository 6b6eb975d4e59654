#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/movement.h"

namespace pw {

struct SolveLimits {
  double maxSeconds = 60;
  size_t maxBytes = size_t{2} << 30;  // memory for the states seen
};

enum class SolveOutcome {
  kSolved,
  kUnsolvable,   // every position reachable from the start has been searched
  kTimeLimit,    // the search ran out of time
  kMemoryLimit,  // the search ran out of memory
  kUnsupported,  // a start position that is not a whole square
};

// One push: the block's square before it moves, and the arrow key.
struct BlockPush {
  Position block;
  Direction direction;
  bool operator==(const BlockPush&) const = default;
};

struct SolveResult {
  SolveOutcome outcome = SolveOutcome::kUnsolvable;
  std::vector<BlockPush> pushes;  // kSolved: a solution with the fewest pushes
  size_t states = 0;              // distinct positions stored
  double seconds = 0;
  std::string reason;  // what made the level unsolvable or unsupported
};

// Breadth-first search over pushes under the game's exact movement rules.
// A position is the set of squares of the counting blocks (exactly 2), the
// set of squares of all other pushable values, and the cursor's region (the
// squares it walks to without pushing) named by its smallest square. Blocks
// pushed where they can never reach a target are pruned when too few would
// be left for the targets.
SolveResult SolveLevel(const LevelData& level, const SolveLimits& limits = {});

}  // namespace pw
