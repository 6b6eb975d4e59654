#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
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

// A search grid as the move rule reads it (movement.h): objects and solid
// squares are greater than 0, only objects are not Wall (a solid square
// inside the ring is Wall), and only open floor is exactly Empty.
struct GridSquares {
  const Grid& grid;
  bool Stops(Position p) const { return !IsWalkable(grid[CellIndex(p)]); }
  bool Movable(Position p) const { return IsObject(grid[CellIndex(p)]); }
  bool Receives(Position p) const { return grid[CellIndex(p)] == kOpen; }
};

// Whether the cursor, standing against `block` on its far side from `d`,
// pushes it one square on.
inline bool CanPush(const Grid& grid, int block, Direction d) {
  return PushAllowed(GridSquares{grid}, CellPosition(block), d);
}

// The square whose object one arrow key pushes from the exact cursor
// square `cursor`, if it pushes one; margin squares are solid, so the
// region's walking needs no clamp, but these first steps do.
inline std::optional<int> ExactPush(const Grid& grid, int cursor, Direction d) {
  const ArrowStep step = PlayArrow(GridSquares{grid}, CellPosition(cursor), d);
  if (!step.pushed) return std::nullopt;
  return CellIndex(step.cursor);
}

// Every push the cursor can make from its region `region`: square by
// square from the top left, the four arrows in turn, the block on `skip`
// (or none, with -1) left out. `push(block, d)` returns true to stop the
// walk; AnyRegionPush returns whether it did. Both searches expand a
// region this way.
template <class Push>
bool AnyRegionPush(const Grid& grid, const WalkMap::Rows& region, int skip, Push&& push) {
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = region[y]; bits != 0; bits &= bits - 1) {
      const int here = y * kBoardSize + std::countr_zero(bits);
      for (const Direction d : kDirections) {
        const int block = here + CellStep(d);
        if (block != skip && CanPush(grid, block, d) && push(block, d)) return true;
      }
    }
  }
  return false;
}

// A cursor word with this bit names the exact square the cursor stands on
// before its first push, when that square is greater than 0; otherwise the
// word is the name of the cursor's region (WalkMap::RegionName).
inline constexpr uint16_t kExactCursor = 0x8000;

// The directions in the order to try after a push in `d`: on, aside,
// back. Trying the block pushed last this way first (or last, where the
// search takes the position put in last) keeps a solution with one block,
// which saves walking.
inline std::array<Direction, 4> PreferredAfter(Direction d) {
  switch (d) {
    case Direction::kRight: return {d, Direction::kDown, Direction::kUp, Direction::kLeft};
    case Direction::kLeft: return {d, Direction::kDown, Direction::kUp, Direction::kRight};
    case Direction::kDown: return {d, Direction::kRight, Direction::kLeft, Direction::kUp};
    case Direction::kUp: break;
  }
  return {d, Direction::kRight, Direction::kLeft, Direction::kDown};
}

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
  // Lays the position `row` out on the squares: `grid` and `walk` as the
  // base with the objects on them, `slotAt` each object's place in the row.
  void Lay(const uint16_t* row, Grid& grid, WalkMap& walk, std::array<uint16_t, kCellCount>& slotAt) const;
  // Whether the counting blocks of `row` cover every target.
  bool Solved(const uint16_t* row) const;
  // Sets `row`'s object in place `slot` on the square `to` and moves it to
  // keep its kind (the counting blocks, or the others) in ascending order;
  // returns its new place.
  int Move(uint16_t* row, int slot, int to) const;
  bool EveryBlockNeeded() const { return counting == targets; }
};

}  // namespace pw
