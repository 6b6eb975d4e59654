#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "level_tool/solver/frozen_blocks.h"
#include "level_tool/solver/push_distances.h"
#include "level_tool/solver/search_level.h"

namespace pw {

// The targets held for good: counting blocks on targets that can never
// move again (FrozenBlocks), as a set of target indices, bit i for target
// i. Such a block keeps its target to the end, and no block and no cursor
// ever passes its square, so for the other blocks it is a wall: their
// fewest pushes onto the other targets, with it as a wall, are at least
// the lone block's (a wall only takes ways away), and still a lower bound
// on the pushes any solution makes with them. A target held this way
// needs no other block, and the block holding it serves no other target.
class FrozenWalls {
 public:
  using Set = uint64_t;
  // Levels with more targets than a set holds go without.
  static constexpr int kMostTargets = 64;

  explicit FrozenWalls(const SearchLevel& level);

  bool Usable() const { return usable_; }
  // The target index of `cell`, -1 off the targets.
  int TargetAt(int cell) const { return targetAt_[cell]; }
  // The targets held for good in the position `grid` shows, whose counting
  // blocks are the first level.counting squares of `row`.
  Set Held(const Grid& grid, const uint16_t* row);
  // `held` with the targets the frozen group found last by `frozen` (its
  // counting blocks on targets) added.
  Set WithGroup(Set held, const Grid& grid, const FrozenBlocks& frozen) const;

  // The push distances with the blocks on the targets of `held` as walls;
  // the level's own for the empty set, and also once the tables kept
  // would pass `maxBytes` (fewer walls keep it a lower bound).
  const PushDistances& Distances(Set held, size_t maxBytes);
  size_t Bytes() const { return bytes_; }
  size_t Tables() const { return tables_.size(); }

 private:
  const SearchLevel& level_;
  bool usable_;
  std::array<int8_t, kCellCount> targetAt_{};
  FrozenBlocks frozen_;
  std::unordered_map<Set, std::unique_ptr<PushDistances>> tables_;
  size_t bytes_ = 0;
};

}  // namespace pw
