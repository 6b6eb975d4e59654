/*
 * Looks for closed-off parts of the level whose pushes can stand in for all others, or which prove
 * the position dead. Find maps the squares outside the cursor's region and starts from objects
 * bordering that region; Examine floods the part around such an object and judges it. The scratch
 * members are overwritten by each Find, so Blocks must be read before the next one.
 */
#include "level_tool/solver/corrals.h"

#include <bit>

namespace pw {

Corrals::Verdict Corrals::Find(const Grid& grid, const WalkMap::Rows& region, std::vector<Push>& pushes) {
  WalkMap::Rows unreached{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    const uint8_t c = grid[cell];
    // Objects on the outer ring are left out, so they bound a corral like walls instead of joining
    // two parts.
    const bool movable = IsWalkable(c) || (IsObject(c) && InsideRing(cell));
    if (movable && !WalkMap::Has(region, cell)) unreached[cell / kBoardSize] |= 1u << (cell % kBoardSize);
  }
  unreached_.Assign(unreached);
  seen_ = {};
  Verdict best = Verdict::kNone;
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = region[y]; bits != 0; bits &= bits - 1) {
      const int here = y * kBoardSize + std::countr_zero(bits);
      for (const Direction d : kDirections) {
        const int seed = here + CellStep(d);
        if (!unreached_.Walks(seed) || !IsObject(grid[seed]) || WalkMap::Has(seen_, seed)) continue;
        const Verdict verdict = Examine(grid, region, seed, candidate_);
        if (verdict == Verdict::kDeadlock) return verdict;
        // On a tie the corral found first stays. The blocks are copied along with the pushes,
        // since the next Examine clears both candidates.
        if (verdict == Verdict::kPushes && (best == Verdict::kNone || candidate_.size() < pushes.size())) {
          best = verdict;
          pushes = candidate_;
          blocks_ = candidateBlocks_;
        }
      }
    }
  }
  return best;
}

Corrals::Verdict Corrals::Examine(const Grid& grid, const WalkMap::Rows& region, int seed,
                                  std::vector<Push>& pushes) {
  corral_ = unreached_.Region(seed);
  // Marked before any verdict, so that a corral that yields kNone is not flooded again from
  // another of its objects.
  for (int y = 0; y < kBoardSize; ++y) seen_[y] |= corral_[y];
  pushes.clear();
  candidateBlocks_.clear();
  bool mustChange = false;
  int countingIn = 0, targetsIn = 0;
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = corral_[y]; bits != 0; bits &= bits - 1) {
      const int cell = y * kBoardSize + std::countr_zero(bits);
      const bool target = level_.analysis.target[cell];
      countingIn += grid[cell] == kCounting;
      if (grid[cell] == kCounting) candidateBlocks_.push_back(cell);
      targetsIn += target;
      mustChange = mustChange || (target && grid[cell] != kCounting);
      if (!IsObject(grid[cell])) continue;
      for (const Direction d : kDirections) {
        const int ahead = cell + CellStep(d);
        if (!WalkMap::Has(region, cell - CellStep(d)) || grid[ahead] != kOpen) continue;
        if (!WalkMap::Has(corral_, ahead)) return Verdict::kNone;  // a push out along the reached squares
        pushes.push_back({cell, d});
      }
    }
  }
  // Blocks the rest of the level needs must come out of the corral.
  mustChange = mustChange || countingIn - targetsIn > level_.Surplus();
  if (!mustChange) return Verdict::kNone;
  return pushes.empty() ? Verdict::kDeadlock : Verdict::kPushes;
}

}  // namespace pw
