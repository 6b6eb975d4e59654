#pragma once

#include <functional>
#include <memory>

#include "level_tool/solver/deadlock_table.h"
#include "level_tool/solver/search_level.h"
#include "level_tool/solver/solver.h"

namespace pw {

struct SearchPlan {
  // Greedy: the position with the least lower bound next, for a solution
  // soon. Otherwise A*: the least pushes plus lower bound, for the fewest.
  bool greedy = false;
  // Greedy only: a target filled before one that comes earlier in the
  // packing order counts against a position, which keeps goal areas from
  // being filled from the door inwards. It only changes the order in which
  // positions are looked at.
  bool packing = false;
  // The pushes of the block pushed last are tried last, straight on last
  // of all: among positions as good as each other the one put in last is
  // taken, so a solution tends to keep with one block, which saves walking.
  bool lastBlockLast = true;
  // Greedy only: positions fall into cells by two features, the targets
  // filled in the packing order (filled with none before them in the order
  // empty) and the parts the walkable floor falls into; the search takes
  // the cells in turn, the least bound first within each, so that its
  // effort spreads over the ways of packing instead of following one
  // measure.
  bool features = false;
  // Greedy only: a counting block pushed onto the door of a goal room
  // (goal_rooms.h) is also taken on at once to the room's next target in
  // the packing order, as one move of several pushes, beside the plain
  // push; the search keeps every position it had, and the solution it
  // finds may have more pushes than it would have had.
  bool goalMacro = false;
  // Only solutions with fewer pushes than this; 0 for no bound.
  size_t fewerThan = 0;
  Pruning pruning;
  // The level's table of deadlocks of one or two blocks (deadlock_table.h),
  // shared by every search of a solve; none, no such pruning.
  const DeadlockTable* deadlocks = nullptr;
  // The solve's clock (StartClock) and when it ends the search; no clock,
  // no time limit.
  std::function<double()> clock;
  double maxSeconds = 0;
  size_t maxBytes = size_t{2} << 30;
};

// A best-first search over pushes that can be run in slices, so that two
// can take turns.
class BestFirstSearch {
 public:
  BestFirstSearch(const SearchLevel& level, const SearchPlan& plan);
  ~BestFirstSearch();
  BestFirstSearch(const BestFirstSearch&) = delete;
  BestFirstSearch& operator=(const BestFirstSearch&) = delete;

  // Looks at up to `positions` more positions; returns whether the search
  // has ended (see SearchBestFirst for how).
  bool Run(size_t positions);
  // The result once Run has returned true.
  SolveResult Result() const;

 private:
  class Search;
  std::unique_ptr<Search> search_;
};

// A best-first search over pushes. kSolved with the pushes; with A*, the
// solution has the fewest pushes below plan.fewerThan. kUnsolvable: no
// solution below plan.fewerThan. kTimeLimit and kMemoryLimit give the
// lower bound reached (A*).
SolveResult SearchBestFirst(const SearchLevel& level, const SearchPlan& plan);

}  // namespace pw
