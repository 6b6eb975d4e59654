#pragma once

// The best-first search itself, shared by its two files: best_first.cpp
// (the table, the open list, the run) and best_first_expand.cpp (the pushes
// of a position, their pruning and bounds).

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "level_tool/solver/assignment.h"
#include "level_tool/solver/best_first.h"
#include "level_tool/solver/bucket_queue.h"
#include "level_tool/solver/corrals.h"
#include "level_tool/solver/deadlock_table.h"
#include "level_tool/solver/frozen_blocks.h"
#include "level_tool/solver/frozen_targets.h"
#include "level_tool/solver/frozen_walls.h"
#include "level_tool/solver/goal_rooms.h"
#include "level_tool/solver/near_pairs.h"
#include "level_tool/solver/node_table.h"

namespace pw {
namespace best_first {

// In the greedy search with the packing order, what a target filled out of
// its order weighs against a push of the lower bound.
constexpr int kPackingWeight = 2;

// The share of the search's memory the distance tables of held targets
// may take (frozen_walls.h); past it the level's own distances serve.
constexpr size_t kWallShare = 8;

// A node's move: the block's square times four plus the arrow, and above
// that the length of the run of pushes (a tunnel passage) less one.
constexpr int kRunShift = 11;
inline uint16_t PackMove(int block, Direction d, int run) {
  return static_cast<uint16_t>((block * 4 + static_cast<int>(d)) | (run - 1) << kRunShift);
}
// The move of a goal macro, whose pushes are kept beside the table: a run
// longer than any passage of the field can be.
constexpr uint16_t kMacroMove = 0x1F << kRunShift;

}  // namespace best_first

class BestFirstSearch::Search {
 public:
  Search(const SearchLevel& level, const SearchPlan& plan);
  bool Run(size_t positions);
  SolveResult Result() const;

 private:
  void Seed();
  void Expand(uint32_t index);
  void ExpandRegion(uint32_t index);
  void Child(uint32_t parent, int block, Direction d, bool regionKnown);
  bool Pruned(uint8_t kind, int from, int to, Direction d);
  int ChildBound(uint8_t kind, int slot, int from, int to, int run);
  void Insert(uint32_t parent, uint16_t move, int pushes, int bound);
  void GoalMacro(uint32_t parent, int slot, int to, Direction d, int run);
  void KeepMacro(uint32_t index, uint16_t move);
  // The square the last push of the move into `index` left its block on,
  // and its arrow.
  std::pair<int, Direction> LastPush(uint32_t index) const;
  // The assignment bound of the counting blocks of `row`, with targetOf_
  // for each counting slot, with the targets held_ and distances_.
  int BlocksBound(const uint16_t* row);
  // The same with the targets `held` and their distances, solved by
  // `assignment`.
  int BoundWith(const uint16_t* row, FrozenWalls::Set held, const PushDistances& distances,
                Assignment& assignment, std::vector<int>& targetOf);
  int Cost(int t, int cell) const { return CostWith(t, cell, held_, *distances_); }
  int CostWith(int t, int cell, FrozenWalls::Set held, const PushDistances& distances) const;
  // The child's held targets, its block pushed from `from` onto `to` and
  // grid_ showing it.
  FrozenWalls::Set ChildHeld(int from, int to);
  bool CanPush(int block, Direction d) const { return pw::CanPush(grid_, block, d); }
  uint16_t RegionName(int from) { return static_cast<uint16_t>(walk_.RegionName(from)); }
  std::vector<BlockPush> PathTo(uint32_t index) const;
  bool OutOfBudget(SolveResult& result) const;
  size_t StopBound(int key);
  int OutOfOrder(const uint16_t* row);
  int FeatureCell(const uint16_t* row);
  bool Next(uint32_t& index, int& key);
  size_t QueueBytes() const;

  const SearchLevel& level_;
  SearchPlan plan_;
  NodeTable table_;
  BucketQueue queue_;
  std::vector<BucketQueue> cells_;  // with plan_.features: a queue for each cell
  size_t turn_ = 0;                 // the cell whose turn is next
  Assignment assignment_;
  FrozenBlocks frozen_;
  FrozenTargets frozenTargets_;
  // A* only: the targets held for good are walls (frozen_walls.h). A
  // child whose push holds more is solved afresh by childAssignment_, so
  // that assignment_ keeps the parent's solution its siblings mend.
  bool frozenWalls_ = false;
  FrozenWalls walls_;
  Assignment childAssignment_;
  std::vector<int> childTargetOf_;
  Corrals corrals_;
  CorralSearch corralSearch_;
  NearPairs nearPairs_;
  GoalRooms rooms_;
  // The pushes of each position reached last by a goal macro, and what
  // they hold.
  std::unordered_map<uint32_t, std::vector<BlockPush>> macros_;
  size_t macroBytes_ = 0;
  std::vector<BlockPush> macroPushes_;  // the macro being put in
  std::vector<Push> route_;
  std::optional<uint32_t> solved_;
  bool full_ = false;
  bool ended_ = false;
  size_t expanded_ = 0;
  SolveResult result_;
  int key_ = 0;        // the key of the position expanded last
  int seedBound_ = 0;  // the least lower bound of the start positions

  // The position being expanded.
  Grid grid_{};
  std::array<uint16_t, kCellCount> slotAt_{};
  WalkMap walk_;
  WalkMap::Rows region_{};
  std::vector<uint16_t> current_;
  int pushes_ = 0;
  int blocksBound_ = 0;                       // the assignment bound
  bool boundHolds_ = true;                    // it is a lower bound (see Expand)
  FrozenWalls::Set held_ = 0;                 // its targets held for good
  const PushDistances* distances_ = nullptr;  // and its distances
  int sparesOnTargets_ = 0;                   // non-counting objects that must leave a target: a push each
  int live_ = 0;                              // counting blocks on live squares
  std::vector<int> targetOf_, parentTargetOf_;
  std::vector<int> costs_;
  std::vector<int> column_;
  std::vector<uint16_t> next_;
  std::vector<Push> corralPushes_;
  std::array<bool, kCellCount> filled_{};
};

}  // namespace pw
