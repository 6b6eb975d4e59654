#include "level_tool/solver/push_distances.h"

#include <algorithm>
#include <deque>

#include "level_tool/core/walk_map.h"

namespace pw {

LoneBlockWorld LoneBlockWorldOf(const LevelAnalysis& a) {
  LoneBlockWorld world;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const bool movingObject = a.role[cell] == SquareRole::kObject && !a.frozen[cell];
    world.holds[cell] = a.role[cell] == SquareRole::kFloor || movingObject;
    world.stands[cell] = InField(cell) && (world.holds[cell] || a.role[cell] == SquareRole::kBareFloor);
  }
  return world;
}

PushDistances::PushDistances(const LoneBlockWorld& world, const std::vector<int>& targets)
    : targets_(static_cast<int>(targets.size())),
      sideGroup_(kCellCount),
      table_(targets.size() * kCellCount, kUnreachable) {
  GroupSides(world);
  for (int i = 0; i < targets_; ++i) FromTarget(world, i, targets[i]);
  for (int cell = 0; cell < kCellCount; ++cell) {
    for (int i = 0; i < targets_; ++i) live_[cell] = live_[cell] || To(i, cell) != kUnreachable;
  }
}

// With a block on a square inside the ring, the cursor's squares fall
// into parts; two sides of the block in one part are joined round it.
void PushDistances::GroupSides(const LoneBlockWorld& world) {
  WalkMap::Rows rows{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (world.stands[cell]) rows[p.y] |= 1u << p.x;
  }
  WalkMap walk;
  walk.Assign(rows);
  for (int cell = 0; cell < kCellCount; ++cell) {
    sideGroup_[cell].fill(kNoGroup);
    if (!world.holds[cell] || !InsideRing(cell)) continue;
    walk.Set(cell, false);
    for (int i = 0; i < 4; ++i) {
      const int side = cell + CellStep(kDirections[i]);
      if (sideGroup_[cell][i] != kNoGroup || !walk.Walks(side)) continue;
      const WalkMap::Rows region = walk.Region(side);
      for (int j = i; j < 4; ++j) {
        if (WalkMap::Has(region, cell + CellStep(kDirections[j])))
          sideGroup_[cell][j] = static_cast<uint8_t>(i);
      }
    }
    walk.Set(cell, world.stands[cell]);
  }
}

// Backwards from the target over (block square, cursor side) pairs: the
// block came to `to` with the cursor on side i, so it was pushed away from
// that side, from the square the cursor now stands on.
void PushDistances::FromTarget(const LoneBlockWorld& world, int index, int target) {
  std::vector<uint16_t> distance(kCellCount * 4, kUnreachable);
  std::deque<int> work;
  for (int i = 0; i < 4; ++i) {
    distance[target * 4 + i] = 0;
    work.push_back(target * 4 + i);
  }
  while (!work.empty()) {
    const int to = work.front() / 4;
    const int side = work.front() % 4;
    const uint16_t next = distance[work.front()] + 1;
    work.pop_front();
    const int step = CellStep(kDirections[side]);
    const int from = to + step;
    if (!world.holds[to] || !world.holds[from] || !InsideRing(from) || !world.stands[from + step]) continue;
    const uint8_t group = sideGroup_[from][side];
    for (int i = 0; i < 4; ++i) {
      if (sideGroup_[from][i] != group || distance[from * 4 + i] != kUnreachable) continue;
      distance[from * 4 + i] = next;
      work.push_back(from * 4 + i);
    }
  }
  uint16_t* row = table_.data() + static_cast<size_t>(index) * kCellCount;
  for (int cell = 0; cell < kCellCount; ++cell) {
    for (int i = 0; i < 4; ++i) {
      if (sideGroup_[cell][i] != kNoGroup) row[cell] = std::min(row[cell], distance[cell * 4 + i]);
    }
  }
  row[target] = 0;
}

}  // namespace pw
