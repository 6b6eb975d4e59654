/*
 * Finds which targets are held by frozen counting blocks and gives push distances with those
 * squares as walls. Each non-empty set gets its table on first request, kept as long as this
 * object, so later calls only look it up.
 */
#include "level_tool/solver/frozen_walls.h"

namespace pw {

FrozenWalls::FrozenWalls(const SearchLevel& level)
    : level_(level), usable_(level.targets <= kMostTargets), frozen_(level) {
  // With too many targets every square stays at -1, so Held returns the empty set.
  targetAt_.fill(-1);
  for (int t = 0; t < level.targets && usable_; ++t)
    targetAt_[level.analysis.targets[t]] = static_cast<int8_t>(t);
}

FrozenWalls::Set FrozenWalls::Held(const Grid& grid, const uint16_t* row) {
  Set held = 0;
  for (int slot = 0; slot < level_.counting; ++slot) {
    const int t = targetAt_[row[slot]];
    // A block of a group found frozen before needs no second look.
    if (t < 0 || (held >> t & 1) != 0) continue;
    // One look can add several targets: when blocks on targets 2 and 5 freeze each other, both
    // bits are set (36) and the second block is skipped.
    if (frozen_.Frozen(grid, row[slot])) held = WithGroup(held, grid, frozen_);
  }
  return held;
}

FrozenWalls::Set FrozenWalls::WithGroup(Set held, const Grid& grid, const FrozenBlocks& frozen) const {
  for (const int member : frozen.Group()) {
    const int t = targetAt_[member];
    if (t >= 0 && grid[member] == kCounting) held |= Set{1} << t;
  }
  return held;
}

const PushDistances& FrozenWalls::Distances(Set held, size_t maxBytes) {
  if (held == 0) return level_.distances;
  const auto found = tables_.find(held);
  if (found != tables_.end()) return *found->second;
  constexpr size_t kTableBytes = sizeof(PushDistances) + sizeof(std::array<uint8_t, 4>) * kCellCount;
  const size_t bytes = kTableBytes + sizeof(uint16_t) * kCellCount * static_cast<size_t>(level_.targets);
  // Tested after the lookup, so a kept table is returned whatever `maxBytes` is.
  if (bytes_ + bytes > maxBytes) return level_.distances;
  LoneBlockWorld world = level_.world;
  for (int t = 0; t < level_.targets; ++t) {
    if ((held >> t & 1) == 0) continue;
    const int cell = level_.analysis.targets[t];
    world.holds[cell] = false;
    world.stands[cell] = false;
  }
  bytes_ += bytes;
  // The map owns tables through pointers, so references returned earlier survive a rehash.
  return *tables_.emplace(held, std::make_unique<PushDistances>(world, level_.analysis.targets))
              .first->second;
}

}  // namespace pw
