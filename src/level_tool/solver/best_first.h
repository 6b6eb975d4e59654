#pragma once

#include <chrono>

#include "level_tool/solver/search_level.h"
#include "level_tool/solver/solver.h"

namespace pw {

struct SearchPlan {
  // Greedy: the position with the least lower bound next, for a solution
  // soon. Otherwise A*: the least pushes plus lower bound, for the fewest.
  bool greedy = false;
  // Only solutions with fewer pushes than this; 0 for no bound.
  size_t fewerThan = 0;
  Pruning pruning;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  size_t maxBytes = size_t{2} << 30;
};

// A best-first search over pushes. kSolved with the pushes; with A*, the
// solution has the fewest pushes below plan.fewerThan. kUnsolvable: no
// solution below plan.fewerThan. kTimeLimit and kMemoryLimit give the
// lower bound reached (A*).
SolveResult SearchBestFirst(const SearchLevel& level, const SearchPlan& plan);

}  // namespace pw
