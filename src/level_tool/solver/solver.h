#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/movement.h"

namespace pw {

struct SolveLimits {
  double maxSeconds = 60;
  size_t maxBytes = size_t{2} << 30;  // memory for the positions seen and waiting
  // The seconds since the solve began, which maxSeconds is measured on;
  // empty for the steady clock. A test gives a clock of its own, so that
  // where a search stops never depends on the machine's speed.
  std::function<double()> clock;
};

// The clock a solve reads: limits.clock, or the steady clock started now.
std::function<double()> StartClock(const SolveLimits& limits);

enum class SolveOutcome {
  kSolved,
  kUnsolvable,   // every position reachable from the start has been searched
  kTimeLimit,    // the search ran out of time before it found a solution
  kMemoryLimit,  // the search ran out of memory before it found a solution
  kUnsupported,  // a start position that is not a whole square
};

// One push: the block's square before it moves, and the arrow key.
struct BlockPush {
  Position block;
  Direction direction;
  bool operator==(const BlockPush&) const = default;
};

struct SolveResult {
  SolveOutcome outcome = SolveOutcome::kUnsolvable;
  std::vector<BlockPush> pushes;  // kSolved: the solution
  // kSolved: whether no solution has fewer pushes (the search proved it).
  bool optimal = false;
  // Every solution has at least this many pushes (when kSolved and not
  // optimal, or when the search stopped at a limit).
  size_t lowerBound = 0;
  // kSolved but not optimal: the search for fewer pushes stopped at this
  // limit (kTimeLimit or kMemoryLimit); kSolved when it never ran.
  SolveOutcome stoppedBy = SolveOutcome::kSolved;
  size_t states = 0;    // distinct positions stored
  size_t expanded = 0;  // positions whose pushes were generated
  size_t bytes = 0;     // the most memory the searches' tables held at once
  double seconds = 0;
  std::string reason;  // what made the level unsolvable or unsupported
};

enum class SolveMode {
  kFewestPushes,  // a solution with the fewest pushes, and the proof when it fits the limits
  kAny,           // some solution, as fast as the search finds one
};

// The kinds of pruning; each never loses a solution with the fewest
// pushes, and each can be switched off to show that.
struct Pruning {
  bool deadSquares = true;    // blocks where no target can be reached; too few blocks for the targets
  bool frozenBlocks = true;   // blocks that can never move again, alone or holding each other
  bool corrals = true;        // areas shut off from the cursor whose blocks must move first
  bool tunnels = true;        // a block in a one-wide passage is pushed on through it
  bool deadlockTable = true;  // one block, or two side by side, that cannot get home alone
  bool frozenTargets = true;  // blocks frozen on targets wall the others off from the targets left
  bool corralSearch = true;   // a corral that must change whose blocks alone cannot get home
  bool nearPairs = true;      // two blocks within two squares of each other that cannot both get home
  // The search for the fewest pushes: counting blocks frozen on targets are
  // walls for the other blocks' distances (frozen_walls.h).
  bool frozenWalls = true;
};

struct SolveOptions {
  SolveMode mode = SolveMode::kFewestPushes;
  SolveLimits limits;
  Pruning pruning;
};

// Solves a level under the game's exact movement rules (see
// docs/level-tool.md). kAny runs a greedy best-first search; kFewestPushes
// runs it first for a solution and then an A* search with an admissible
// lower bound for one with fewer pushes, until the limits; the result says
// whether the optimum was proven.
SolveResult SolveLevel(const LevelData& level, const SolveOptions& options = {});

}  // namespace pw
