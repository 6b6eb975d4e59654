#include "level_tool/solver/frozen_targets.h"

#include "level_tool/solver/push_distances.h"

namespace pw {

bool FrozenTargets::Deadlocked(const Grid& grid, int cell, const uint16_t* blocks, int from) {
  if (!walls_.Usable() || !frozen_.Frozen(grid, cell)) return false;
  // The frozen counting blocks on targets are walls and keep their
  // targets. (One frozen off a target is left among the others: it only
  // makes the matching easier, and looking costs time at every such push.)
  FrozenWalls::Set held = 0;
  blocks_.clear();
  for (int slot = 0; slot < level_.counting; ++slot) {
    const int c = blocks[slot] == from ? cell : blocks[slot];
    if (c == cell || (level_.analysis.target[c] && frozen_.Frozen(grid, c))) {
      held |= FrozenWalls::Set{1} << walls_.TargetAt(c);
    } else {
      blocks_.push_back(c);
    }
  }
  const size_t tableBytes = sizeof(PushDistances) + (sizeof(uint16_t) * level_.targets + 4) * kCellCount;
  const PushDistances& reach = walls_.Distances(held, kKeptSets * tableBytes);
  // Past the kept tables the level's own distances come back: no walls,
  // nothing to find.
  return &reach != &level_.distances && !Matches(reach, held, blocks_);
}

// Whether every target not held can have a block of its own among
// `blocks` that reaches it: augmenting paths, a target at a time.
bool FrozenTargets::Matches(const PushDistances& reach, FrozenWalls::Set held,
                            const std::vector<int>& blocks) {
  blockOf_.assign(blocks.size(), -1);
  for (int t = 0; t < level_.targets; ++t) {
    if ((held >> t & 1) != 0) continue;
    tried_.assign(blocks.size(), false);
    if (!Augment(reach, blocks, t)) return false;
  }
  return true;
}

bool FrozenTargets::Augment(const PushDistances& reach, const std::vector<int>& blocks, int target) {
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (tried_[b] || reach.To(target, blocks[b]) == PushDistances::kUnreachable) continue;
    tried_[b] = true;
    if (blockOf_[b] < 0 || Augment(reach, blocks, blockOf_[b])) {
      blockOf_[b] = target;
      return true;
    }
  }
  return false;
}

}  // namespace pw
