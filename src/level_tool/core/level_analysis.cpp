#include "level_tool/core/level_analysis.h"

#include <cmath>
#include <deque>

namespace pw {
namespace {

SquareRole RoleOf(float value, int cell) {
  if (!InField(cell)) return SquareRole::kFixed;
  if (value > 0) return value != kWall && InsideRing(cell) ? SquareRole::kObject : SquareRole::kFixed;
  return value == kEmpty ? SquareRole::kFloor : SquareRole::kBareFloor;
}

// Reverse search from the targets: a block at s reaches the live square
// s + d when s is inside the ring, can hold a block, and the cursor can
// stand behind it at s - d.
void MarkLive(LevelAnalysis& a) {
  const auto cursorCanStand = [&](int cell) {
    return InField(cell) && (a.role[cell] != SquareRole::kFixed || a.startOnSolid[cell]);
  };
  std::deque<int> work(a.targets.begin(), a.targets.end());
  for (const int t : a.targets) a.live[t] = true;
  while (!work.empty()) {
    const int to = work.front();
    work.pop_front();
    for (const Direction d : kDirections) {
      const int from = to - CellStep(d);
      const bool holdsBlock = a.role[from] == SquareRole::kFloor || a.role[from] == SquareRole::kObject;
      if (a.live[from] || !InsideRing(from) || !holdsBlock || !cursorCanStand(from - CellStep(d))) continue;
      a.live[from] = true;
      work.push_back(from);
    }
  }
}

// An object is frozen when in every direction the square ahead can never
// receive it or the square behind can never hold the cursor, counting
// objects already known to be frozen. Repeated until nothing changes.
void MarkFrozen(LevelAnalysis& a) {
  for (int cell = 0; cell < kCellCount; ++cell) a.frozen[cell] = a.role[cell] == SquareRole::kFixed;
  // Objects filling a 2 x 2 square with fixed squares hold each other: each
  // could only be pushed from a square of the group. That fails only when
  // the cursor starts on one of them.
  for (int corner = 0; corner + kBoardSize + 1 < kCellCount; ++corner) {
    const int square[4] = {corner, corner + 1, corner + kBoardSize, corner + kBoardSize + 1};
    bool held = true;
    for (const int cell : square) {
      held = held && (a.role[cell] == SquareRole::kObject || a.role[cell] == SquareRole::kFixed) &&
             !a.startOnSolid[cell];
    }
    if (held) {
      for (const int cell : square) a.frozen[cell] = true;
    }
  }
  const auto cursorCanStand = [&](int cell) {
    return InField(cell) && (!a.frozen[cell] || a.startOnSolid[cell]);
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (a.role[cell] != SquareRole::kObject || a.frozen[cell]) continue;
      bool canMove = false;
      for (const Direction d : kDirections) {
        const int ahead = cell + CellStep(d);
        const bool receives = !a.frozen[ahead] && a.role[ahead] != SquareRole::kBareFloor;
        canMove = canMove || (receives && cursorCanStand(cell - CellStep(d)));
      }
      if (!canMove) a.frozen[cell] = changed = true;
    }
  }
}

void MarkReachable(LevelAnalysis& a) {
  std::deque<int> work;
  for (const Position p : a.startWalk) {
    a.reachable[CellIndex(p)] = true;
    work.push_back(CellIndex(p));
  }
  while (!work.empty()) {
    const int here = work.front();
    work.pop_front();
    for (const Direction d : kDirections) {
      const int there = here + CellStep(d);
      if (!InField(there) || a.frozen[there] || a.reachable[there]) continue;
      a.reachable[there] = true;
      work.push_back(there);
    }
  }
}

}  // namespace

bool HasWholeStart(const LevelData& level) {
  const auto whole = [](float v) { return std::floor(v) == v && v >= 1 && v <= kFieldSize; };
  return whole(level.startX) && whole(level.startY);
}

LevelAnalysis AnalyseLevel(const LevelData& level) {
  LevelAnalysis a;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    a.role[cell] = RoleOf(level.field.At(p.x, p.y), cell);
  }
  for (const TargetList::Entry& t : level.targets) {
    const int cell = CellIndex(static_cast<int>(t.x), static_cast<int>(t.y));
    // A counting block that never moves (on the outer ring: pushed home
    // there in play) covers its target in every position: nothing is left
    // to fill there, and no block can reach it to count for it.
    const Position p = CellPosition(cell);
    if (a.role[cell] == SquareRole::kFixed && level.field.At(p.x, p.y) == kBlock) continue;
    a.target[cell] = true;
    a.targets.push_back(cell);
  }
  const Position start{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  a.startWalk = WalkableFrom(level.field, start);
  for (const Position p : a.startWalk) {
    if (!Walkable(level.field.At(p.x, p.y))) a.startOnSolid[CellIndex(p)] = true;
  }
  MarkLive(a);
  MarkFrozen(a);
  MarkReachable(a);
  return a;
}

}  // namespace pw
