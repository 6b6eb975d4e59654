#include "level_tool/solver/best_first.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "level_tool/solver/assignment.h"
#include "level_tool/solver/bucket_queue.h"
#include "level_tool/solver/corrals.h"
#include "level_tool/solver/frozen_blocks.h"
#include "level_tool/solver/node_table.h"

namespace pw {
namespace {

// In the greedy search with the packing order, what a target filled out of
// its order weighs against a push of the lower bound.
constexpr int kPackingWeight = 2;

// A cursor word with this bit names the exact square the cursor stands on
// before its first push, when that square is greater than 0.
constexpr uint16_t kExactCursor = 0x8000;

// A node's move: the block's square times four plus the arrow, and above
// that the length of the run of pushes (a tunnel passage) less one.
constexpr int kRunShift = 11;
uint16_t PackMove(int block, Direction d, int run) {
  return static_cast<uint16_t>((block * 4 + static_cast<int>(d)) | (run - 1) << kRunShift);
}

// The directions in the order to prefer after a push in `d`: on, aside,
// back.
std::array<Direction, 4> LastFirst(Direction d) {
  switch (d) {
    case Direction::kRight: return {d, Direction::kDown, Direction::kUp, Direction::kLeft};
    case Direction::kLeft: return {d, Direction::kDown, Direction::kUp, Direction::kRight};
    case Direction::kDown: return {d, Direction::kRight, Direction::kLeft, Direction::kUp};
    case Direction::kUp: break;
  }
  return {d, Direction::kRight, Direction::kLeft, Direction::kDown};
}

}  // namespace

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
  bool Pruned(uint8_t kind, int from, int to);
  int ChildBound(uint8_t kind, int slot, int from, int to, int run);
  void Insert(uint32_t parent, uint16_t move, int pushes, int bound);
  void Decode(const uint16_t* row);
  // The assignment bound of the counting blocks of next_ (or of `row`),
  // with targetOf_ for each counting slot.
  int BlocksBound(const uint16_t* row);
  int Cost(int t, int cell) const;
  bool Solved(const uint16_t* row) const;
  bool CanPush(int block, Direction d) const {
    return IsObject(grid_[block]) && InsideRing(block) && grid_[block + CellStep(d)] == kOpen;
  }
  std::optional<int> ExactPush(int cursor, Direction d) const;
  uint16_t RegionName(int from) { return static_cast<uint16_t>(WalkMap::Smallest(walk_.Region(from))); }
  std::vector<BlockPush> PathTo(uint32_t index) const;
  bool OutOfBudget(SolveResult& result) const;
  size_t StopBound(int key);
  int OutOfOrder(const uint16_t* row);

  const SearchLevel& level_;
  SearchPlan plan_;
  NodeTable table_;
  BucketQueue queue_;
  Assignment assignment_;
  FrozenBlocks frozen_;
  Corrals corrals_;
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
  int blocksBound_ = 0;      // the assignment bound
  int sparesOnTargets_ = 0;  // non-counting objects that must leave a target: a push each
  int live_ = 0;             // counting blocks on live squares
  std::vector<int> targetOf_, parentTargetOf_;
  std::vector<int> costs_;
  std::vector<int> column_;
  std::vector<uint16_t> next_;
  std::vector<Push> corralPushes_;
  std::array<bool, kCellCount> filled_{};
};

BestFirstSearch::Search::Search(const SearchLevel& level, const SearchPlan& plan)
    : level_(level),
      plan_(plan),
      table_(level.objects + 1, plan.maxBytes),
      assignment_(level.targets, level.counting),
      frozen_(level),
      corrals_(level),
      costs_(static_cast<size_t>(level.targets) * level.counting),
      column_(level.targets) {
  result_.outcome = SolveOutcome::kUnsolvable;
  Seed();
}

void BestFirstSearch::Search::Decode(const uint16_t* row) {
  grid_ = level_.base;
  walk_.Assign(level_.baseWalk);
  for (int slot = 0; slot < level_.objects; ++slot) {
    grid_[row[slot]] = slot < level_.counting ? kCounting : kOther;
    slotAt_[row[slot]] = static_cast<uint16_t>(slot);
    walk_.Set(row[slot], false);
  }
}

// The assignment's cost of a block on `cell` for target t. Without the
// dead square pruning a block that can never reach the target costs
// nothing, which keeps the bound a lower bound.
int BestFirstSearch::Search::Cost(int t, int cell) const {
  const uint16_t d = level_.distances.To(t, cell);
  if (d != PushDistances::kUnreachable) return d;
  return plan_.pruning.deadSquares ? Assignment::kNever : 0;
}

int BestFirstSearch::Search::BlocksBound(const uint16_t* row) {
  const int n = level_.counting;
  for (int t = 0; t < level_.targets; ++t) {
    for (int j = 0; j < n; ++j) costs_[static_cast<size_t>(t) * n + j] = Cost(t, row[j]);
  }
  return assignment_.Solve(costs_, targetOf_);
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

bool BestFirstSearch::Search::Solved(const uint16_t* row) const {
  int covered = 0;
  for (int slot = 0; slot < level_.counting; ++slot) covered += level_.analysis.target[row[slot]];
  return covered == level_.targets;
}

void BestFirstSearch::Search::Seed() {
  next_ = level_.initial;
  next_.push_back(0);
  Decode(next_.data());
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

// The push that one arrow key makes from an exact cursor square, by the key
// loop's clamp and PushBlock's conditions.
std::optional<int> BestFirstSearch::Search::ExactPush(int cursor, Direction d) const {
  const Position c = CellPosition(cursor);
  const Position n{std::clamp(c.x + Dx(d), 1, kFieldSize), std::clamp(c.y + Dy(d), 1, kFieldSize)};
  const int pushed = CellIndex(n);
  if (CanPush(pushed, d)) return pushed;
  return std::nullopt;
}

void BestFirstSearch::Search::Expand(uint32_t index) {
  const uint16_t* row = table_.Row(index);
  current_.assign(row, row + level_.objects + 1);
  Decode(current_.data());
  pushes_ = table_.At(index).pushes;
  blocksBound_ = BlocksBound(current_.data());
  parentTargetOf_ = targetOf_;
  sparesOnTargets_ = 0;
  for (int slot = level_.counting; slot < level_.objects; ++slot) {
    sparesOnTargets_ += level_.analysis.target[current_[slot]];
  }
  live_ = 0;
  for (int slot = 0; slot < level_.counting; ++slot) live_ += level_.distances.Live(current_[slot]);
  const uint16_t cursor = current_[level_.objects];
  if (cursor & kExactCursor) {
    for (const Direction d : kDirections) {
      if (const std::optional<int> block = ExactPush(cursor & ~kExactCursor, d))
        Child(index, *block, d, false);
    }
    return;
  }
  region_ = walk_.Region(cursor);
  ExpandRegion(index);
}

// Every push the cursor's region allows, or only those into a corral.
void BestFirstSearch::Search::ExpandRegion(uint32_t index) {
  if (plan_.pruning.corrals) {
    switch (corrals_.Find(grid_, region_, corralPushes_)) {
      case Corrals::Verdict::kDeadlock: return;
      case Corrals::Verdict::kPushes:
        for (const Push& push : corralPushes_) Child(index, push.block, push.direction, true);
        return;
      case Corrals::Verdict::kNone: break;
    }
  }
  // The block pushed last comes last, straight on last of all: among
  // positions as good as each other the search takes the one put in last,
  // so a solution tends to keep with one block, which saves walking.
  int last = -1;
  std::array<Direction, 4> lastOrder = kDirections;
  if (plan_.lastBlockLast && table_.At(index).parent != NodeTable::kNoParent) {
    const uint16_t move = table_.At(index).move;
    const auto d = static_cast<Direction>((move & ((1 << kRunShift) - 1)) % 4);
    last = (move & ((1 << kRunShift) - 1)) / 4 + ((move >> kRunShift) + 1) * CellStep(d);
    lastOrder = LastFirst(d);
  }
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = region_[y]; bits != 0; bits &= bits - 1) {
      const int here = y * kBoardSize + std::countr_zero(bits);
      for (const Direction d : kDirections) {
        const int block = here + CellStep(d);
        if (block != last && CanPush(block, d)) Child(index, block, d, true);
      }
    }
  }
  for (auto d = lastOrder.rbegin(); d != lastOrder.rend(); ++d) {
    if (last >= 0 && WalkMap::Has(region_, last - CellStep(*d)) && CanPush(last, *d))
      Child(index, last, *d, true);
  }
}

bool BestFirstSearch::Search::Pruned(uint8_t kind, int from, int to) {
  if (plan_.pruning.deadSquares && kind == kCounting && !level_.distances.Live(to) &&
      live_ - level_.distances.Live(from) < level_.targets) {
    return true;
  }
  return plan_.pruning.frozenBlocks && frozen_.Deadlocked(grid_, to);
}

// The lower bound after a push. When the block went the way of the target
// the parent's assignment gave it, the bound falls by the pushes made,
// which is as far as it can fall, so no new assignment is needed.
int BestFirstSearch::Search::ChildBound(uint8_t kind, int slot, int from, int to, int run) {
  int spares = sparesOnTargets_;
  int blocks = blocksBound_;
  if (kind == kOther) {
    spares += level_.analysis.target[to] - level_.analysis.target[from];
  } else {
    const int target = parentTargetOf_[slot];
    const bool along = target >= 0 && plan_.pruning.deadSquares &&
                       level_.distances.To(target, to) != PushDistances::kUnreachable &&
                       level_.distances.To(target, to) + run == level_.distances.To(target, from);
    if (along) {
      blocks = blocksBound_ - run;
    } else if (level_.EveryBlockNeeded()) {
      for (int t = 0; t < level_.targets; ++t) column_[t] = Cost(t, to);
      blocks = assignment_.Resolve(slot, column_.data());
    } else {
      blocks = BlocksBound(next_.data());
    }
  }
  return blocks >= Assignment::kNever ? Assignment::kNever : blocks + spares;
}

void BestFirstSearch::Search::Child(uint32_t parent, int block, Direction d, bool regionKnown) {
  const int step = CellStep(d);
  const uint8_t kind = grid_[block];
  // Through a tunnel the block goes on as far as it is one (a block the
  // tunnel holds when it can go no further is stuck).
  int to = block + step;
  int run = 1;
  bool dead = false;
  if (plan_.pruning.tunnels && kind == kCounting && level_.EveryBlockNeeded()) {
    while (!dead && (level_.tunnel[to] & AxisOf(d))) {
      dead = grid_[to + step] != kOpen;
      if (!dead) to += step, ++run;
    }
  }
  grid_[block] = kOpen;
  grid_[to] = kind;
  walk_.Set(block, true);
  walk_.Set(to, false);
  if (!dead && !Pruned(kind, block, to)) {
    next_ = current_;
    const int slot = slotAt_[block];
    next_[slot] = static_cast<uint16_t>(to);
    const int begin = kind == kCounting ? 0 : level_.counting;
    const int end = kind == kCounting ? level_.counting : level_.objects;
    for (int i = slot; i > begin && next_[i - 1] > next_[i]; --i) std::swap(next_[i - 1], next_[i]);
    for (int i = slot; i + 1 < end && next_[i] > next_[i + 1]; ++i) std::swap(next_[i], next_[i + 1]);
    next_[level_.objects] = static_cast<uint16_t>(
        regionKnown && run == 1 ? walk_.SmallestAfterPush(region_, block, to) : RegionName(to - step));
    const int bound = ChildBound(kind, slot, block, to, run);
    if (bound < Assignment::kNever) Insert(parent, PackMove(block, d, run), pushes_ + run, bound);
  }
  grid_[block] = kind;
  grid_[to] = kOpen;
  walk_.Set(block, false);
  walk_.Set(to, true);
}

void BestFirstSearch::Search::Insert(uint32_t parent, uint16_t move, int pushes, int bound) {
  if (plan_.fewerThan != 0 && static_cast<size_t>(pushes + bound) >= plan_.fewerThan) return;
  const auto [index, inserted] = table_.Insert(next_.data());
  if (inserted == NodeTable::Inserted::kFull) {
    full_ = true;
    return;
  }
  NodeTable::Node& node = table_.At(index);
  if (inserted == NodeTable::Inserted::kFound) {
    if (pushes >= node.pushes) return;
    // A shorter way to a known position. A* looks at it again (which a
    // consistent bound never needs); the greedy search only keeps the
    // shorter way.
    node.parent = parent;
    node.move = move;
    node.pushes = static_cast<uint16_t>(pushes);
    if (plan_.greedy) return;
    node.expanded = false;
  } else {
    node.parent = parent;
    node.move = move;
    node.pushes = static_cast<uint16_t>(pushes);
    node.bound = static_cast<uint16_t>(bound);
    if (plan_.greedy && Solved(next_.data())) solved_ = index;
  }
  if (plan_.greedy) {
    queue_.Push(plan_.packing ? bound + kPackingWeight * OutOfOrder(next_.data()) : bound, pushes, index);
  } else {
    queue_.Push(pushes + bound, bound, index);
  }
}

std::vector<BlockPush> BestFirstSearch::Search::PathTo(uint32_t index) const {
  std::vector<BlockPush> pushes;
  for (; table_.At(index).parent != NodeTable::kNoParent; index = table_.At(index).parent) {
    const uint16_t move = table_.At(index).move;
    const int packed = move & ((1 << kRunShift) - 1);
    const auto d = static_cast<Direction>(packed % 4);
    const int run = (move >> kRunShift) + 1;
    for (int i = run - 1; i >= 0; --i) pushes.push_back({CellPosition(packed / 4 + i * CellStep(d)), d});
  }
  std::reverse(pushes.begin(), pushes.end());
  return pushes;
}

bool BestFirstSearch::Search::OutOfBudget(SolveResult& result) const {
  if (std::chrono::steady_clock::now() > plan_.deadline) {
    result.outcome = SolveOutcome::kTimeLimit;
    return true;
  }
  if (full_ || table_.Bytes() + queue_.Bytes() > plan_.maxBytes) {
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
    if (full_ || !queue_.Pop(index, key_)) {
      ended_ = true;
      break;
    }
    NodeTable::Node& node = table_.At(index);
    if (node.expanded) continue;
    if (!plan_.greedy && Solved(table_.Row(index))) {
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
  result.bytes = table_.Bytes() + queue_.Bytes();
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
