#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "level_tool/solver/frozen_blocks.h"
#include "level_tool/solver/frozen_walls.h"
#include "level_tool/solver/search_level.h"

namespace pw {

// Blocks frozen on targets. A counting block that can never move again
// keeps its target to the end, and is a wall for the blocks and the cursor
// from then on, so the other targets must be reached round it. The push
// distances know only the level's own walls; with the frozen blocks as
// walls a block may reach none of the targets left, or the blocks that
// still reach them may be too few to give each its own (a bipartite
// matching of blocks to targets, which the plain assignment cannot see).
// Either spoils the level.
class FrozenTargets {
 public:
  explicit FrozenTargets(const SearchLevel& level) : level_(level), frozen_(level), walls_(level) {}

  // Whether the counting block just pushed from `from` onto the target
  // `cell` is frozen there, and the blocks frozen on targets in `grid`
  // leave the other counting blocks unable to cover the other targets.
  // `blocks`: the squares of the counting blocks before the push.
  bool Deadlocked(const Grid& grid, int cell, const uint16_t* blocks, int from);

  // The memory of the kept distance tables.
  size_t Bytes() const { return walls_.Bytes(); }

  // The most sets of frozen targets whose distance tables are kept; a set
  // beyond them is not looked at (which loses nothing but the pruning).
  static constexpr size_t kKeptSets = 512;

 private:
  bool Matches(const PushDistances& reach, FrozenWalls::Set held, const std::vector<int>& blocks);
  bool Augment(const PushDistances& reach, const std::vector<int>& blocks, int target);

  const SearchLevel& level_;
  FrozenBlocks frozen_;
  FrozenWalls walls_;  // the push distances with the frozen targets as walls
  std::vector<int> blocks_;
  std::vector<int> blockOf_;  // for each block, the target it has (-1 none)
  std::vector<bool> tried_;
};

}  // namespace pw
