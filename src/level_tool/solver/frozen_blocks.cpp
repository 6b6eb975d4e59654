#include "level_tool/solver/frozen_blocks.h"

#include <algorithm>

namespace pw {

bool FrozenBlocks::Frozen(const Grid& grid, int cell) {
  grid_ = &grid;
  group_.clear();
  budget_ = kBudget;
  return FrozenObject(cell);
}

bool FrozenBlocks::Deadlocked(const Grid& grid, int cell) {
  if (!Frozen(grid, cell)) return false;
  int offTarget = 0;
  for (const int member : group_) {
    const bool onTarget = level_.analysis.target[member];
    if ((*grid_)[member] == kOther && onTarget) return true;
    if ((*grid_)[member] == kCounting && !onTarget) ++offTarget;
  }
  return offTarget > level_.Surplus();
}

// A square that nothing will ever leave or enter: a solid square, an
// object taken as fixed for now, or an object that is frozen itself.
bool FrozenBlocks::Solid(int cell) {
  const uint8_t c = (*grid_)[cell];
  if (c == kSolid || assumed_[cell]) return true;
  return IsObject(c) && FrozenObject(cell);
}

// Whether a square could ever take an object pushed onto it. A counting
// block pushed where no target can be reached from is as good as frozen
// when every counting block is needed.
bool FrozenBlocks::Receives(int cell, bool counting) {
  if ((*grid_)[cell] == kBare) return false;
  if (counting && level_.EveryBlockNeeded() && !level_.distances.Live(cell)) return false;
  return !Solid(cell);
}

// An object moves along an axis when it can be pushed either way: the
// square ahead takes it and the cursor can stand on the square behind.
bool FrozenBlocks::AxisBlocked(int cell, int step) {
  const bool counting = (*grid_)[cell] == kCounting;
  const int ahead = cell + step;
  const int behind = cell - step;
  if (Receives(ahead, counting) && !Solid(behind)) return false;
  return !(Receives(behind, counting) && !Solid(ahead));
}

// The objects found frozen while this one was assumed fixed count only
// when it is frozen too; otherwise they are dropped from the group. Taking
// an object for movable is always safe, so a crowd that would take too
// long to untangle is taken for movable.
bool FrozenBlocks::FrozenObject(int cell) {
  const size_t mark = group_.size();
  bool frozen = !InsideRing(cell);
  if (!frozen && budget_ > 0) {
    --budget_;
    assumed_[cell] = true;
    frozen = AxisBlocked(cell, CellStep(Direction::kRight)) && AxisBlocked(cell, CellStep(Direction::kDown));
    assumed_[cell] = false;
  }
  if (frozen) {
    // An object may be looked at twice on the way (once for each axis of
    // a neighbour); the group holds it once.
    if (std::find(group_.begin(), group_.end(), cell) == group_.end()) group_.push_back(cell);
  } else {
    group_.resize(mark);
  }
  return frozen;
}

}  // namespace pw
