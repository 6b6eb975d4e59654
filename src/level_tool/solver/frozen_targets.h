#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "level_tool/core/walk_map.h"
#include "level_tool/solver/frozen_blocks.h"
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
  explicit FrozenTargets(const SearchLevel& level) : level_(level), frozen_(level) {}

  // Whether the counting block just pushed from `from` onto the target
  // `cell` is frozen there, and the blocks frozen on targets in `grid`
  // leave the other counting blocks unable to cover the other targets.
  // `blocks`: the squares of the counting blocks before the push.
  bool Deadlocked(const Grid& grid, int cell, const uint16_t* blocks, int from);

  // The memory of the kept reach tables.
  size_t Bytes() const { return bytes_; }

  // The most sets of frozen targets whose reach tables are kept; a set
  // beyond them is not looked at (which loses nothing but the pruning).
  static constexpr size_t kKeptSets = 512;

 private:
  // For each target not frozen over, the squares from which a lone block
  // reaches it with the frozen squares as walls.
  struct Reach {
    std::vector<int> targets;
    std::vector<WalkMap::Rows> from;
  };
  const Reach* ReachWith(const WalkMap::Rows& walls);
  bool Matches(const Reach& reach, const std::vector<int>& blocks);
  bool Augment(const Reach& reach, const std::vector<int>& blocks, size_t target);

  const SearchLevel& level_;
  FrozenBlocks frozen_;
  std::map<WalkMap::Rows, Reach> kept_;
  size_t bytes_ = 0;
  std::vector<int> blocks_;
  std::vector<int> blockOf_;  // for each block, the target it has (-1 none)
  std::vector<bool> tried_;
};

}  // namespace pw
