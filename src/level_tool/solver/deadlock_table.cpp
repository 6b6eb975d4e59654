/*
 * Proves positions lost by searching with only a few counting blocks on the bare level. FewBlocks
 * runs such a search within a budget; CorralSearch applies it to the blocks of one corral and
 * remembers the verdicts; DeadlockTable applies it beforehand to single blocks and neighbouring
 * pairs, noting the cursor sides from which they are lost. Leaving the other blocks out only gives
 * more room, so a loss found here holds with them present too, while running out of budget proves
 * nothing.
 */
#include "level_tool/solver/deadlock_table.h"

#include <algorithm>
#include <bit>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pw {
FewBlocks::FewBlocks(const SearchLevel& level) : level_(level) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    int nearest = PushDistances::kUnreachable;
    for (int t = 0; t < level.targets; ++t) nearest = std::min<int>(nearest, level.distances.To(t, cell));
    nearest_[cell] = nearest;
  }
}

// Searches until the blocks are home, the positions run out (kLost) or the budget does (kUnknown).
// The budget must be at least 1, and the position that uses it up is not expanded: with 3, two are
// expanded and the third ends the run. `used` is added to, not reset, so callers can total several
// runs.
FewBlocks::Verdict FewBlocks::Run(const int* blocks, int count, int cursor, size_t budget, size_t& used) {
  seen_.clear();
  work_ = {};
  count_ = count;
  State start{};
  for (int i = 0; i < count; ++i) start.at[i] = static_cast<int16_t>(blocks[i]);
  Lay(start);
  start.region = static_cast<int16_t>(walk_.RegionName(cursor));
  if (Home(start)) return Verdict::kHome;
  seen_.insert(Key(start));
  work_.push({Distance(start), start});
  while (!work_.empty()) {
    const State here = work_.top().second;
    work_.pop();
    if (++used, --budget == 0) return Verdict::kUnknown;
    Lay(here);
    const WalkMap::Rows region = walk_.Region(here.region);
    for (int i = 0; i < count; ++i) {
      const int block = here.at[i];
      for (const Direction d : kDirections) {
        const int step = CellStep(d);
        if (!WalkMap::Has(region, block - step) || !CanPush(grid_, block, d)) continue;
        const int to = block + step;
        State next = here;
        next.at[i] = static_cast<int16_t>(to);
        // Up to Surplus() blocks may be given up on dead squares; with a surplus of 0 the first
        // such push is dropped.
        if (Lost(next) > level_.Surplus()) continue;
        // The push is made only to name the new region, then undone, because the remaining pushes
        // of `here` are tested against the same grid_ and walk_.
        grid_[block] = kOpen;
        grid_[to] = kCounting;
        walk_.Set(block, true);
        walk_.Set(to, false);
        next.region = static_cast<int16_t>(walk_.SmallestAfterPush(region, block, to));
        grid_[block] = kCounting;
        grid_[to] = kOpen;
        walk_.Set(block, false);
        walk_.Set(to, true);
        if (!seen_.insert(Key(next)).second) continue;
        if (Home(next)) return Verdict::kHome;
        work_.push({Distance(next), next});
      }
    }
  }
  return Verdict::kLost;
}

// The squares in ascending order (the blocks are alike), 9 bits each, and
// the region's name.
uint64_t FewBlocks::Key(const State& s) const {
  // Only the first count_ entries are sorted, as the unused ones are zero and would move to the
  // front. Blocks on 40 and 37 with region 12 give 12 << 18 | 37 << 9 | 40, the same as blocks on
  // 37 and 40.
  std::array<int16_t, kMostBlocks> at = s.at;
  for (int i = 1; i < count_; ++i) {
    for (int j = i; j > 0 && at[j - 1] > at[j]; --j) std::swap(at[j - 1], at[j]);
  }
  uint64_t key = static_cast<uint64_t>(s.region);
  for (int i = 0; i < count_; ++i) key = key << 9 | static_cast<uint64_t>(at[i]);
  return key;
}

void FewBlocks::Lay(const State& s) {
  grid_ = level_.base;
  walk_.Assign(level_.baseWalk);
  for (int i = 0; i < count_; ++i) {
    grid_[s.at[i]] = kCounting;
    walk_.Set(s.at[i], false);
  }
}

// The blocks of `s` on squares from which no target is ever reached.
int FewBlocks::Lost(const State& s) const {
  int lost = 0;
  for (int i = 0; i < count_; ++i) lost += !level_.distances.Live(s.at[i]);
  return lost;
}

bool FewBlocks::Home(const State& s) const {
  int on = 0;
  for (int i = 0; i < count_; ++i) on += level_.analysis.target[s.at[i]];
  // Blocks off target are allowed as long as they can be the spare ones: with a surplus of 1, two
  // blocks are home once one is on a target (2 - 1 <= 1).
  return count_ - on <= level_.Surplus();
}

// Two blocks may count the same nearest target here. That is harmless, since the sum only orders
// the work and never rules a position out.
int FewBlocks::Distance(const State& s) const {
  int far = 0;
  for (int i = 0; i < count_; ++i) {
    far += level_.distances.Live(s.at[i]) ? nearest_[s.at[i]] : PushDistances::kUnreachable;
  }
  return far;
}

bool CorralSearch::Lost(const std::vector<int>& blocks, int cursor, size_t allowance) {
  if (blocks.empty() || blocks.size() > FewBlocks::kMostBlocks) return false;
  // The cursor's region with only these blocks in the level names it.
  walk_.Assign(level_.baseWalk);
  std::array<int, FewBlocks::kMostBlocks> at{};
  for (size_t i = 0; i < blocks.size(); ++i) {
    at[i] = blocks[i];
    walk_.Set(blocks[i], false);
  }
  std::sort(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(blocks.size()));
  // The number of blocks leads the key because verdicts for different numbers share one map. One
  // block on 5 with region 3 gives (1 << 9 | 3) << 9 | 5.
  uint64_t key = static_cast<uint64_t>(blocks.size()) << 9 | static_cast<uint64_t>(walk_.RegionName(cursor));
  for (size_t i = 0; i < blocks.size(); ++i) key = key << 9 | static_cast<uint64_t>(at[i]);
  const auto found = verdicts_.find(key);
  if (found != verdicts_.end()) return found->second;
  // A run starts only if its whole budget still fits the allowance. This false is not stored, so
  // the same blocks can be tried again under a larger allowance.
  if (positions_ + kPositions > allowance || verdicts_.size() >= kKept) return false;
  const bool lost = search_.Run(at.data(), static_cast<int>(blocks.size()), cursor, kPositions, positions_) ==
                    FewBlocks::Verdict::kLost;
  // An undecided run is stored as not lost, so it is not repeated.
  verdicts_.emplace(key, lost);
  return lost;
}

size_t DeadlockTable::BudgetFor(const SearchLevel& level) {
  size_t squares = 0;
  for (int cell = 0; cell < kCellCount; ++cell) squares += level.base[cell] == kOpen;
  return squares * kPositionsPerSquare;
}

// Returning early on the budget or on `stop` leaves complete_ false but keeps the entries already
// written; the sides of the block or pair in progress are dropped.
void DeadlockTable::Build(const SearchLevel& level, size_t budget, const std::function<bool()>& stop) {
  entries_ = {};
  positions_ = patterns_ = 0;
  complete_ = false;
  const int surplus = level.Surplus();
  // Two blocks can always stay where they are; without blocks enough for
  // the targets there is nothing to search.
  if (surplus >= 2 || surplus < 0) {
    complete_ = true;
    return;
  }
  FewBlocks search(level);
  const auto standing = [&](int cell) {
    return InsideRing(cell) && level.base[cell] == kOpen && level.distances.Live(cell);
  };
  WalkMap walk;
  size_t nextStop = 0;
  std::unordered_map<int, FewBlocks::Verdict> verdicts;  // by the cursor region's name
  // The sides of `block` (with `other` beside it, or -1) for which the
  // blocks are lost, each region's verdict found once.
  const auto lostSides = [&](int block, int other, uint8_t& sides) {
    for (const Direction d : kDirections) {
      const int behind = block - CellStep(d);
      if (!walk.Walks(behind)) continue;
      // Sides joined by one region share a verdict: a block the cursor can walk around needs one
      // search, not four.
      const int name = walk.RegionName(behind);
      auto found = verdicts.find(name);
      if (found == verdicts.end()) {
        if (positions_ + kPatternPositions > budget) return false;
        // The clock is read once for every 256 positions, as the searches
        // read it (a clock that counts its reads sees the same rate).
        if (positions_ >= nextStop) {
          if (stop()) return false;
          nextStop = positions_ + 256;
        }
        const int blocks[] = {block, other};
        const int count = other < 0 ? 1 : 2;
        found =
            verdicts.emplace(name, search.Run(blocks, count, behind, kPatternPositions, positions_)).first;
      }
      // The bit stands for the cursor being behind the block for arrow d, whether or not that push
      // is possible; a side that cannot be stood on stays unset.
      if (found->second == FewBlocks::Verdict::kLost) sides |= 1u << static_cast<int>(d);
    }
    return true;
  };
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!standing(cell)) continue;
    // With a spare block a single one may stay anywhere, and on a target it is home already, so
    // neither case needs a search.
    if (surplus == 0 && !level.analysis.target[cell]) {
      walk.Assign(level.baseWalk);
      walk.Set(cell, false);
      // Region names hold for one layout of blocks only, so verdicts must not carry over to the
      // next.
      verdicts.clear();
      uint8_t sides = 0;
      if (!lostSides(cell, -1, sides)) return;
      entries_[cell].alone = sides;
      patterns_ += std::popcount(sides);
    }
    for (int k = 0; k < kNeighbours && level.counting >= 2; k += 2) {
      const int other = cell + kOffsets[k];
      if (!standing(other)) continue;
      walk.Assign(level.baseWalk);
      walk.Set(cell, false);
      walk.Set(other, false);
      verdicts.clear();
      uint8_t sides = 0, otherSides = 0;
      if (!lostSides(cell, other, sides) || !lostSides(other, cell, otherSides)) return;
      // A side already lost for the block alone needs no pair.
      sides &= ~entries_[cell].alone;
      otherSides &= ~entries_[other].alone;
      // Each neighbour has four bits, one for each arrow. Only even k are visited, and the other
      // block files the pair under k ^ 1, the offset leading back: for k = 2, bits 8 to 11 here
      // and 12 to 15 there.
      entries_[cell].pairs |= static_cast<uint32_t>(sides) << (4 * k);
      entries_[other].pairs |= static_cast<uint32_t>(otherSides) << (4 * (k ^ 1));
      patterns_ += std::popcount(sides) + std::popcount(otherSides);
    }
  }
  complete_ = true;
}

}  // namespace pw
