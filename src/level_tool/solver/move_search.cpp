#include "level_tool/solver/move_search.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "level_tool/solver/search_level.h"

namespace pw {
namespace {

constexpr int kNever = INT32_MAX;

// A position after a push: where it came from, its counts, and the push:
// the cursor's square before it and the direction's index.
struct Node {
  uint32_t parent;
  uint32_t pushes;
  uint32_t moves;
  uint16_t from;
  uint8_t direction;
};

// The goal's two counts packed so that the order of the numbers is the
// goal's order.
uint64_t Packed(MoveGoal goal, uint64_t pushes, uint64_t moves) {
  return goal == MoveGoal::kPushesThenMoves ? pushes << 32 | moves : moves << 32 | pushes;
}

// The pushes still needed from `row` at least: each target needs a block
// of its own and, when every block is needed, each block a target, at no
// fewer pushes than a lone block takes; an object that does not count
// standing on a target must be pushed off it. kNever when some target or
// needed block can reach no partner.
int Estimate(const SearchLevel& s, const uint16_t* row) {
  // The sum over the `outer` partners of the pushes to the nearest inner
  // one, for t and slot as (outer, inner) or (inner, outer).
  const auto nearest = [&](int outers, int inners, bool targetsOuter) {
    int sum = 0;
    for (int outer = 0; outer < outers; ++outer) {
      int least = kNever;
      for (int inner = 0; inner < inners; ++inner) {
        const uint16_t d =
            targetsOuter ? s.distances.To(outer, row[inner]) : s.distances.To(inner, row[outer]);
        if (d != PushDistances::kUnreachable) least = std::min<int>(least, d);
      }
      if (least == kNever) return kNever;
      sum += least;
    }
    return sum;
  };
  const int byTargets = nearest(s.targets, s.counting, true);
  const int byBlocks = s.EveryBlockNeeded() ? nearest(s.counting, s.targets, false) : 0;
  if (byTargets == kNever || byBlocks == kNever) return kNever;
  int others = 0;
  for (int slot = s.counting; slot < s.objects; ++slot) others += s.analysis.target[row[slot]];
  return std::max(byTargets, byBlocks) + others;
}

}  // namespace

MoveSearchResult SearchFewestMoves(const LevelData& level, MoveGoal goal, const SolveLimits& limits,
                                   std::optional<std::pair<size_t, size_t>> bound, bool fewestPushesKnown) {
  const std::function<double()> clock = StartClock(limits);
  MoveSearchResult result;
  if (!HasWholeStart(level)) {
    result.outcome = SolveOutcome::kUnsupported;
    return result;
  }
  const SearchLevel search(level);
  // With the fewest pushes known, the search goes by moves among the
  // solutions of those pushes: a position reached with more pushes is
  // another position, as it may have fewer moves but no pushes to spare.
  const bool withinPushes = goal == MoveGoal::kPushesThenMoves && bound && fewestPushesKnown;
  const MoveGoal ranking = withinPushes ? MoveGoal::kMovesThenPushes : goal;
  // A row: the objects' squares (the counting blocks first, each kind in
  // ascending order), the cursor's exact square, and within the pushes the
  // pushes made.
  const size_t cursorAt = static_cast<size_t>(search.objects);
  const size_t width = cursorAt + 1 + (withinPushes ? 1 : 0);
  std::vector<uint16_t> rows(search.initial.begin(), search.initial.end());
  rows.push_back(
      static_cast<uint16_t>(CellIndex(static_cast<int>(level.startX), static_cast<int>(level.startY))));
  if (withinPushes) rows.push_back(0);
  const auto rowAt = [&](uint32_t id) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(&rows[id * width]), width);
  };
  const auto hash = [&](uint32_t id) { return std::hash<std::u16string_view>()(rowAt(id)); };
  const auto equal = [&](uint32_t a, uint32_t b) { return rowAt(a) == rowAt(b); };
  std::unordered_set<uint32_t, decltype(hash), decltype(equal)> seen(1024, hash, equal);
  std::vector<Node> nodes{{UINT32_MAX, 0, 0, 0, 0}};
  // Each position's estimate, kept for its entries in the queue. The
  // estimate counts what the cursor can do once it has pushed; from a start
  // on a square greater than 0 it may push what it never could again, so
  // there it is 0. After a push the cursor stands on open floor.
  const bool startOnSolid = search.analysis.startOnSolid[rows[cursorAt]];
  std::vector<int> estimates{startOnSolid ? 0 : Estimate(search, rows.data())};
  seen.insert(0);
  using Entry = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> waiting;
  const auto costOf = [&](uint32_t id) {
    const uint64_t h = static_cast<uint64_t>(estimates[id]);
    return Packed(ranking, nodes[id].pushes + h, nodes[id].moves + h);
  };
  const uint64_t limit = !bound         ? UINT64_MAX
                         : withinPushes ? uint64_t{bound->second} << 32 | bound->first
                                        : uint64_t{bound->first} << 32 | bound->second;
  // Within the pushes, no position may need more of them than the bound.
  const auto overPushes = [&](uint64_t pushes) { return withinPushes && pushes > bound->first; };
  if (estimates[0] != kNever && costOf(0) <= limit && !overPushes(static_cast<uint64_t>(estimates[0])))
    waiting.push({costOf(0), 0});
  // Each position: its row, its node and estimate, its place in the set
  // (some four words and a pointer) and its entries waiting.
  const size_t perPosition = width * sizeof(uint16_t) + sizeof(Node) + sizeof(int) + 48 + sizeof(Entry);
  Grid grid;
  WalkMap walk;
  std::array<uint16_t, kCellCount> slotAt{};
  size_t expanded = 0;
  uint64_t reached = 0;  // the cost last taken: no solution costs less
  const auto finish = [&](SolveOutcome outcome) {
    result.outcome = outcome;
    result.states = nodes.size();
    result.seconds = clock();
    if (outcome == SolveOutcome::kTimeLimit || outcome == SolveOutcome::kMemoryLimit) {
      if (withinPushes) {
        result.lowerBound = {bound->first, static_cast<size_t>(reached >> 32)};
      } else {
        result.lowerBound.first = reached >> 32;
        // The second count bounds the solutions whose first count is the
        // bound's: those the goal compares next.
        if (bound && (reached >> 32) == (limit >> 32)) result.lowerBound.second = reached & UINT32_MAX;
      }
    }
    return result;
  };
  // The cursor's walk from a square without pushing: each square's moves,
  // the arrow that first reached it and the square it came from (an arrow
  // by the edge's clamp need not step one square).
  std::array<int16_t, kCellCount> far{};
  std::array<uint8_t, kCellCount> came{};
  std::array<uint16_t, kCellCount> before{};
  std::vector<int> order;
  order.reserve(kCellCount);
  const auto walkFrom = [&](int cursor) {
    far.fill(-1);
    order.assign(1, cursor);
    far[cursor] = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      for (const Direction d : kDirections) {
        const ArrowStep step = PlayArrow(GridSquares{grid}, CellPosition(order[i]), d);
        const int to = CellIndex(step.cursor);
        if (step.pushed || far[to] >= 0) continue;
        far[to] = static_cast<int16_t>(far[order[i]] + 1);
        came[to] = static_cast<uint8_t>(d);
        before[to] = static_cast<uint16_t>(order[i]);
        order.push_back(to);
      }
    }
  };
  while (!waiting.empty()) {
    const auto [cost, id] = waiting.top();
    waiting.pop();
    if (cost != costOf(id)) continue;  // reached more cheaply since
    reached = cost;
    if (search.Solved(&rows[id * width])) {
      std::vector<uint32_t> path;
      for (uint32_t at = id; nodes[at].parent != UINT32_MAX; at = nodes[at].parent) path.push_back(at);
      for (auto at = path.rbegin(); at != path.rend(); ++at) {
        // The walk to the push, found again on the position before it.
        const uint32_t parent = nodes[*at].parent;
        search.Lay(&rows[parent * width], grid, walk, slotAt);
        walkFrom(rows[parent * width + cursorAt]);
        std::vector<Arrow> steps;
        for (int square = nodes[*at].from; far[square] > 0; square = before[square]) {
          steps.push_back({kDirections[came[square]], false});
        }
        result.arrows.insert(result.arrows.end(), steps.rbegin(), steps.rend());
        result.arrows.push_back({kDirections[nodes[*at].direction], true});
      }
      return finish(SolveOutcome::kSolved);
    }
    if (++expanded % 256 == 0 && clock() > limits.maxSeconds) return finish(SolveOutcome::kTimeLimit);
    search.Lay(&rows[id * width], grid, walk, slotAt);
    walkFrom(rows[id * width + cursorAt]);
    for (const int square : order) {
      for (const Direction d : kDirections) {
        const ArrowStep step = PlayArrow(GridSquares{grid}, CellPosition(square), d);
        if (!step.pushed) continue;
        const int to = CellIndex(step.cursor);
        const Node& from = nodes[id];
        const Node next{id, from.pushes + 1, from.moves + static_cast<uint32_t>(far[square]) + 1,
                        static_cast<uint16_t>(square), static_cast<uint8_t>(d)};
        const int slot = slotAt[to];
        const int onto = to + CellStep(d);
        // A counting block where no target is reached spoils the level
        // when every block is needed.
        if (slot < search.counting && search.EveryBlockNeeded() && !search.analysis.live[onto]) continue;
        if ((nodes.size() + 1) * perPosition > limits.maxBytes) return finish(SolveOutcome::kMemoryLimit);
        const size_t start = rows.size();
        rows.insert(rows.end(), rows.begin() + static_cast<std::ptrdiff_t>(id * width),
                    rows.begin() + static_cast<std::ptrdiff_t>(id * width + width));
        uint16_t* row = &rows[start];
        search.Move(row, slot, onto);
        row[cursorAt] = static_cast<uint16_t>(to);
        if (withinPushes) row[cursorAt + 1] = static_cast<uint16_t>(next.pushes);
        const int estimate = Estimate(search, row);
        const uint64_t nextCost = Packed(ranking, static_cast<uint64_t>(next.pushes) + estimate,
                                         static_cast<uint64_t>(next.moves) + estimate);
        if (estimate == kNever || nextCost > limit ||
            overPushes(static_cast<uint64_t>(next.pushes) + estimate)) {
          rows.resize(start);
          continue;
        }
        nodes.push_back(next);
        estimates.push_back(estimate);
        const uint32_t nextId = static_cast<uint32_t>(nodes.size() - 1);
        const auto [at, inserted] = seen.insert(nextId);
        if (!inserted) {
          nodes.pop_back();
          estimates.pop_back();
          rows.resize(start);
          const uint32_t knownId = *at;
          if (nextCost >= costOf(knownId)) continue;
          nodes[knownId] = next;
          waiting.push({nextCost, knownId});
          continue;
        }
        waiting.push({nextCost, nextId});
      }
    }
  }
  return finish(SolveOutcome::kUnsolvable);
}

std::vector<BlockPush> PushesOfArrows(const LevelData& level, const std::vector<Arrow>& arrows) {
  Board board = level.field;
  Position cursor{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  std::vector<BlockPush> pushes;
  for (const Arrow& arrow : arrows) {
    const bool pushed = StepCursor(board, cursor, arrow.direction);
    if (pushed != arrow.push) throw std::logic_error("the arrows do not play as they say");
    if (pushed) pushes.push_back({cursor, arrow.direction});
  }
  return pushes;
}

}  // namespace pw
