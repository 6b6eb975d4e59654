#include "level_tool/solver/solver.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "level_tool/core/describe.h"
#include "level_tool/solver/best_first.h"
#include "level_tool/solver/pull_search.h"
#include "level_tool/solver/search_level.h"

namespace pw {
namespace {

using Clock = std::chrono::steady_clock;

// What makes a level unsolvable before any search, if anything.
std::string HopelessReason(const SearchLevel& level, const Pruning& pruning) {
  if (level.counting < level.targets) {
    return "the level has " + std::to_string(level.targets) + " targets but only " +
           std::to_string(level.counting) + " counting blocks that can move";
  }
  // From a start square greater than 0 the first push may be one that the
  // cursor can never make again; the push distances know only the others.
  const auto& solid = level.analysis.startOnSolid;
  if (!pruning.deadSquares || std::find(solid.begin(), solid.end(), true) != solid.end()) return "";
  int live = 0;
  for (int slot = 0; slot < level.counting; ++slot) live += level.distances.Live(level.initial[slot]);
  if (live < level.targets) return "too few counting blocks can ever reach a target";
  for (int t = 0; t < level.targets; ++t) {
    bool reached = false;
    for (int slot = 0; slot < level.counting; ++slot) {
      reached = reached || level.distances.To(t, level.initial[slot]) != PushDistances::kUnreachable;
    }
    const Position p = CellPosition(level.analysis.targets[t]);
    if (!reached) return "no block can ever be pushed onto the target " + SquareText(p.x, p.y);
  }
  return "";
}

// Four greedy searches take turns, in slices that grow, each with its
// share of the positions and of the memory, all with the goal rooms'
// macros: the search in the space of features (three shares), the same
// trying the pushes of the block pushed last first (two), and the bound
// alone trying the block pushed last first, and the bound alone (one
// each). Greedy searches are easily led astray by the order of positions
// that look as good as each other, and where one is lost the others often
// are not; the feature searches have the most shares because they are lost
// least often (on the hard suite, levels/suite/hard/, each settles 38 or 39
// of the 41 alone, and between them 40). Each looks at every position in
// the end, so the first to end settles the level; one that runs out of its
// share of the memory leaves the rest to the others.
SolveResult FindAny(const SearchLevel& level, const SolveOptions& options,
                    const std::function<double()>& clock) {
  struct Share {
    bool features, lastBlockLast, goalMacro;
    size_t shares;
  };
  constexpr Share kShares[] = {
      {true, false, true, 3}, {true, true, true, 2}, {false, true, true, 1}, {false, false, true, 1}};
  size_t all = 0;
  for (const Share& share : kShares) all += share.shares;
  SearchPlan plan;
  plan.greedy = true;
  plan.pruning = options.pruning;
  // The deadlock table, the frozen targets and the corral search are A*'s:
  // in the greedy searches they change which positions look as good as
  // each other, and so the way each goes, more than they cut (with the
  // frozen targets two levels of the hard suite took twice the positions
  // or more, and with the corral search one 5.4 million in place of 0.6).
  // The near pairs stay: with them the greedy searches settle Foundry-101
  // of the hard suite at once, which none settled without them, and the
  // hard suite in less than half the positions in all.
  plan.pruning.frozenTargets = false;
  plan.pruning.corralSearch = false;
  plan.clock = clock;
  plan.maxSeconds = options.limits.maxSeconds;
  std::vector<std::unique_ptr<BestFirstSearch>> searches;
  for (const Share& share : kShares) {
    plan.features = share.features;
    plan.lastBlockLast = share.lastBlockLast;
    plan.goalMacro = share.goalMacro;
    plan.maxBytes = options.limits.maxBytes / all * share.shares;
    searches.push_back(std::make_unique<BestFirstSearch>(level, plan));
  }
  std::vector<bool> running(searches.size(), true);
  for (size_t slice = 1024;; slice = std::min<size_t>(slice * 2, 1 << 16)) {
    for (size_t i = 0; i < searches.size(); ++i) {
      if (!running[i] || !searches[i]->Run(slice * kShares[i].shares)) continue;
      running[i] = false;
      SolveResult result = searches[i]->Result();
      const bool othersRun = std::find(running.begin(), running.end(), true) != running.end();
      if (result.outcome == SolveOutcome::kMemoryLimit && othersRun) continue;
      for (size_t j = 0; j < searches.size(); ++j) {
        if (j == i) continue;
        result.states += searches[j]->Result().states;
        result.expanded += searches[j]->Result().expanded;
        result.bytes += searches[j]->Result().bytes;
      }
      return result;
    }
  }
}

// The slices in which the searches for the fewest pushes from both ends
// take turns: the backward search three to the forward search's one. On
// the hard suite the levels the forward search proves it proves within a
// second alone; those the backward search proves took it up to three
// times as many positions.
constexpr size_t kTurn = size_t{1} << 14;
constexpr size_t kBackwardTurns = 3;

// The greedy search's solution, then A* for one with fewer pushes, from the
// start and, where the level suits it, from the solved level backwards
// (pull_search.h), the two taking turns with half the memory each: the
// first to settle the question settles it.
SolveResult Shorten(const SearchLevel& level, const SolveOptions& options,
                    const std::function<double()>& clock, const DeadlockTable* deadlocks, SolveResult found) {
  const bool both = PullSearch::Suits(level);
  SearchPlan plan;
  plan.pruning = options.pruning;
  plan.deadlocks = deadlocks;
  plan.clock = clock;
  plan.maxSeconds = options.limits.maxSeconds;
  plan.maxBytes = both ? options.limits.maxBytes / 2 : options.limits.maxBytes;
  plan.fewerThan = found.pushes.size();
  BestFirstSearch forward(level, plan);
  std::optional<PullSearch> backward;
  if (both)
    backward.emplace(level, PullSearch::Plan{found.pushes.size(), plan.maxBytes, clock, plan.maxSeconds});
  const auto settles = [](const SolveResult& r) {
    return r.outcome == SolveOutcome::kSolved || r.outcome == SolveOutcome::kUnsolvable;
  };
  // `fewer`: the answer of the search that settled the question, else the
  // forward search's at its limit; `other`: the other search's result
  // once it is known, for its figures and, at a limit, its bound. The
  // backward search, once ended, is let go (its memory with it); when it
  // ends at a limit the forward search goes on alone.
  SolveResult fewer;
  std::optional<SolveResult> other;
  for (;;) {
    if (forward.Run(kTurn)) {
      fewer = forward.Result();
      // Stopped at a limit, the forward search leaves the rest to the
      // backward one, which stops at the same clock or settles it.
      if (backward && !settles(fewer)) {
        while (!backward->Run(kTurn)) {
        }
        other = backward->Result();
        backward.reset();
        if (settles(*other)) std::swap(fewer, *other);
      }
      break;
    }
    if (!backward || !backward->Run(kTurn * kBackwardTurns)) continue;
    other = backward->Result();
    backward.reset();
    if (settles(*other)) {
      fewer = *other;
      other = forward.Result();
      break;
    }
  }
  // The backward search still going when the forward one settled it.
  if (backward) other = backward->Result();
  size_t otherStates = 0, otherExpanded = 0, otherBytes = 0;
  if (other) {
    otherStates = other->states, otherExpanded = other->expanded, otherBytes = other->bytes;
    if (!settles(fewer)) fewer.lowerBound = std::max(fewer.lowerBound, other->lowerBound);
  }
  found.states += fewer.states + otherStates;
  found.expanded += fewer.expanded + otherExpanded;
  // The greedy searches' tables are gone by then.
  found.bytes = std::max(found.bytes, fewer.bytes + otherBytes);
  switch (fewer.outcome) {
    case SolveOutcome::kSolved:
      found.pushes = fewer.pushes;
      found.optimal = true;
      break;
    case SolveOutcome::kUnsolvable: found.optimal = true; break;
    default:
      found.lowerBound = std::max(found.lowerBound, fewer.lowerBound);
      found.stoppedBy = fewer.outcome;
      break;
  }
  if (found.optimal) found.lowerBound = found.pushes.size();
  return found;
}

}  // namespace

std::function<double()> StartClock(const SolveLimits& limits) {
  if (limits.clock) return limits.clock;
  return [started = Clock::now()] { return std::chrono::duration<double>(Clock::now() - started).count(); };
}

SolveResult SolveLevel(const LevelData& level, const SolveOptions& options) {
  const std::function<double()> clock = StartClock(options.limits);
  SolveResult result;
  if (!HasWholeStart(level)) {
    result.outcome = SolveOutcome::kUnsupported;
    result.reason = "the start position is not a whole square of the field";
    return result;
  }
  const SearchLevel search(level);
  const auto finish = [&](SolveResult r) {
    r.seconds = clock();
    return r;
  };
  if (search.targets == 0) {
    result.outcome = SolveOutcome::kSolved;
    result.optimal = true;
    return finish(result);
  }
  result.reason = HopelessReason(search, options.pruning);
  if (!result.reason.empty()) return finish(result);

  result = FindAny(search, options, clock);
  if (result.outcome == SolveOutcome::kUnsolvable)
    result.reason = "no sequence of pushes covers every target";
  if (result.outcome == SolveOutcome::kSolved) {
    result.optimal = result.pushes.size() == result.lowerBound;
    if (!result.optimal && options.mode == SolveMode::kFewestPushes) {
      // The deadlock table, for A*: its small searches count against the
      // time limit on the solve's clock, and may take a tenth of the time
      // left at most; its few kilobytes are left out of the memory limit,
      // and so are the small searches' (a few hundred positions at a time).
      DeadlockTable deadlocks;
      if (options.pruning.deadlockTable) {
        const double now = clock();
        const double until = now + (options.limits.maxSeconds - now) / 10;
        deadlocks.Build(search, DeadlockTable::BudgetFor(search), [&] { return clock() > until; });
      }
      result = Shorten(search, options, clock, options.pruning.deadlockTable ? &deadlocks : nullptr, result);
    }
  }
  return finish(result);
}

}  // namespace pw
