#include "level_tool/solver/near_pairs.h"

#include <algorithm>
#include <array>

namespace pw {

bool NearPairs::Lost(const Grid& grid, int block, int cursor, int region, size_t allowance) {
  // Margin squares are solid: two squares across from a square inside the
  // ring is a square of the board (on the next row when it wraps, and then
  // solid).
  static constexpr std::array<int, 4> kApart = {2, -2, 2 * kBoardSize, -2 * kBoardSize};
  pair_[0] = block;
  for (const int offset : kApart) {
    const int other = block + offset;
    if (other < 0 || other >= kCellCount || grid[other] != kCounting) continue;
    // The two squares and the name of the cursor's region in the whole
    // position: the region with the two alone holds that region, so the
    // same three always meet the same region, and the flood that names
    // it is needed only the first time.
    const uint64_t key = static_cast<uint64_t>(std::min(block, other)) << 18 |
                         static_cast<uint64_t>(std::max(block, other)) << 9 | static_cast<uint64_t>(region);
    const auto found = seen_.find(key);
    if (found != seen_.end()) {
      if (found->second) return true;
      continue;
    }
    pair_[1] = other;
    // A pair left unsearched for want of positions or room is asked again
    // later; any other answer is the pair's verdict.
    const bool answers = !search_.Full() && search_.positions() + CorralSearch::kPositions <= allowance;
    const bool lost = search_.Lost(pair_, cursor, allowance);
    if ((answers || lost) && seen_.size() < kKept) seen_.emplace(key, lost);
    if (lost) return true;
  }
  return false;
}

}  // namespace pw
