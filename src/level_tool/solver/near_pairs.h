#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "level_tool/solver/deadlock_table.h"
#include "level_tool/solver/search_level.h"

namespace pw {

// Pairs and triples of counting blocks near each other that can never all
// get home. After a push, the pushed block and a counting block two
// squares from it along a row or a column, and the pushed block and any
// two more that with it stand within two squares of each other on both
// axes, are tried alone in the level, every other object taken away, the
// cursor in the region of the square it stands on (FewBlocks, the same
// small search as the corral search's). When they alone can never end with
// no more of them off a target than the level spares, no position holding
// them, with the cursor where it is, can be solved: taking objects away
// never makes a position harder. Two blocks in a one-wide passage with the
// square between them shut off from the cursor, so that each can only be
// pushed towards the other, and three across a passage the cursor cannot
// get round, are the common cases. Pairs side by side or corner to corner
// are the deadlock table's; pairs a knight's move apart were tried and
// found next to nothing (Orchard-1: 1 % more positions dropped).
//
// Verdicts are kept by the blocks' squares and the cursor's region with
// them alone (CorralSearch), and by the squares and the name of the
// cursor's region in the whole position, so a group met again costs a
// lookup.
class NearPairs {
 public:
  // With `triples`, three blocks within two squares of each other (on
  // both axes), the pushed one among them, are searched too.
  explicit NearPairs(const SearchLevel& level, bool triples = true) : search_(level), triples_(triples) {}

  // Whether the counting block on `block`, in the position `grid` shows
  // with the cursor on `cursor` in the region named `region`
  // (WalkMap::RegionName), is lost with one or two counting blocks near
  // it. A new group is searched only while the positions searched in all
  // stay within `allowance`.
  bool Lost(const Grid& grid, int block, int cursor, int region, size_t allowance);

  size_t positions() const { return search_.positions(); }
  size_t Bytes() const { return search_.Bytes() + seen_.size() * (sizeof(uint64_t) + 4 * sizeof(void*)); }

  static constexpr size_t kKept = 1 << 20;  // verdicts by the whole position's region kept at most

 private:
  // Whether the blocks of `key` are lost (into `lost`), searched when
  // the key is new.
  bool Known(uint64_t key, const std::vector<int>& blocks, int cursor, size_t allowance, bool& lost);

  CorralSearch search_;
  bool triples_;
  std::unordered_map<uint64_t, bool> seen_;
  std::vector<int> pair_ = std::vector<int>(2);
  std::vector<int> triple_ = std::vector<int>(3);
  std::vector<int> near_;
};

}  // namespace pw
