#include "level_tool/solver/best_first.h"

#include <algorithm>

#include "level_tool/solver/best_first_search.h"

namespace pw {

using namespace best_first;

BestFirstSearch::Search::Search(const SearchLevel& level, const SearchPlan& plan)
    : level_(level),
      plan_(plan),
      table_(level.objects + 1, plan.maxBytes),
      assignment_(level.targets, level.counting),
      frozen_(level),
      frozenTargets_(level),
      frozenWalls_(plan.pruning.frozenWalls && !plan.greedy),
      walls_(level),
      childAssignment_(level.targets, level.counting),
      corrals_(level),
      corralSearch_(level),
      nearPairs_(level),
      rooms_(level),
      costs_(static_cast<size_t>(level.targets) * level.counting),
      column_(level.targets) {
  result_.outcome = SolveOutcome::kUnsolvable;
  frozenWalls_ = frozenWalls_ && walls_.Usable();
  distances_ = &level.distances;
  Seed();
}

// The assignment's cost of a block on `cell` for target t. Without the
// dead square pruning a block that can never reach the target costs
// nothing, which keeps the bound a lower bound. A block holding a target
// for good costs nothing there and can serve no other, and its target
// takes no other block.
int BestFirstSearch::Search::CostWith(int t, int cell, FrozenWalls::Set held,
                                      const PushDistances& distances) const {
  if (held != 0) {
    const int own = walls_.TargetAt(cell);
    if (own >= 0 && (held >> own & 1) != 0) return own == t ? 0 : Assignment::kNever;
    if ((held >> t & 1) != 0) return Assignment::kNever;
  }
  const uint16_t d = distances.To(t, cell);
  if (d != PushDistances::kUnreachable) return d;
  return plan_.pruning.deadSquares ? Assignment::kNever : 0;
}

int BestFirstSearch::Search::BoundWith(const uint16_t* row, FrozenWalls::Set held,
                                       const PushDistances& distances, Assignment& assignment,
                                       std::vector<int>& targetOf) {
  const int n = level_.counting;
  for (int t = 0; t < level_.targets; ++t) {
    for (int j = 0; j < n; ++j) costs_[static_cast<size_t>(t) * n + j] = CostWith(t, row[j], held, distances);
  }
  return assignment.Solve(costs_, targetOf);
}

int BestFirstSearch::Search::BlocksBound(const uint16_t* row) {
  return BoundWith(row, held_, *distances_, assignment_, targetOf_);
}

// Targets filled while one before them in the packing order is empty.
int BestFirstSearch::Search::OutOfOrder(const uint16_t* row) {
  int firstEmpty = level_.targets;
  for (int slot = 0; slot < level_.counting; ++slot) filled_[row[slot]] = true;
  for (const int t : level_.analysis.targets) {
    if (!filled_[t]) firstEmpty = std::min<int>(firstEmpty, level_.packingRank[t]);
  }
  int late = 0;
  for (int slot = 0; slot < level_.counting; ++slot) {
    late += level_.packingRank[row[slot]] > firstEmpty;
    filled_[row[slot]] = false;
  }
  return late;
}

// The feature cell of the position `row`, with walk_ showing it: the
// targets filled in the packing order, and the parts of the floor.
int BestFirstSearch::Search::FeatureCell(const uint16_t* row) {
  constexpr int kMostParts = 15;
  int filled = 0;
  for (int slot = 0; slot < level_.counting; ++slot) filled += level_.analysis.target[row[slot]];
  const int packed = filled - OutOfOrder(row);
  return packed * (kMostParts + 1) + std::min(walk_.CountRegions(), kMostParts);
}

// The position to expand next: the least key, or with features, the least
// key of the next cell in turn that holds any.
bool BestFirstSearch::Search::Next(uint32_t& index, int& key) {
  if (!plan_.features) return queue_.Pop(index, key);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const size_t cell = (turn_ + i) % cells_.size();
    if (cells_[cell].empty()) continue;
    turn_ = cell + 1;
    return cells_[cell].Pop(index, key);
  }
  return false;
}

size_t BestFirstSearch::Search::QueueBytes() const {
  // The macros' map: their pushes, and about four words a position.
  size_t bytes = queue_.Bytes() + cells_.capacity() * sizeof(BucketQueue) + macroBytes_ +
                 frozenTargets_.Bytes() + macros_.size() * 4 * sizeof(void*) + walls_.Bytes() +
                 nearPairs_.Bytes();
  for (const BucketQueue& cell : cells_) bytes += cell.Bytes();
  return bytes;
}

void BestFirstSearch::Search::Seed() {
  next_ = level_.initial;
  next_.push_back(0);
  level_.Lay(next_.data(), grid_, walk_, slotAt_);
  const int bound = BlocksBound(next_.data());
  seedBound_ = std::min(bound, static_cast<int>(UINT16_MAX));
  for (const Position p : level_.analysis.startWalk) {
    const int cell = CellIndex(p);
    next_[level_.objects] =
        level_.analysis.startOnSolid[cell] ? static_cast<uint16_t>(cell | kExactCursor) : RegionName(cell);
    // The bound counts what the cursor can do once it has pushed; from a
    // square greater than 0 it may push what it never could again.
    if (level_.analysis.startOnSolid[cell]) {
      seedBound_ = 0;
      Insert(NodeTable::kNoParent, 0, 0, 0);
    } else if (bound < Assignment::kNever) {
      Insert(NodeTable::kNoParent, 0, 0, bound);
    }
  }
}

void BestFirstSearch::Search::Insert(uint32_t parent, uint16_t move, int pushes, int bound) {
  if (plan_.fewerThan != 0 && static_cast<size_t>(pushes + bound) >= plan_.fewerThan) return;
  const auto reached = table_.Reach(next_.data(), pushes, full_);
  if (!reached) return;
  const auto [index, added] = *reached;
  NodeTable::Node& node = table_.At(index);
  if (!added) {
    // A shorter way to a known position. A* looks at it again (which a
    // consistent bound never needs); the greedy search only keeps the
    // shorter way.
    if (node.move == kMacroMove && move != kMacroMove) {
      macroBytes_ -= macros_[index].capacity() * sizeof(BlockPush);
      macros_.erase(index);
    }
    node.parent = parent;
    node.move = move;
    node.pushes = static_cast<uint16_t>(pushes);
    KeepMacro(index, move);
    if (plan_.greedy) return;
    node.expanded = false;
  } else {
    node.parent = parent;
    node.move = move;
    node.pushes = static_cast<uint16_t>(pushes);
    node.bound = static_cast<uint16_t>(bound);
    KeepMacro(index, move);
    if (plan_.greedy && level_.Solved(next_.data())) solved_ = index;
  }
  if (plan_.features) {
    const auto cell = static_cast<size_t>(FeatureCell(next_.data()));
    if (cell >= cells_.size()) cells_.resize(cell + 1);
    cells_[cell].Push(bound, pushes, index);
  } else if (plan_.greedy) {
    queue_.Push(plan_.packing ? bound + kPackingWeight * OutOfOrder(next_.data()) : bound, pushes, index);
  } else {
    queue_.Push(pushes + bound, bound, index);
  }
}

// A goal macro's pushes, kept for the position it reached (a known
// position reached again by a macro has them replaced).
void BestFirstSearch::Search::KeepMacro(uint32_t index, uint16_t move) {
  if (move != kMacroMove) return;
  std::vector<BlockPush>& kept = macros_[index];
  macroBytes_ -= kept.capacity() * sizeof(BlockPush);
  kept = macroPushes_;
  macroBytes_ += kept.capacity() * sizeof(BlockPush);
}

std::pair<int, Direction> BestFirstSearch::Search::LastPush(uint32_t index) const {
  const uint16_t move = table_.At(index).move;
  if (move == kMacroMove) {
    const BlockPush last = macros_.at(index).back();
    return {CellIndex(last.block) + CellStep(last.direction), last.direction};
  }
  const auto d = static_cast<Direction>((move & ((1 << kRunShift) - 1)) % 4);
  return {(move & ((1 << kRunShift) - 1)) / 4 + ((move >> kRunShift) + 1) * CellStep(d), d};
}

std::vector<BlockPush> BestFirstSearch::Search::PathTo(uint32_t index) const {
  std::vector<BlockPush> pushes;
  for (; table_.At(index).parent != NodeTable::kNoParent; index = table_.At(index).parent) {
    const uint16_t move = table_.At(index).move;
    if (move == kMacroMove) {
      const std::vector<BlockPush>& macro = macros_.at(index);
      pushes.insert(pushes.end(), macro.rbegin(), macro.rend());
      continue;
    }
    const int packed = move & ((1 << kRunShift) - 1);
    const auto d = static_cast<Direction>(packed % 4);
    const int run = (move >> kRunShift) + 1;
    for (int i = run - 1; i >= 0; --i) pushes.push_back({CellPosition(packed / 4 + i * CellStep(d)), d});
  }
  std::reverse(pushes.begin(), pushes.end());
  return pushes;
}

bool BestFirstSearch::Search::OutOfBudget(SolveResult& result) const {
  if (plan_.clock && plan_.clock() > plan_.maxSeconds) {
    result.outcome = SolveOutcome::kTimeLimit;
    return true;
  }
  if (full_ || table_.Bytes() + QueueBytes() > plan_.maxBytes) {
    result.outcome = SolveOutcome::kMemoryLimit;
    return true;
  }
  return false;
}

// Every solution has at least this many pushes, when the search stops
// before the end (A* only: its keys never fall).
size_t BestFirstSearch::Search::StopBound(int key) {
  if (plan_.greedy) return seedBound_;
  return queue_.empty() ? key : std::min(key, queue_.LeastFirst());
}

bool BestFirstSearch::Search::Run(size_t positions) {
  uint32_t index = 0;
  for (size_t done = 0; !ended_ && done < positions; ++done) {
    if (full_ || !Next(index, key_)) {
      ended_ = true;
      break;
    }
    NodeTable::Node& node = table_.At(index);
    if (node.expanded) continue;
    if (!plan_.greedy && level_.Solved(table_.Row(index))) {
      solved_ = index;
      ended_ = true;
      break;
    }
    node.expanded = true;
    ++expanded_;
    Expand(index);
    if (solved_) ended_ = true;
    if (!ended_ && (expanded_ & 255) == 0 && OutOfBudget(result_)) {
      result_.lowerBound = StopBound(key_);
      ended_ = true;
    }
  }
  return ended_;
}

SolveResult BestFirstSearch::Search::Result() const {
  SolveResult result = result_;
  // A position that found no room in the table may have been the way on.
  if (!solved_ && full_) {
    result.outcome = SolveOutcome::kMemoryLimit;
    result.lowerBound = plan_.greedy ? seedBound_ : key_;
  }
  if (solved_) {
    result.outcome = SolveOutcome::kSolved;
    result.pushes = PathTo(*solved_);
    result.lowerBound = plan_.greedy ? seedBound_ : result.pushes.size();
  }
  result.states = table_.size();
  result.expanded = expanded_;
  result.bytes = table_.Bytes() + QueueBytes();
  return result;
}

BestFirstSearch::BestFirstSearch(const SearchLevel& level, const SearchPlan& plan)
    : search_(std::make_unique<Search>(level, plan)) {}
BestFirstSearch::~BestFirstSearch() = default;
bool BestFirstSearch::Run(size_t positions) {
  return search_->Run(positions);
}
SolveResult BestFirstSearch::Result() const {
  return search_->Result();
}

SolveResult SearchBestFirst(const SearchLevel& level, const SearchPlan& plan) {
  BestFirstSearch search(level, plan);
  search.Run(SIZE_MAX);
  return search.Result();
}

}  // namespace pw
