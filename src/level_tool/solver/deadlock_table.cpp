#include "level_tool/solver/deadlock_table.h"

#include <algorithm>
#include <bit>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pw {
namespace {

// A greedy search over the pushes of one or two counting blocks alone in
// the level (every other object taken away): the position whose blocks
// are nearest their targets next, so that blocks that can get home mostly
// find the way in a few dozen positions, while blocks that cannot run out
// of positions soon, since the pushes open to them are few.
class PatternSearch {
 public:
  explicit PatternSearch(const SearchLevel& level) : level_(level) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      int nearest = PushDistances::kUnreachable;
      for (int t = 0; t < level.targets; ++t) nearest = std::min<int>(nearest, level.distances.To(t, cell));
      nearest_[cell] = nearest;
    }
  }

  enum class Verdict { kHome, kLost, kUnknown };

  // Whether the blocks on `blocks` (one, or two with a second square),
  // the cursor in the region of the square `cursor`, can end with no more
  // of them off a target than the level has to spare; kUnknown when the
  // search needs more than `budget` positions. `used` counts the positions.
  Verdict Run(int first, int second, int cursor, size_t budget, size_t& used) {
    seen_.clear();
    work_ = {};
    const int count = second < 0 ? 1 : 2;
    State start{static_cast<int16_t>(first), static_cast<int16_t>(second), 0};
    Lay(start);
    start.region = static_cast<int16_t>(walk_.RegionName(cursor));
    if (Home(start, count)) return Verdict::kHome;
    seen_.insert(Key(start));
    work_.push({Distance(start), start});
    while (!work_.empty()) {
      const State here = work_.top().second;
      work_.pop();
      if (++used, --budget == 0) return Verdict::kUnknown;
      Lay(here);
      const WalkMap::Rows region = walk_.Region(here.region);
      for (int i = 0; i < count; ++i) {
        const int block = i == 0 ? here.first : here.second;
        for (const Direction d : kDirections) {
          const int step = CellStep(d);
          if (!WalkMap::Has(region, block - step) || !CanPush(grid_, block, d)) continue;
          const int to = block + step;
          State next = here;
          (i == 0 ? next.first : next.second) = static_cast<int16_t>(to);
          if (Lost(next, count) > level_.Surplus()) continue;
          grid_[block] = kOpen;
          grid_[to] = kCounting;
          walk_.Set(block, true);
          walk_.Set(to, false);
          next.region = static_cast<int16_t>(walk_.SmallestAfterPush(region, block, to));
          grid_[block] = kCounting;
          grid_[to] = kOpen;
          walk_.Set(block, false);
          walk_.Set(to, true);
          if (!seen_.insert(Key(next)).second) continue;
          if (Home(next, count)) return Verdict::kHome;
          work_.push({Distance(next), next});
        }
      }
    }
    return Verdict::kLost;
  }

 private:
  struct State {
    int16_t first, second;  // second: -1 for a lone block
    int16_t region;         // the smallest square of the cursor's region
  };
  static uint32_t Key(const State& s) {
    return static_cast<uint32_t>(s.first) | static_cast<uint32_t>(s.second + 1) << 10 |
           static_cast<uint32_t>(s.region) << 20;
  }
  void Lay(const State& s) {
    grid_ = level_.base;
    walk_.Assign(level_.baseWalk);
    grid_[s.first] = kCounting;
    walk_.Set(s.first, false);
    if (s.second >= 0) {
      grid_[s.second] = kCounting;
      walk_.Set(s.second, false);
    }
  }
  // The blocks of `s` on squares from which no target is ever reached.
  int Lost(const State& s, int count) const {
    return !level_.distances.Live(s.first) + (count == 2 && !level_.distances.Live(s.second));
  }
  bool Home(const State& s, int count) const {
    const int on = level_.analysis.target[s.first] + (count == 2 && level_.analysis.target[s.second]);
    return count - on <= level_.Surplus();
  }
  int Distance(const State& s) const {
    const int far = PushDistances::kUnreachable;
    const int a = level_.distances.Live(s.first) ? nearest_[s.first] : far;
    const int b = s.second < 0 ? 0 : level_.distances.Live(s.second) ? nearest_[s.second] : far;
    return a + b;
  }

  const SearchLevel& level_;
  std::array<int, kCellCount> nearest_{};
  Grid grid_{};
  WalkMap walk_;
  std::unordered_set<uint32_t> seen_;
  using Item = std::pair<int, State>;
  struct Later {
    bool operator()(const Item& a, const Item& b) const { return a.first > b.first; }
  };
  std::priority_queue<Item, std::vector<Item>, Later> work_;
};

}  // namespace

void DeadlockTable::Build(const SearchLevel& level, size_t budget, const std::function<bool()>& stop) {
  entries_ = {};
  positions_ = patterns_ = 0;
  complete_ = false;
  const int surplus = level.Surplus();
  // Two blocks can always stay where they are; without blocks enough for
  // the targets there is nothing to search.
  if (surplus >= 2 || surplus < 0) {
    complete_ = true;
    return;
  }
  PatternSearch search(level);
  const auto standing = [&](int cell) {
    return InsideRing(cell) && level.base[cell] == kOpen && level.distances.Live(cell);
  };
  WalkMap walk;
  std::unordered_map<int, PatternSearch::Verdict> verdicts;  // by the cursor region's name
  // The sides of `block` (with `other` beside it, or -1) for which the
  // blocks are lost, each region's verdict found once.
  const auto lostSides = [&](int block, int other, uint8_t& sides) {
    for (const Direction d : kDirections) {
      const int behind = block - CellStep(d);
      if (!walk.Walks(behind)) continue;
      const int name = walk.RegionName(behind);
      auto found = verdicts.find(name);
      if (found == verdicts.end()) {
        if (positions_ + kPatternPositions > budget || stop()) return false;
        found = verdicts.emplace(name, search.Run(block, other, behind, kPatternPositions, positions_)).first;
      }
      if (found->second == PatternSearch::Verdict::kLost) sides |= 1u << static_cast<int>(d);
    }
    return true;
  };
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!standing(cell)) continue;
    if (surplus == 0 && !level.analysis.target[cell]) {
      walk.Assign(level.baseWalk);
      walk.Set(cell, false);
      verdicts.clear();
      uint8_t sides = 0;
      if (!lostSides(cell, -1, sides)) return;
      entries_[cell].alone = sides;
      patterns_ += std::popcount(sides);
    }
    for (int k = 0; k < kNeighbours && level.counting >= 2; k += 2) {
      const int other = cell + kOffsets[k];
      if (!standing(other)) continue;
      walk.Assign(level.baseWalk);
      walk.Set(cell, false);
      walk.Set(other, false);
      verdicts.clear();
      uint8_t sides = 0, otherSides = 0;
      if (!lostSides(cell, other, sides) || !lostSides(other, cell, otherSides)) return;
      // A side already lost for the block alone needs no pair.
      sides &= ~entries_[cell].alone;
      otherSides &= ~entries_[other].alone;
      entries_[cell].pairs |= static_cast<uint32_t>(sides) << (4 * k);
      entries_[other].pairs |= static_cast<uint32_t>(otherSides) << (4 * (k ^ 1));
      patterns_ += std::popcount(sides) + std::popcount(otherSides);
    }
  }
  complete_ = true;
}

}  // namespace pw
