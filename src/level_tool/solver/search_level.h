#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/level_analysis.h"
#include "level_tool/core/walk_map.h"
#include "level_tool/solver/push_distances.h"

namespace pw {

// What a square holds during a search.
enum Content : uint8_t { kOpen, kCounting, kOther, kBare, kSolid };
inline bool IsObject(uint8_t c) {
  return c == kCounting || c == kOther;
}
inline bool IsWalkable(uint8_t c) {
  return c == kOpen || c == kBare;
}
using Grid = std::array<uint8_t, kCellCount>;

// The tunnel bits: the axis of the arrows right and left, and of down and up.
inline constexpr uint8_t kAcross = 1;
inline constexpr uint8_t kUpright = 2;
inline uint8_t AxisOf(Direction d) {
  return d == Direction::kRight || d == Direction::kLeft ? kAcross : kUpright;
}

// The objects of `level` that count (exactly 2), or all the others.
int CountObjects(const LevelAnalysis& analysis, const LevelData& level, bool counting);
// The squares without their objects (kOpen, kBare or kSolid), and the rows
// of the squares among them that the cursor walks on.
void LayBaseSquares(const LevelAnalysis& analysis, Grid& base, WalkMap::Rows& walk);
// The start's objects into `squares`: the `counting` blocks first, then the
// others, each kind in ascending order of its squares.
void PlaceStartObjects(const LevelAnalysis& analysis, const LevelData& level, int counting,
                       uint16_t* squares);

// What the best-first search knows of a level before it starts: the same
// in every position.
struct SearchLevel {
  explicit SearchLevel(const LevelData& level);

  LevelAnalysis analysis;
  LoneBlockWorld world;
  PushDistances distances;
  Grid base{};  // the squares without their objects: kOpen, kBare or kSolid
  WalkMap::Rows baseWalk{};
  int counting = 0;  // the objects that count (exactly 2), first in a row
  int objects = 0;   // all objects; a row holds them, then the cursor word
  int targets = 0;
  std::vector<uint16_t> initial;  // the start's objects, each kind ascending
  // The axes along which a square is a tunnel square: a square inside the
  // ring, no target, walled on both sides across the axis, that parts the
  // level in two along it (nothing can pass from one side to the other
  // except through it).
  std::array<uint8_t, kCellCount> tunnel{};
  // Each target square's place in the packing order (packing_order.h), -1
  // for other squares.
  std::array<int16_t, kCellCount> packingRank{};

  int Surplus() const { return counting - targets; }
  bool EveryBlockNeeded() const { return counting == targets; }
};

}  // namespace pw
