#include "level_tool/solver/near_pairs.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace pw {

namespace {

// The squares two across on each axis, and those of the 5 x 5 square
// round a square; margin squares are solid, so from a square inside the
// ring every one of them is a square of the board (on the next row when
// it wraps, and then solid).
constexpr std::array<int, 4> kApart = {2, -2, 2 * kBoardSize, -2 * kBoardSize};
constexpr int kReach = 2;

int Spread(int a, int b) {
  return std::max(std::abs(a % kBoardSize - b % kBoardSize), std::abs(a / kBoardSize - b / kBoardSize));
}

}  // namespace

bool NearPairs::Known(uint64_t key, const std::vector<int>& blocks, int cursor, size_t allowance,
                      bool& lost) {
  const auto found = seen_.find(key);
  if (found != seen_.end()) return lost = found->second;
  // A group left unsearched for want of positions or room is asked again
  // later; any other answer is the group's verdict.
  const bool answers = !search_.Full() && search_.positions() + CorralSearch::kPositions <= allowance;
  lost = search_.Lost(blocks, cursor, allowance);
  if ((answers || lost) && seen_.size() < kKept) seen_.emplace(key, lost);
  return lost;
}

bool NearPairs::Lost(const Grid& grid, int block, int cursor, int region, size_t allowance) {
  bool lost = false;
  pair_[0] = block;
  for (const int offset : kApart) {
    const int other = block + offset;
    if (other < 0 || other >= kCellCount || grid[other] != kCounting) continue;
    // The squares and the name of the cursor's region in the whole
    // position: the region with the blocks alone holds that region, so
    // the same key always meets the same region, and the flood that
    // names it is needed only the first time.
    pair_[1] = other;
    const uint64_t key = static_cast<uint64_t>(std::min(block, other)) << 18 |
                         static_cast<uint64_t>(std::max(block, other)) << 9 | static_cast<uint64_t>(region);
    if (Known(key, pair_, cursor, allowance, lost)) return true;
  }
  if (!triples_) return false;
  // Three blocks, each within two squares of the others on both axes.
  near_.clear();
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const int other = block + dy * kBoardSize + dx;
      if (other != block && other >= 0 && other < kCellCount && grid[other] == kCounting)
        near_.push_back(other);
    }
  }
  for (size_t i = 0; i < near_.size(); ++i) {
    for (size_t j = i + 1; j < near_.size(); ++j) {
      if (Spread(near_[i], near_[j]) > kReach) continue;
      triple_ = {block, near_[i], near_[j]};
      std::array<int, 3> at = {block, near_[i], near_[j]};
      std::sort(at.begin(), at.end());
      // Above any pair's key: the first square of a triple is inside the
      // ring, so never 0.
      const uint64_t key = static_cast<uint64_t>(at[0]) << 27 | static_cast<uint64_t>(at[1]) << 18 |
                           static_cast<uint64_t>(at[2]) << 9 | static_cast<uint64_t>(region);
      if (Known(key, triple_, cursor, allowance, lost)) return true;
    }
  }
  return false;
}

}  // namespace pw
