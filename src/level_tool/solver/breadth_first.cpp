#include "level_tool/solver/breadth_first.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "level_tool/core/level_analysis.h"
#include "level_tool/core/walk_map.h"
#include "level_tool/solver/search_level.h"
#include "level_tool/solver/state_table.h"

namespace pw {
namespace {

class PushSearch {
 public:
  PushSearch(const LevelData& level, const SolveLimits& limits);
  SolveResult Run();

 private:
  void Seed();
  // Expands row `index`; returns the index of a solved row it added, if any.
  std::optional<uint32_t> Expand(uint32_t index);
  // regionKnown: region_ holds the cursor's region before the push.
  std::optional<uint32_t> AddPush(uint32_t parent, int block, Direction d, bool regionKnown);
  void Decode(const uint16_t* row) { level_.Lay(row, grid_, walk_, slotAt_); }
  uint16_t RegionName(int from) { return static_cast<uint16_t>(walk_.RegionName(from)); }
  bool CanPush(int block, Direction d) const { return pw::CanPush(grid_, block, d); }
  bool EnoughLiveBlocks(const std::vector<uint16_t>& row) const;
  bool FrozenDeadlock(int moved) const;
  std::vector<BlockPush> PathTo(uint32_t index) const;
  bool OutOfBudget(SolveResult& result) const;

  SolveLimits limits_;
  const SearchLevel level_;
  const LevelAnalysis& analysis_ = level_.analysis;
  const int counting_ = level_.counting;  // rows hold the counting blocks first,
  const int objects_ = level_.objects;    // then the other objects, then the cursor
  std::vector<uint16_t> initial_;
  StateTable table_;
  std::function<double()> clock_ = StartClock(limits_);

  // Scratch for the row being expanded.
  std::array<uint8_t, kCellCount> grid_{};
  std::array<uint16_t, kCellCount> slotAt_{};
  WalkMap walk_;
  WalkMap::Rows region_{};  // the cursor's region in the row being expanded
  std::vector<uint16_t> current_;
  std::vector<uint16_t> next_;
};

PushSearch::PushSearch(const LevelData& level, const SolveLimits& limits)
    : limits_(limits), level_(level), table_(objects_ + 1) {
  initial_ = level_.initial;
  initial_.push_back(0);
}

bool PushSearch::EnoughLiveBlocks(const std::vector<uint16_t>& row) const {
  int live = 0;
  for (int slot = 0; slot < counting_; ++slot) live += analysis_.live[row[slot]];
  return live >= static_cast<int>(analysis_.targets.size());
}

// Objects that fill a 2 x 2 square together with solid squares never move
// again: each could only be pushed out of the square from inside it. Such a
// square is a dead end when it holds a non-counting object on a target, or,
// when every counting block is needed, a counting block off its target.
// Checks the four squares around the object that moved; grid_ shows the
// position after the push.
bool PushSearch::FrozenDeadlock(int moved) const {
  const bool everyBlockNeeded = counting_ == static_cast<int>(analysis_.targets.size());
  for (const int corner : {moved, moved - 1, moved - kBoardSize, moved - kBoardSize - 1}) {
    const std::array<int, 4> square = {corner, corner + 1, corner + kBoardSize, corner + kBoardSize + 1};
    bool filled = true;
    for (const int cell : square) filled = filled && (IsObject(grid_[cell]) || grid_[cell] == kSolid);
    if (!filled) continue;
    for (const int cell : square) {
      const bool onTarget = analysis_.target[cell];
      if (grid_[cell] == kOther && onTarget) return true;
      if (grid_[cell] == kCounting && !onTarget && everyBlockNeeded) return true;
    }
  }
  return false;
}

void PushSearch::Seed() {
  next_ = initial_;
  Decode(initial_.data());
  for (const Position p : analysis_.startWalk) {
    const int cell = CellIndex(p);
    next_[objects_] =
        analysis_.startOnSolid[cell] ? static_cast<uint16_t>(cell | kExactCursor) : RegionName(cell);
    table_.Insert(next_.data(), StateTable::kNoParent, 0);
  }
}

std::optional<uint32_t> PushSearch::AddPush(uint32_t parent, int block, Direction d, bool regionKnown) {
  const int to = block + CellStep(d);
  const uint8_t kind = grid_[block];
  next_ = current_;
  level_.Move(next_.data(), slotAt_[block], to);
  if (kind == kCounting && !analysis_.live[to] && !EnoughLiveBlocks(next_)) return std::nullopt;

  grid_[block] = kOpen;
  grid_[to] = kind;
  walk_.Set(block, true);
  walk_.Set(to, false);
  // A non-counting object on a target of the outer ring never leaves it.
  const bool stuckOnTarget = kind == kOther && analysis_.target[to] && !InsideRing(to);
  const bool dead = stuckOnTarget || FrozenDeadlock(to);
  if (!dead) {
    next_[objects_] =
        static_cast<uint16_t>(regionKnown ? walk_.SmallestAfterPush(region_, block, to) : RegionName(block));
  }
  grid_[block] = kind;
  grid_[to] = kOpen;
  walk_.Set(block, false);
  walk_.Set(to, true);
  if (dead) return std::nullopt;

  const auto [index, added] =
      table_.Insert(next_.data(), parent, static_cast<uint16_t>(block * 4 + static_cast<int>(d)));
  if (added && kind == kCounting && level_.Solved(next_.data())) return index;
  return std::nullopt;
}

std::optional<uint32_t> PushSearch::Expand(uint32_t index) {
  const uint16_t* row = table_.Row(index);
  current_.assign(row, row + objects_ + 1);
  Decode(current_.data());
  const uint16_t cursor = current_[objects_];
  if (cursor & kExactCursor) {
    for (const Direction d : kDirections) {
      if (const std::optional<int> block = ExactPush(grid_, cursor & ~kExactCursor, d)) {
        if (auto solved = AddPush(index, *block, d, false)) return solved;
      }
    }
    return std::nullopt;
  }
  region_ = walk_.Region(cursor);
  // The block pushed last goes first, straight on first: the first
  // solution found then tends to keep with one block, which saves walking.
  int last = -1;
  if (table_.Parent(index) != StateTable::kNoParent) {
    const uint16_t move = table_.Move(index);
    const auto d = static_cast<Direction>(move % 4);
    last = move / 4 + CellStep(d);
    for (const Direction e : PreferredAfter(d)) {
      if (!WalkMap::Has(region_, last - CellStep(e)) || !CanPush(last, e)) continue;
      if (auto solved = AddPush(index, last, e, true)) return solved;
    }
  }
  std::optional<uint32_t> solved;
  AnyRegionPush(grid_, region_, last, [&](int block, Direction d) {
    solved = AddPush(index, block, d, true);
    return solved.has_value();
  });
  return solved;
}

std::vector<BlockPush> PushSearch::PathTo(uint32_t index) const {
  std::vector<BlockPush> pushes;
  for (; table_.Parent(index) != StateTable::kNoParent; index = table_.Parent(index)) {
    const uint16_t move = table_.Move(index);
    pushes.push_back({CellPosition(move / 4), static_cast<Direction>(move % 4)});
  }
  std::reverse(pushes.begin(), pushes.end());
  return pushes;
}

bool PushSearch::OutOfBudget(SolveResult& result) const {
  if (clock_() > limits_.maxSeconds) {
    result.outcome = SolveOutcome::kTimeLimit;
    return true;
  }
  if (table_.Bytes() > limits_.maxBytes) {
    result.outcome = SolveOutcome::kMemoryLimit;
    return true;
  }
  return false;
}

SolveResult PushSearch::Run() {
  SolveResult result;
  const auto finish = [&](SolveOutcome outcome) {
    result.outcome = outcome;
    result.optimal = outcome == SolveOutcome::kSolved;  // breadth first: the first solution is shortest
    result.lowerBound = result.pushes.size();
    result.states = table_.size();
    result.expanded = table_.size();
    result.bytes = table_.Bytes();
    result.seconds = clock_();
    return result;
  };
  const int targets = static_cast<int>(analysis_.targets.size());
  if (targets == 0) return finish(SolveOutcome::kSolved);
  if (counting_ < targets) {
    result.reason = "the level has " + std::to_string(targets) + " targets but only " +
                    std::to_string(counting_) + " counting blocks that can move";
    return finish(SolveOutcome::kUnsolvable);
  }
  if (!EnoughLiveBlocks(initial_)) {
    result.reason = "too few counting blocks can ever reach a target";
    return finish(SolveOutcome::kUnsolvable);
  }
  Seed();
  for (uint32_t index = 0; index < table_.size(); ++index) {
    if ((index & 1023) == 0 && OutOfBudget(result)) return finish(result.outcome);
    if (const std::optional<uint32_t> solved = Expand(index)) {
      result.pushes = PathTo(*solved);
      return finish(SolveOutcome::kSolved);
    }
  }
  result.reason = "no sequence of pushes covers every target";
  return finish(SolveOutcome::kUnsolvable);
}

}  // namespace

SolveResult SolveBreadthFirst(const LevelData& level, const SolveLimits& limits) {
  if (!HasWholeStart(level)) {
    SolveResult result;
    result.outcome = SolveOutcome::kUnsupported;
    result.reason = "the start position is not a whole square of the field";
    return result;
  }
  PushSearch search(level, limits);
  return search.Run();
}

}  // namespace pw
