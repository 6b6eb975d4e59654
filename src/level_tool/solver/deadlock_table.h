#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "level_tool/solver/search_level.h"

namespace pw {

// Deadlocks of one counting block, or of two standing side by side or
// corner to corner, with the cursor on a given side of the block just
// pushed, found before the search by small searches of the level with only
// those blocks in it. Taking objects away never makes a position harder:
// every push of a solution that moves one of the blocks is still a push
// with the others gone, and the cursor walks wherever it walked before. So
// when the few blocks alone cannot end with no more of them off a target
// than the level has blocks to spare, no position holding them, with the
// cursor in the same place, can be solved.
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
  // stand on (SolveLevel's budget).
  static constexpr size_t kPositionsPerSquare = 1500;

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
