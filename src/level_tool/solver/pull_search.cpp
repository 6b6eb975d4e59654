#include "level_tool/solver/pull_search.h"

#include <algorithm>
#include <cstring>

namespace pw {
namespace {

// The squares a lone block can stand on, as "targets" whose distances
// from every square PushDistances works out; cellTarget names each
// square's place among them, -1 for the others.
std::vector<int> StandingSquares(const SearchLevel& level, std::vector<int>& cellTarget) {
  std::vector<int> squares;
  cellTarget.assign(kCellCount, -1);
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!level.world.holds[cell]) continue;
    cellTarget[cell] = static_cast<int>(squares.size());
    squares.push_back(cell);
  }
  return squares;
}

}  // namespace

std::vector<std::vector<uint16_t>> SolvedRows(const SearchLevel& level) {
  // The objects that do not count may stand on any square off the
  // targets an object can stand on: each way of placing them, ascending.
  // (An object that can never move holds its start square, which no
  // other object can reach.)
  std::vector<bool> starts(kCellCount, false);
  for (int slot = level.counting; slot < level.objects; ++slot) starts[level.initial[slot]] = true;
  std::vector<int> free;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if ((level.world.holds[cell] || starts[cell]) && !level.analysis.target[cell]) free.push_back(cell);
  }
  const int others = level.objects - level.counting;
  std::vector<uint16_t> row(level.analysis.targets.begin(), level.analysis.targets.end());
  std::sort(row.begin(), row.end());
  row.resize(level.objects + 1);
  std::vector<size_t> place(others);
  for (int i = 0; i < others; ++i) place[i] = i;
  std::vector<std::vector<uint16_t>> rows;
  Grid grid;
  WalkMap walk;
  std::array<uint16_t, kCellCount> slotAt{};
  while (others == 0 || place.back() < free.size()) {
    for (int i = 0; i < others; ++i) row[level.counting + i] = static_cast<uint16_t>(free[place[i]]);
    level.Lay(row.data(), grid, walk, slotAt);
    WalkMap::Rows seen{};
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (!walk.Walks(cell) || WalkMap::Has(seen, cell)) continue;
      const WalkMap::Rows region = walk.Region(cell);
      for (size_t y = 0; y < seen.size(); ++y) seen[y] |= region[y];
      row.back() = static_cast<uint16_t>(WalkMap::Smallest(region));
      rows.push_back(row);
    }
    if (others == 0) break;
    // The next placement: the last place that can move on does, the ones
    // after it follow it.
    int i = others - 1;
    while (i > 0 && place[i] + (others - i) >= free.size()) --i;
    ++place[i];
    for (int k = i + 1; k < others; ++k) place[k] = place[k - 1] + 1;
  }
  return rows;
}

bool PullSearch::Suits(const SearchLevel& level) {
  const auto& solid = level.analysis.startOnSolid;
  return level.targets > 0 && level.EveryBlockNeeded() && level.objects - level.counting <= kMostOthers &&
         std::find(solid.begin(), solid.end(), true) == solid.end();
}

PullSearch::PullSearch(const SearchLevel& level, const Plan& plan)
    : level_(level),
      plan_(plan),
      distances_(level.world, StandingSquares(level, cellTarget_)),
      table_(level.objects + 1, plan.maxBytes),
      assignment_(level.counting, level.counting),
      othersAssignment_(level.objects - level.counting, level.objects - level.counting),
      column_(level.objects) {
  // The start's positions: its blocks with the cursor in each region it
  // walks to.
  std::vector<uint16_t> start = level.initial;
  start.push_back(0);
  level.Lay(start.data(), grid_, walk_, slotAt_);
  for (const Position p : level.analysis.startWalk) {
    start.back() = static_cast<uint16_t>(walk_.RegionName(CellIndex(p)));
    if (std::find(starts_.begin(), starts_.end(), start) == starts_.end()) starts_.push_back(start);
  }
  for (const std::vector<uint16_t>& row : SolvedRows(level)) {
    next_ = row;
    Insert(NodeTable::kNoParent, 0, 0, Bound(next_.data()));
  }
}

// The start's object on square initial[j] to this row's object i of the
// same kind costs the pushes a lone object needs from the one square to
// the other; the counting blocks and the others are assigned apart, and
// their sums add (each push moves one object).
int PullSearch::KindBound(const uint16_t* row, int begin, int end, Assignment& assignment) {
  const int n = end - begin;
  if (n == 0) return 0;
  costs_.resize(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) costs_[static_cast<size_t>(j) * n + i] = Cost(begin + j, row[begin + i]);
  }
  return assignment.Cheapest(costs_);
}

// The pushes that bring the start's object in place `slot` onto `cell`,
// at least: none where it stands already (also on a square no object can
// be pushed onto, where an object that never moves stays), else a lone
// object's.
int PullSearch::Cost(int slot, int cell) const {
  const int start = level_.initial[slot];
  if (cell == start) return 0;
  const int to = cellTarget_[cell];
  const uint16_t d = to < 0 ? PushDistances::kUnreachable : distances_.To(to, start);
  return d == PushDistances::kUnreachable ? Assignment::kNever : d;
}

int PullSearch::Bound(const uint16_t* row) {
  blocksBound_ = KindBound(row, 0, level_.counting, assignment_);
  othersBound_ = KindBound(row, level_.counting, level_.objects, othersAssignment_);
  return blocksBound_ >= Assignment::kNever || othersBound_ >= Assignment::kNever
             ? Assignment::kNever
             : blocksBound_ + othersBound_;
}

// next_ reached from `parent` (none for a solved row) by `move` (the push
// from next_ that undoes the pull), `pulls` from the solved level.
void PullSearch::Insert(uint32_t parent, uint16_t move, int pulls, int bound) {
  if (bound >= Assignment::kNever) return;
  if (plan_.fewerThan != 0 && static_cast<size_t>(pulls + bound) >= plan_.fewerThan) return;
  const auto reached = table_.Reach(next_.data(), pulls, full_);
  if (!reached) return;
  const uint32_t index = reached->first;
  NodeTable::Node& node = table_.At(index);
  node.parent = parent;
  node.move = move;
  node.pushes = static_cast<uint16_t>(pulls);
  node.bound = static_cast<uint16_t>(bound);
  node.expanded = false;
  queue_.Push(pulls + bound, bound, index);
}

void PullSearch::Expand(uint32_t index) {
  const uint16_t* row = table_.Row(index);
  current_.assign(row, row + level_.objects + 1);
  const int pulls = table_.At(index).pushes + 1;
  level_.Lay(current_.data(), grid_, walk_, slotAt_);
  const WalkMap::Rows region = walk_.Region(current_[level_.objects]);
  // Each pull moves one block: its column of the row's assignment changes,
  // which one augmenting path from the row's own assignment mends.
  Bound(current_.data());
  AnyPull(level_, grid_, walk_, region, [&](int block, int cursor, int back, Direction d) {
    next_ = current_;
    const int slot = slotAt_[block];
    level_.Move(next_.data(), slot, cursor);
    next_[level_.objects] = static_cast<uint16_t>(walk_.SmallestAfterPull(region, block, cursor, back));
    table_.Prefetch(next_.data());
    const bool counts = slot < level_.counting;
    const int begin = counts ? 0 : level_.counting;
    const int end = counts ? level_.counting : level_.objects;
    for (int j = begin; j < end; ++j) column_[j - begin] = Cost(j, cursor);
    const int moved = (counts ? assignment_ : othersAssignment_).Resolve(slot - begin, column_.data());
    const int kept = counts ? othersBound_ : blocksBound_;
    Insert(index, static_cast<uint16_t>(cursor * 4 + static_cast<int>(d)), pulls,
           moved >= Assignment::kNever || kept >= Assignment::kNever ? Assignment::kNever : moved + kept);
  });
}

bool PullSearch::IsStart(const uint16_t* row) const {
  const size_t bytes = sizeof(uint16_t) * (level_.objects + 1);
  return std::any_of(starts_.begin(), starts_.end(), [&](const std::vector<uint16_t>& start) {
    return std::memcmp(start.data(), row, bytes) == 0;
  });
}

bool PullSearch::Run(size_t positions) {
  uint32_t index = 0;
  for (size_t done = 0; !ended_ && done < positions; ++done) {
    if (full_ || !queue_.Pop(index, key_)) {
      ended_ = true;
      stoppedBy_ = full_ ? SolveOutcome::kMemoryLimit : SolveOutcome::kUnsolvable;
      break;
    }
    NodeTable::Node& node = table_.At(index);
    if (node.expanded) continue;
    if (IsStart(table_.Row(index))) {
      solved_ = index;
      ended_ = true;
      break;
    }
    node.expanded = true;
    ++expanded_;
    Expand(index);
    if ((expanded_ & 255) != 0) continue;
    if (plan_.clock && plan_.clock() > plan_.maxSeconds) {
      ended_ = true;
      stoppedBy_ = SolveOutcome::kTimeLimit;
    } else if (Bytes() > plan_.maxBytes) {
      ended_ = true;
      stoppedBy_ = SolveOutcome::kMemoryLimit;
    }
  }
  // As in the forward A*: the least key waiting bounds every solution,
  // and where a position found no room, the key of the one taken last.
  if (ended_ && !solved_ && stoppedBy_ != SolveOutcome::kUnsolvable) {
    lowerBound_ = static_cast<size_t>(full_ || queue_.empty() ? key_ : std::min(key_, queue_.LeastFirst()));
  }
  return ended_;
}

SolveResult PullSearch::Result() const {
  SolveResult result;
  result.states = table_.size();
  result.expanded = expanded_;
  result.bytes = Bytes();
  if (solved_) {
    result.outcome = SolveOutcome::kSolved;
    for (uint32_t index = *solved_; table_.At(index).parent != NodeTable::kNoParent;
         index = table_.At(index).parent) {
      const uint16_t move = table_.At(index).move;
      result.pushes.push_back({CellPosition(move / 4), static_cast<Direction>(move % 4)});
    }
    result.lowerBound = result.pushes.size();
    return result;
  }
  result.outcome = stoppedBy_;
  result.lowerBound = lowerBound_;
  return result;
}

}  // namespace pw
