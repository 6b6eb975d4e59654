#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "level_tool/solver/search_level.h"

namespace pw {

// A greedy search over the pushes of a few counting blocks alone in the
// level (every other object taken away): the position whose blocks are
// nearest their targets next, so that blocks that can get home mostly find
// the way in a few dozen positions, while blocks that cannot run out of
// positions soon, since the pushes open to them are few. Taking objects
// away never makes a position harder: every push of a solution that moves
// one of the blocks is still a push with the others gone, and the cursor
// walks wherever it walked before. So when the blocks alone cannot end
// with no more of them off a target than the level has to spare, no
// position holding them, with the cursor in the same place, can be solved.
class FewBlocks {
 public:
  static constexpr int kMostBlocks = 4;
  explicit FewBlocks(const SearchLevel& level);

  enum class Verdict { kHome, kLost, kUnknown };
  // Whether the `count` blocks on `blocks`, the cursor in the region of
  // the square `cursor`, can end with no more of them off a target than
  // the level has to spare; kUnknown when the search needs more than
  // `budget` positions. `used` counts the positions.
  Verdict Run(const int* blocks, int count, int cursor, size_t budget, size_t& used);

 private:
  struct State {
    std::array<int16_t, kMostBlocks> at;
    int16_t region;  // the smallest square of the cursor's region
  };
  uint64_t Key(const State& s) const;
  void Lay(const State& s);
  int Lost(const State& s) const;
  bool Home(const State& s) const;
  int Distance(const State& s) const;

  const SearchLevel& level_;
  int count_ = 0;
  std::array<int, kCellCount> nearest_{};
  Grid grid_{};
  WalkMap walk_;
  std::unordered_set<uint64_t> seen_;
  using Item = std::pair<int, State>;
  struct Later {
    bool operator()(const Item& a, const Item& b) const { return a.first > b.first; }
  };
  std::priority_queue<Item, std::vector<Item>, Later> work_;
};

// Corrals that cannot be resolved. A corral that must change (corrals.h)
// holds a few counting blocks; when those alone, the cursor where it is,
// can never end with no more of them off a target than the level spares,
// the position is lost (FewBlocks). Verdicts are kept by the blocks'
// squares and the cursor's region with them alone, so a corral met again
// with the rest of the level changed costs a lookup.
class CorralSearch {
 public:
  explicit CorralSearch(const SearchLevel& level) : level_(level), search_(level) {}

  // Whether the counting blocks `blocks` of a corral (up to
  // FewBlocks::kMostBlocks), the cursor on `cursor`, are lost. A new
  // corral is searched only while the positions searched in all stay
  // within `allowance`.
  bool Lost(const std::vector<int>& blocks, int cursor, size_t allowance);

  size_t positions() const { return positions_; }
  // Whether no more verdicts are kept (a new corral is then not searched).
  bool Full() const { return verdicts_.size() >= kKept; }
  // The kept verdicts: a key and a flag in a hash map's node each.
  size_t Bytes() const { return verdicts_.size() * (sizeof(uint64_t) + 4 * sizeof(void*)); }

  static constexpr size_t kPositions = 1024;  // for one corral
  // The positions the searches may take before the search has expanded
  // any, so that small levels see them too.
  static constexpr size_t kStartPositions = 4 * kPositions;
  static constexpr size_t kKept = 1 << 18;  // verdicts kept at most

 private:
  const SearchLevel& level_;
  FewBlocks search_;
  WalkMap walk_;
  std::unordered_map<uint64_t, bool> verdicts_;
  size_t positions_ = 0;
};

// Deadlocks of one counting block, or of two standing side by side or
// corner to corner, with the cursor on a given side of the block just
// pushed, found before the search by small searches of the level with only
// those blocks in it (FewBlocks).
//
// The table is keyed by square: for each square a counting block can stand
// on, the sides the cursor may stand on after pushing it there for which
// the block is lost alone, and for each neighbour (8 of them) the sides for
// which it is lost beside a counting block on that neighbour. The searches
// of the portfolio and A* all read the one table of their SearchLevel.
class DeadlockTable {
 public:
  // The neighbours a pair is looked for on, in mirror pairs: neighbour
  // k ^ 1 is the other way from neighbour k.
  static constexpr int kNeighbours = 8;
  static constexpr std::array<int, kNeighbours> kOffsets = {
      1, -1, kBoardSize, -kBoardSize, kBoardSize + 1, -kBoardSize - 1, kBoardSize - 1, -kBoardSize + 1};

  // Whether the counting block on `cell`, just pushed there in `d` (the
  // cursor stands on the square behind it), is lost alone or with a
  // counting block beside it; `grid` shows the position.
  bool Deadlocked(const Grid& grid, int cell, Direction d) const {
    const Entry& entry = entries_[cell];
    const uint32_t side = 1u << static_cast<int>(d);
    if (entry.alone & side) return true;
    if (entry.pairs == 0) return false;
    for (int k = 0; k < kNeighbours; ++k) {
      if ((entry.pairs >> (4 * k)) & side && grid[cell + kOffsets[k]] == kCounting) return true;
    }
    return false;
  }

  // Builds the table: at most `budget` positions of the small searches in
  // all, each search at most kPatternPositions; `stop` is asked between
  // searches and ends the building early (the table then holds what was
  // found, which is all sound).
  void Build(const SearchLevel& level, size_t budget, const std::function<bool()>& stop);

  // Positions the small searches looked at, the patterns found (a square,
  // a side and maybe a neighbour each), and whether the budget or `stop`
  // cut the building short.
  size_t positions() const { return positions_; }
  size_t patterns() const { return patterns_; }
  bool complete() const { return complete_; }
  size_t Bytes() const { return sizeof(entries_); }

  // The positions one small search may look at before it gives up (and
  // the pattern is taken as no deadlock).
  static constexpr size_t kPatternPositions = 400;
  // The positions the whole table may take for each square a block can
  // stand on, and so for the level (SolveLevel's budget).
  static constexpr size_t kPositionsPerSquare = 1500;
  static size_t BudgetFor(const SearchLevel& level);

 private:
  struct Entry {
    uint8_t alone = 0;   // the cursor's sides for which the lone block is lost
    uint32_t pairs = 0;  // 4 bits for each neighbour: the sides for which the pair is lost
  };
  std::array<Entry, kCellCount> entries_{};
  size_t positions_ = 0;
  size_t patterns_ = 0;
  bool complete_ = false;
};

}  // namespace pw
