#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "level_tool/solver/search_level.h"
#include "level_tool/solver/solver.h"
#include "level_tool/solver/state_table.h"

namespace pw {

// The solved level's rows: the blocks on the targets, once with the
// cursor in each region of the floor they leave it.
std::vector<std::vector<uint16_t>> SolvedRows(const SearchLevel& level);

// Every pull from a position laid out on `grid` and `walk`, the cursor in
// `region`: the cursor, standing on a square of its region beside a block,
// steps back away from it and pulls it along, where the push that undoes
// the pull is one the game allows (the block's square may be one no block
// can be pushed onto). `pull(block, cursor, back, d)` sees the grid and the
// walk of the position before that push (the block on `cursor`, the cursor
// to step onto `back`, to push in `d`); both are put back after it.
template <class Pull>
void AnyPull(const SearchLevel& level, Grid& grid, WalkMap& walk, const WalkMap::Rows& region, Pull&& pull) {
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = region[y]; bits != 0; bits &= bits - 1) {
      const int cursor = y * kBoardSize + std::countr_zero(bits);
      for (const Direction d : kDirections) {
        const int block = cursor + CellStep(d);
        const int back = cursor - CellStep(d);
        if (!IsObject(grid[block]) || !IsWalkable(grid[back])) continue;
        const uint8_t kind = grid[block];
        grid[block] = level.base[block];
        grid[cursor] = kind;
        if (CanPush(grid, cursor, d)) {
          walk.Set(cursor, false);
          walk.Set(block, true);
          pull(block, cursor, back, d);
          walk.Set(cursor, true);
          walk.Set(block, false);
        }
        grid[block] = kind;
        grid[cursor] = level.base[cursor];
      }
    }
  }
}

// The positions within a few pushes of the solved level, each with the
// fewest pushes it needs: a breadth-first search backwards from the solved
// level, pulling blocks off the targets (the cursor in each region the
// solved level leaves it), one layer of pulls after another. Every
// position it holds needs exactly the pushes of its layer; every position
// it does not hold needs at least Beyond() pushes, because each layer up to
// Beyond() - 1 was searched to its end. So A* may take the first as exact
// and raise its bound to Beyond() for the others, and a forward position
// that meets it has a solution of known length.
//
// Its rows are the best-first search's rows (SearchLevel: the blocks
// ascending, then the name of the cursor's region), so a forward row is
// looked up as it is. It is built only where the solved level is one
// position apart from the cursor's region: every object counts and every
// one is needed (with a spare block or an object that does not count the
// solved level is many positions, and the rest is left empty).
class Perimeter {
 public:
  struct Budget {
    size_t positions = 0;  // at most this many rows
    size_t bytes = 0;      // and this much memory
    // Asked now and then; true ends the search (the layers done stay).
    std::function<bool()> stop;
  };

  Perimeter(const SearchLevel& level, const Budget& budget);

  // Whether it holds anything (the level suits it and the budget let it
  // search a layer).
  bool Empty() const { return layers_.empty(); }
  // The fewest pushes from `row` to the solved level, when it holds the
  // row.
  std::optional<int> Distance(const uint16_t* row) const;
  // What every position it does not hold needs at least.
  int Beyond() const { return complete_ + 1; }
  // A lower bound on the pushes `row` needs, given another lower bound
  // `bound`: exact for a row it holds, at least Beyond() for one it does
  // not. A row whose cursor word names an exact square (kExactCursor) is
  // not a position it could hold, and keeps `bound`.
  int Bound(const uint16_t* row, int bound) const;
  // The fewest pushes from the row it holds to the solved level.
  std::vector<BlockPush> PushesFrom(const uint16_t* row) const;

  size_t size() const { return table_.size(); }
  size_t Bytes() const { return table_.Bytes(); }

 private:
  void Seed();
  void Pulls(uint32_t index);
  int LayerOf(uint32_t index) const;

  const SearchLevel& level_;
  StateTable table_;
  // layers_[k]: the index of the first row that needs k pushes.
  std::vector<uint32_t> layers_;
  int complete_ = -1;  // the last layer searched to its end

  Grid grid_{};
  std::array<uint16_t, kCellCount> slotAt_{};
  WalkMap walk_;
  std::vector<uint16_t> next_;
};

}  // namespace pw
