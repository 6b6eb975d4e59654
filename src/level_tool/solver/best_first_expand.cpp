#include <algorithm>

#include "level_tool/solver/best_first_search.h"

namespace pw {
using namespace best_first;

void BestFirstSearch::Search::Expand(uint32_t index) {
  const uint16_t* row = table_.Row(index);
  current_.assign(row, row + level_.objects + 1);
  level_.Lay(current_.data(), grid_, walk_, slotAt_);
  pushes_ = table_.At(index).pushes;
  const uint16_t cursor = current_[level_.objects];
  // The bound counts only what the cursor can do once it has pushed: from
  // a start square greater than 0 it may push a block that looks frozen,
  // or stands where no target is reached from, from every square it can
  // stand on afterwards. Such a start's own bound is no lower bound, so
  // it neither holds targets nor passes its bound on.
  boundHolds_ = (cursor & kExactCursor) == 0;
  held_ = 0;
  distances_ = &level_.distances;
  if (frozenWalls_ && boundHolds_) {
    held_ = walls_.Held(grid_, current_.data());
    distances_ = &walls_.Distances(held_, plan_.maxBytes / kWallShare);
  }
  blocksBound_ = BlocksBound(current_.data());
  // With more targets held than when it was put in, the position may turn
  // out to have no way of covering the others.
  if (boundHolds_ && blocksBound_ >= Assignment::kNever) return;
  parentTargetOf_ = targetOf_;
  sparesOnTargets_ = 0;
  for (int slot = level_.counting; slot < level_.objects; ++slot) {
    sparesOnTargets_ += level_.analysis.target[current_[slot]];
  }
  live_ = 0;
  for (int slot = 0; slot < level_.counting; ++slot) live_ += level_.distances.Live(current_[slot]);
  if (cursor & kExactCursor) {
    for (const Direction d : kDirections) {
      if (const std::optional<int> block = ExactPush(grid_, cursor & ~kExactCursor, d))
        Child(index, *block, d, false);
    }
    return;
  }
  region_ = walk_.Region(cursor);
  ExpandRegion(index);
}

// Every push the cursor's region allows, or only those into a corral.
void BestFirstSearch::Search::ExpandRegion(uint32_t index) {
  if (plan_.pruning.corrals) {
    switch (corrals_.Find(grid_, region_, corralPushes_)) {
      case Corrals::Verdict::kDeadlock: return;
      case Corrals::Verdict::kPushes:
        // The corral's blocks may be unable to get home at all; the
        // small searches take a few thousand positions more than the
        // search has expanded at most.
        if (plan_.pruning.corralSearch && corralSearch_.Lost(corrals_.Blocks(), WalkMap::Smallest(region_),
                                                             expanded_ + CorralSearch::kStartPositions)) {
          return;
        }
        for (const Push& push : corralPushes_) Child(index, push.block, push.direction, true);
        return;
      case Corrals::Verdict::kNone: break;
    }
  }
  // The block pushed last comes last, straight on last of all: among
  // positions as good as each other the search takes the one put in last,
  // so a solution tends to keep with one block, which saves walking.
  int last = -1;
  std::array<Direction, 4> lastOrder = kDirections;
  if (plan_.lastBlockLast && table_.At(index).parent != NodeTable::kNoParent) {
    const auto [cell, d] = LastPush(index);
    last = cell;
    lastOrder = PreferredAfter(d);
  }
  AnyRegionPush(grid_, region_, last, [&](int block, Direction d) {
    Child(index, block, d, true);
    return false;
  });
  for (auto d = lastOrder.rbegin(); d != lastOrder.rend(); ++d) {
    if (last >= 0 && WalkMap::Has(region_, last - CellStep(*d)) && CanPush(last, *d))
      Child(index, last, *d, true);
  }
}

// After a push that left the object of `from` on `to`, its last push in
// `d` (so the cursor stands just behind it).
bool BestFirstSearch::Search::Pruned(uint8_t kind, int from, int to, Direction d) {
  if (plan_.pruning.deadSquares && kind == kCounting && !level_.distances.Live(to) &&
      live_ - level_.distances.Live(from) < level_.targets) {
    return true;
  }
  if (plan_.deadlocks && kind == kCounting && plan_.deadlocks->Deadlocked(grid_, to, d)) return true;
  if (plan_.pruning.frozenBlocks && frozen_.Deadlocked(grid_, to)) return true;
  return plan_.pruning.frozenTargets && kind == kCounting && level_.analysis.target[to] &&
         frozenTargets_.Deadlocked(grid_, to, current_.data(), from);
}

// The child's targets held for good: the parent's, and those of the group
// the pushed block froze into, if it froze. (A push of another object may
// freeze blocks too; leaving them out only keeps the bound lower.) Only a
// counting block that could still be pushed onto a square no target is
// reached from is ever taken for frozen and pushed, and that child is
// hopeless, so its bit goes.
FrozenWalls::Set BestFirstSearch::Search::ChildHeld(int from, int to) {
  FrozenWalls::Set held = held_;
  if (const int t = walls_.TargetAt(from); t >= 0) held &= ~(FrozenWalls::Set{1} << t);
  // Pruned has just asked FrozenBlocks about `to` when it prunes frozen
  // blocks; its group is still there.
  if (plan_.pruning.frozenBlocks || frozen_.Frozen(grid_, to)) held = walls_.WithGroup(held, grid_, frozen_);
  return held;
}

// The lower bound after a push. When the block went the way of the target
// the parent's assignment gave it, the bound falls by the pushes made,
// which is as far as it can fall, so no new assignment is needed.
int BestFirstSearch::Search::ChildBound(uint8_t kind, int slot, int from, int to, int run) {
  int spares = sparesOnTargets_;
  int blocks = blocksBound_;
  const FrozenWalls::Set held = frozenWalls_ && kind == kCounting ? ChildHeld(from, to) : held_;
  if (kind == kOther) {
    spares += level_.analysis.target[to] - level_.analysis.target[from];
  } else if (held != held_) {
    // More targets held: more than the pushed block's costs changed.
    const PushDistances& distances = walls_.Distances(held, plan_.maxBytes / kWallShare);
    blocks = BoundWith(next_.data(), held, distances, childAssignment_, childTargetOf_);
  } else {
    const int target = parentTargetOf_[slot];
    const PushDistances& distances = *distances_;
    const bool along = target >= 0 && plan_.pruning.deadSquares &&
                       distances.To(target, to) != PushDistances::kUnreachable &&
                       distances.To(target, to) + run == distances.To(target, from);
    if (along) {
      blocks = blocksBound_ - run;
    } else if (level_.EveryBlockNeeded()) {
      for (int t = 0; t < level_.targets; ++t) column_[t] = Cost(t, to);
      blocks = assignment_.Resolve(slot, column_.data());
    } else {
      blocks = BlocksBound(next_.data());
    }
  }
  if (blocks >= Assignment::kNever) return Assignment::kNever;
  // A push costs one, so whatever the child still needs is at least what
  // the parent needed less the pushes made: the parent's bound, raised by
  // the walls it holds, carries over.
  if (frozenWalls_ && boundHolds_) return std::max(blocks + spares, blocksBound_ + sparesOnTargets_ - run);
  return blocks + spares;
}

void BestFirstSearch::Search::Child(uint32_t parent, int block, Direction d, bool regionKnown) {
  const int step = CellStep(d);
  const uint8_t kind = grid_[block];
  // Through a tunnel the block goes on as far as it is one (a block the
  // tunnel holds when it can go no further is stuck).
  int to = block + step;
  int run = 1;
  bool dead = false;
  if (plan_.pruning.tunnels && kind == kCounting && level_.EveryBlockNeeded()) {
    while (!dead && (level_.tunnel[to] & AxisOf(d))) {
      dead = grid_[to + step] != kOpen;
      if (!dead) to += step, ++run;
    }
  }
  grid_[block] = kOpen;
  grid_[to] = kind;
  walk_.Set(block, true);
  walk_.Set(to, false);
  if (!dead && !Pruned(kind, block, to, d)) {
    next_ = current_;
    const int slot = slotAt_[block];
    level_.Move(next_.data(), slot, to);
    next_[level_.objects] = static_cast<uint16_t>(
        regionKnown && run == 1 ? walk_.SmallestAfterPush(region_, block, to) : RegionName(to - step));
    table_.Prefetch(next_.data());
    // Blocks near the pushed one that cannot get home with it
    // (near_pairs.h); the small searches take a few thousand positions
    // more than the search has expanded at most.
    const bool lost = plan_.pruning.nearPairs && kind == kCounting &&
                      nearPairs_.Lost(grid_, to, to - step, next_[level_.objects],
                                      expanded_ + CorralSearch::kStartPositions);
    const int bound = lost ? Assignment::kNever : ChildBound(kind, slot, block, to, run);
    if (bound < Assignment::kNever) Insert(parent, PackMove(block, d, run), pushes_ + run, bound);
    if (plan_.goalMacro && kind == kCounting && rooms_.RoomAtDoor(to) >= 0)
      GoalMacro(parent, slot, to, d, run);
  }
  grid_[block] = kind;
  grid_[to] = kOpen;
  walk_.Set(block, false);
  walk_.Set(to, true);
}

// The goal macro from a door: the block just pushed onto `to` (its run of
// `run` pushes in `d` from the square before) goes on to its room's next
// target, when it can on its own, or else to the one after it. (In a room
// with doors on several sides the next target is often out of one door's
// reach for a while; the one after keeps the room filling from there.)
void BestFirstSearch::Search::GoalMacro(uint32_t parent, int slot, int to, Direction d, int run) {
  constexpr int kTargetsTried = 2;
  int target = -1;
  for (int skip = 0; skip < kTargetsTried && target < 0; ++skip) {
    target = rooms_.NextTarget(rooms_.RoomAtDoor(to), grid_, skip);
    if (target < 0) return;
    if (!rooms_.Route(grid_, to, d, target, route_)) target = -1;
  }
  if (target < 0) return;
  const int step = CellStep(d);
  macroPushes_.clear();
  for (int i = run; i >= 1; --i) macroPushes_.push_back({CellPosition(to - i * step), d});
  for (const Push& push : route_) macroPushes_.push_back({CellPosition(push.block), push.direction});
  const Direction last = route_.back().direction;
  grid_[to] = kOpen;
  grid_[target] = kCounting;
  walk_.Set(to, true);
  walk_.Set(target, false);
  if (!Pruned(kCounting, to, target, last)) {
    next_ = current_;
    level_.Move(next_.data(), slot, target);
    next_[level_.objects] = RegionName(target - CellStep(last));
    // As in ChildBound: from the parent's assignment, which the other
    // pushes of the parent still mend theirs from.
    int blocks = 0;
    if (level_.EveryBlockNeeded()) {
      for (int t = 0; t < level_.targets; ++t) column_[t] = Cost(t, target);
      blocks = assignment_.Resolve(slot, column_.data());
    } else {
      blocks = BlocksBound(next_.data());
    }
    if (blocks < Assignment::kNever) {
      Insert(parent, kMacroMove, pushes_ + static_cast<int>(macroPushes_.size()), blocks + sparesOnTargets_);
    }
  }
  grid_[to] = kCounting;
  grid_[target] = kOpen;
  walk_.Set(to, false);
  walk_.Set(target, true);
}

}  // namespace pw
