#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "board/level_data.h"
#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"

namespace pw {

// What a solution's moves are counted against.
enum class MoveGoal {
  kPushesThenMoves,  // the fewest pushes, and of those solutions the fewest moves
  kMovesThenPushes,  // the fewest moves, and of those solutions the fewest pushes
};

// A solution's two counts in the order a goal compares them.
struct GoalCost {
  size_t first = 0;   // pushes, or moves for kMovesThenPushes
  size_t second = 0;  // moves, or pushes
};

struct MoveSearchResult {
  // kSolved with `arrows`, optimal for the goal; kUnsolvable when no
  // solution is within the bound; or the limit that stopped the search.
  SolveOutcome outcome = SolveOutcome::kUnsolvable;
  std::vector<Arrow> arrows;
  // Stopped at a limit: every solution costs at least this much, in the
  // goal's order (its second count is 0 when nothing is known of it).
  GoalCost lowerBound;
  size_t states = 0;  // positions (the blocks and the cursor's exact square) stored
  double seconds = 0;
};

// A best-first search under the game's move rule over the positions after
// each push (the blocks and the cursor's exact square), a push costing a
// push and the moves of the shortest walk to it and of the push itself. Costs compare by the goal's
// first count, then its second, each with the same admissible estimate of
// what is left added (the pushes a lone block needs to its target, for the
// targets and, when every block is needed, for the blocks; a push is a move
// too), so the first solved position taken is optimal for the goal.
// `bound`, the cost of a solution already known in the goal's order (its
// two counts as GoalCost holds them), keeps positions that cost more out of
// the tables. With `fewestPushesKnown` (no solution has fewer pushes than
// the bound's) the goal kPushesThenMoves is searched by moves among the
// solutions of those pushes, which takes far fewer positions than all those
// of fewer pushes. Counting blocks pushed where no target is reached
// are dropped when every block is needed; nothing else is pruned.
MoveSearchResult SearchFewestMoves(const LevelData& level, MoveGoal goal, const SolveLimits& limits,
                                   std::optional<std::pair<size_t, size_t>> bound = std::nullopt,
                                   bool fewestPushesKnown = false);

// The pushes of a run of arrow keys, as BlockPush from the level's start.
std::vector<BlockPush> PushesOfArrows(const LevelData& level, const std::vector<Arrow>& arrows);

}  // namespace pw
