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
  std::vector<uint16_t> row(level.analysis.targets.begin(), level.analysis.targets.end());
  std::sort(row.begin(), row.end());
  row.push_back(0);
  Grid grid;
  WalkMap walk;
  std::array<uint16_t, kCellCount> slotAt{};
  level.Lay(row.data(), grid, walk, slotAt);
  std::vector<std::vector<uint16_t>> rows;
  WalkMap::Rows seen{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!walk.Walks(cell) || WalkMap::Has(seen, cell)) continue;
    const WalkMap::Rows region = walk.Region(cell);
    for (size_t y = 0; y < seen.size(); ++y) seen[y] |= region[y];
    row.back() = static_cast<uint16_t>(WalkMap::Smallest(region));
    rows.push_back(row);
  }
  return rows;
}

bool PullSearch::Suits(const SearchLevel& level) {
  const auto& solid = level.analysis.startOnSolid;
  return level.targets > 0 && level.objects == level.counting && level.EveryBlockNeeded() &&
         std::find(solid.begin(), solid.end(), true) == solid.end();
}

PullSearch::PullSearch(const SearchLevel& level, const Plan& plan)
    : level_(level),
      plan_(plan),
      distances_(level.world, StandingSquares(level, cellTarget_)),
      table_(level.objects + 1, plan.maxBytes),
      assignment_(level.counting, level.counting),
      costs_(static_cast<size_t>(level.counting) * level.counting),
      column_(level.counting) {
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

// The start's block on square initial[j] to this row's block i costs the
// pushes a lone block needs from the one square to the other.
int PullSearch::Bound(const uint16_t* row) {
  const int n = level_.counting;
  for (int i = 0; i < n; ++i) {
    const int to = cellTarget_[row[i]];
    for (int j = 0; j < n; ++j) {
      const uint16_t d = to < 0 ? PushDistances::kUnreachable : distances_.To(to, level_.initial[j]);
      costs_[static_cast<size_t>(j) * n + i] = d == PushDistances::kUnreachable ? Assignment::kNever : d;
    }
  }
  return assignment_.Solve(costs_, targetOf_);
}

// next_ reached from `parent` (none for a solved row) by `move` (the push
// from next_ that undoes the pull), `pulls` from the solved level.
void PullSearch::Insert(uint32_t parent, uint16_t move, int pulls, int bound) {
  if (bound >= Assignment::kNever) return;
  if (plan_.fewerThan != 0 && static_cast<size_t>(pulls + bound) >= plan_.fewerThan) return;
  const auto [index, inserted] = table_.Insert(next_.data());
  if (inserted == NodeTable::Inserted::kFull) {
    full_ = true;
    return;
  }
  NodeTable::Node& node = table_.At(index);
  if (inserted == NodeTable::Inserted::kFound && pulls >= node.pushes) return;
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
    next_[level_.objects] = static_cast<uint16_t>(walk_.RegionName(back));
    const int to = cellTarget_[cursor];
    for (int j = 0; j < level_.counting; ++j) {
      const uint16_t pushes = to < 0 ? PushDistances::kUnreachable : distances_.To(to, level_.initial[j]);
      column_[j] = pushes == PushDistances::kUnreachable ? Assignment::kNever : pushes;
    }
    Insert(index, static_cast<uint16_t>(cursor * 4 + static_cast<int>(d)), pulls,
           assignment_.Resolve(slot, column_.data()));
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
