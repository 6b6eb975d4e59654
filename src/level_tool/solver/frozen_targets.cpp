#include "level_tool/solver/frozen_targets.h"

#include <utility>

#include "level_tool/solver/push_distances.h"

namespace pw {

bool FrozenTargets::Deadlocked(const Grid& grid, int cell, const uint16_t* blocks, int from) {
  if (!frozen_.Frozen(grid, cell)) return false;
  // The frozen counting blocks on targets are walls and keep their
  // targets. (One frozen off a target is left among the others: it only
  // makes the matching easier, and looking costs time at every such push.)
  WalkMap::Rows walls{};
  blocks_.clear();
  for (int slot = 0; slot < level_.counting; ++slot) {
    const int c = blocks[slot] == from ? cell : blocks[slot];
    if (c == cell || (level_.analysis.target[c] && frozen_.Frozen(grid, c))) {
      const Position p = CellPosition(c);
      walls[p.y] |= 1u << p.x;
    } else {
      blocks_.push_back(c);
    }
  }
  const Reach* reach = ReachWith(walls);
  return reach != nullptr && !Matches(*reach, blocks_);
}

const FrozenTargets::Reach* FrozenTargets::ReachWith(const WalkMap::Rows& walls) {
  const auto found = kept_.find(walls);
  if (found != kept_.end()) return &found->second;
  if (kept_.size() >= kKeptSets) return nullptr;
  LoneBlockWorld world = level_.world;
  Reach reach;
  for (int c = 0; c < kCellCount; ++c) {
    if (!WalkMap::Has(walls, c)) continue;
    world.holds[c] = false;
    world.stands[c] = false;
  }
  for (const int t : level_.analysis.targets) {
    if (!WalkMap::Has(walls, t)) reach.targets.push_back(t);
  }
  const PushDistances distances(world, reach.targets);
  reach.from.resize(reach.targets.size());
  for (size_t i = 0; i < reach.targets.size(); ++i) {
    for (int c = 0; c < kCellCount; ++c) {
      if (distances.To(static_cast<int>(i), c) == PushDistances::kUnreachable) continue;
      const Position p = CellPosition(c);
      reach.from[i][p.y] |= 1u << p.x;
    }
  }
  // The map's node (the key, the table and a few words) and the table.
  bytes_ += sizeof(walls) + sizeof(Reach) + 4 * sizeof(void*) +
            reach.targets.size() * (sizeof(int) + sizeof(WalkMap::Rows));
  return &kept_.emplace(walls, std::move(reach)).first->second;
}

// Whether every target left can have a block of its own among `blocks`
// that reaches it: augmenting paths, a target at a time.
bool FrozenTargets::Matches(const Reach& reach, const std::vector<int>& blocks) {
  if (blocks.size() < reach.targets.size()) return false;
  blockOf_.assign(blocks.size(), -1);
  for (size_t t = 0; t < reach.targets.size(); ++t) {
    tried_.assign(blocks.size(), false);
    if (!Augment(reach, blocks, t)) return false;
  }
  return true;
}

bool FrozenTargets::Augment(const Reach& reach, const std::vector<int>& blocks, size_t target) {
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (tried_[b] || !WalkMap::Has(reach.from[target], blocks[b])) continue;
    tried_[b] = true;
    if (blockOf_[b] < 0 || Augment(reach, blocks, static_cast<size_t>(blockOf_[b]))) {
      blockOf_[b] = static_cast<int>(target);
      return true;
    }
  }
  return false;
}

}  // namespace pw
