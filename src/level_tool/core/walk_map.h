#pragma once

#include <array>
#include <cstdint>

#include "level_tool/core/level_analysis.h"

namespace pw {

// The squares the cursor walks on during a search, one bit per square (bit
// x of row y), and the regions it reaches on them.
class WalkMap {
 public:
  using Rows = std::array<uint32_t, kBoardSize>;

  void Assign(const Rows& rows) { walk_ = rows; }
  void Set(int cell, bool walkable) {
    const Position p = CellPosition(cell);
    walk_[p.y] = walkable ? walk_[p.y] | 1u << p.x : walk_[p.y] & ~(1u << p.x);
  }
  bool Walks(int cell) const { return Has(walk_, cell); }
  static bool Has(const Rows& rows, int cell) {
    const Position p = CellPosition(cell);
    return (rows[p.y] >> p.x) & 1u;
  }
  // The smallest square of a set of rows (of a region: never empty).
  static int Smallest(const Rows& rows);

  // The region of the walkable square `from`.
  Rows Region(int from);
  // The name of that region in a search's position: its smallest square.
  int RegionName(int from) { return Smallest(Region(from)); }
  // How many regions the walkable squares fall into.
  int CountRegions();

  // The smallest square of the region of `from` after a push that opened
  // `from` and filled `to` (both already Set), given the region `before`
  // the push, from which the cursor stepped onto `from`.
  int SmallestAfterPush(const Rows& before, int from, int to) {
    return SmallestAfterMove(before, from, to, from);
  }
  // The same after a pull: the cursor stepped from `cursor` (in `before`)
  // back onto `back`, and the block it pulled left `block` for `cursor`.
  int SmallestAfterPull(const Rows& before, int block, int cursor, int back) {
    return SmallestAfterMove(before, block, cursor, back);
  }

 private:
  // After a move that opened `opened` beside `filled` and left the cursor
  // on `stand`, `opened` or a square of `before` beside `filled`.
  int SmallestAfterMove(const Rows& before, int opened, int filled, int stand);
  bool IsCutPoint(int cell) const;

  Rows walk_{};
  struct RowSeed {
    int y;
    uint32_t bits;
  };
  // Each seed that adds squares pushes at most two more: 2 x 400 + 1 bound it.
  std::array<RowSeed, 2 * kCellCount + 1> seeds_{};
};

}  // namespace pw
