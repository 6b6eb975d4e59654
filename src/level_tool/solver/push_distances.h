#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "level_tool/core/level_analysis.h"

namespace pw {

// Where a lone block and the cursor can ever be: the level with every
// object that can move taken away (the objects that never move stay).
struct LoneBlockWorld {
  std::array<bool, kCellCount> holds{};   // a block can stand here
  std::array<bool, kCellCount> stands{};  // the cursor can stand here once it has pushed
};

LoneBlockWorld LoneBlockWorldOf(const LevelAnalysis& analysis);

// For every target and square, the fewest pushes that take a lone block
// from the square onto the target, the cursor starting on whichever side of
// the block suits best and walking round the block as the walls allow.
// Other blocks only ever get in the way, so this is a lower bound on the
// pushes any position needs for that block and target.
class PushDistances {
 public:
  static constexpr uint16_t kUnreachable = UINT16_MAX;

  PushDistances(const LoneBlockWorld& world, const std::vector<int>& targets);

  // target: an index into the targets given.
  uint16_t To(int target, int cell) const { return table_[static_cast<size_t>(target) * kCellCount + cell]; }
  // Whether a block on `cell` can reach some target.
  bool Live(int cell) const { return live_[cell]; }
  int targets() const { return targets_; }

 private:
  // sideGroup_[cell][i]: which part of the cursor's squares, with a block
  // on `cell`, the neighbour in direction i belongs to; kNoGroup when the
  // cursor cannot stand there.
  static constexpr uint8_t kNoGroup = 0xFF;
  void GroupSides(const LoneBlockWorld& world);
  void FromTarget(const LoneBlockWorld& world, int index, int target);

  int targets_;
  std::vector<std::array<uint8_t, 4>> sideGroup_;
  std::vector<uint16_t> table_;
  std::array<bool, kCellCount> live_{};
};

}  // namespace pw
