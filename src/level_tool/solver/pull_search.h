#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "level_tool/solver/assignment.h"
#include "level_tool/solver/bucket_queue.h"
#include "level_tool/solver/node_table.h"
#include "level_tool/solver/push_distances.h"
#include "level_tool/solver/search_level.h"
#include "level_tool/solver/solver.h"

namespace pw {

// The solved level's rows: the blocks on the targets, the objects that do
// not count in each way of placing them off the targets, once with the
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

// A* backwards: from the solved level (every region the cursor can be left
// in) towards the start, one pull at a time (AnyPull), the
// position with the least pulls plus bound next. A position's bound is the
// cheapest way to bring the start's blocks onto its blocks' squares, each
// at the fewest pushes a lone block needs from its start square (a minimum
// cost assignment, as the forward bound is to the targets): no sequence of
// pushes from the start reaches the position in fewer. The first start
// position it takes ends it with the fewest pushes; where the forward
// search's bound is weak (goal rooms packed in an order) this one is often
// strong, and the other way round, so the two take turns (solver.cpp).
//
// It suits a level where every counting block is needed (so the solved
// level has them on the targets), with at most kMostOthers objects that do
// not count (the solved level is then a position for each way of placing
// them off the targets), and whose start is not on a square greater than
// 0 (from there the first push may be one no position can be pulled back
// to).
class PullSearch {
 public:
  struct Plan {
    size_t fewerThan = 0;  // only solutions with fewer pushes; 0 for no bound
    size_t maxBytes = size_t{2} << 30;
    std::function<double()> clock;  // with maxSeconds; none, no time limit
    double maxSeconds = 0;
  };

  // The most objects that do not count: the solved level is a position
  // for each way of placing them.
  static constexpr int kMostOthers = 2;
  static bool Suits(const SearchLevel& level);
  PullSearch(const SearchLevel& level, const Plan& plan);

  // Looks at up to `positions` more positions; returns whether it has
  // ended.
  bool Run(size_t positions);
  // Once Run has returned true: kSolved with the fewest pushes (below
  // plan.fewerThan), kUnsolvable when there are none below it, or the
  // limit it stopped at, with the least pulls plus bound still waiting as
  // the lower bound.
  SolveResult Result() const;

 private:
  int Bound(const uint16_t* row);
  int KindBound(const uint16_t* row, int begin, int end, Assignment& assignment);
  int Cost(int slot, int cell) const;
  void Insert(uint32_t parent, uint16_t move, int pulls, int bound);
  void Expand(uint32_t index);
  bool IsStart(const uint16_t* row) const;
  size_t Bytes() const { return table_.Bytes() + queue_.Bytes(); }

  const SearchLevel& level_;
  Plan plan_;
  // cellTarget_[cell]: the square's place among the squares a block can
  // stand on, whose distances from every square distances_ holds.
  std::vector<int> cellTarget_;
  PushDistances distances_;
  NodeTable table_;
  BucketQueue queue_;
  Assignment assignment_, othersAssignment_;
  int blocksBound_ = 0, othersBound_ = 0;  // of the row Bound saw last
  std::vector<int> costs_, column_;
  std::vector<std::vector<uint16_t>> starts_;
  std::optional<uint32_t> solved_;
  bool full_ = false, ended_ = false;
  SolveOutcome stoppedBy_ = SolveOutcome::kUnsolvable;
  size_t expanded_ = 0;
  int key_ = 0;            // the key of the position taken last
  size_t lowerBound_ = 0;  // at a limit

  Grid grid_{};
  std::array<uint16_t, kCellCount> slotAt_{};
  WalkMap walk_;
  std::vector<uint16_t> current_, next_;
};

}  // namespace pw
