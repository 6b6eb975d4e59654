/*
 * Searches breadth-first from the solved level by pulls, then answers how far a given row is from
 * it. The constructor seeds the table with the solved rows and expands them layer by layer. Rows
 * are indexed in the order they are found, so an index alone gives its layer. The lookups only
 * read what the constructor left.
 */
#include "level_tool/solver/perimeter.h"

#include <algorithm>

namespace pw {

Perimeter::Perimeter(const SearchLevel& level, const Budget& budget)
    : level_(level), table_(level.objects + 1) {
  if (level.targets == 0 || level.objects != level.counting || !level.EveryBlockNeeded()) return;
  Seed();
  layers_.push_back(0);
  complete_ = 0;
  // The table grows by doubling, so it stops at half its memory.
  const auto spent = [&] { return table_.size() >= budget.positions || 2 * table_.Bytes() > budget.bytes; };
  for (int layer = 0;; ++layer) {
    // Rows added from here on belong to the next layer, so the end is fixed before any pull.
    const auto end = static_cast<uint32_t>(table_.size());
    if (end == layers_[layer]) return;  // no pull leads on: every solvable position is here
    layers_.push_back(end);
    for (uint32_t index = layers_[layer]; index < end; ++index) {
      // Stopping inside a layer leaves complete_ as it was; the rows already found for the next
      // layer still have their exact distance.
      if (spent() || ((index & 255) == 0 && budget.stop && budget.stop())) return;
      Pulls(index);
    }
    complete_ = layer + 1;
  }
}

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
    // A square in a region already seen would give the same row again.
    if (!walk.Walks(cell) || WalkMap::Has(seen, cell)) continue;
    const WalkMap::Rows region = walk.Region(cell);
    for (size_t y = 0; y < seen.size(); ++y) seen[y] |= region[y];
    row.back() = static_cast<uint16_t>(WalkMap::Smallest(region));
    rows.push_back(row);
  }
  return rows;
}

void Perimeter::Seed() {
  for (const std::vector<uint16_t>& row : SolvedRows(level_))
    table_.Insert(row.data(), StateTable::kNoParent, 0);
}

// Every position one push before row `index`, each keeping the push that
// undoes its pull as its move, with row `index` as its parent.
void Perimeter::Pulls(uint32_t index) {
  // A copy, since the inserts below may grow the table while the row is still in use.
  const std::vector<uint16_t> current(table_.Row(index), table_.Row(index) + level_.objects + 1);
  level_.Lay(current.data(), grid_, walk_, slotAt_);
  const WalkMap::Rows region = walk_.Region(current[level_.objects]);
  AnyPull(level_, grid_, walk_, region, [&](int block, int cursor, int back, Direction d) {
    next_ = current;
    level_.Move(next_.data(), slotAt_[block], cursor);
    next_[level_.objects] = static_cast<uint16_t>(walk_.RegionName(back));
    // Square and direction share one word: square 50 with direction 2 gives 202, and PushesFrom
    // gets back 202 / 4 = 50 and 202 % 4 = 2.
    table_.Insert(next_.data(), index, static_cast<uint16_t>(cursor * 4 + static_cast<int>(d)));
  });
}

int Perimeter::LayerOf(uint32_t index) const {
  // With layers_ {0, 3, 10}, index 3 has 10 as its first greater start, at place 2, so its layer
  // is 1.
  return static_cast<int>(std::upper_bound(layers_.begin(), layers_.end(), index) - layers_.begin()) - 1;
}

std::optional<int> Perimeter::Distance(const uint16_t* row) const {
  if (Empty() || (row[level_.objects] & kExactCursor)) return std::nullopt;
  const std::optional<uint32_t> index = table_.Find(row);
  if (!index) return std::nullopt;
  return LayerOf(*index);
}

int Perimeter::Bound(const uint16_t* row, int bound) const {
  if (Empty() || (row[level_.objects] & kExactCursor)) return bound;
  if (const std::optional<int> distance = Distance(row)) return *distance;
  // With complete_ 4, a row not held needs at least 5, so a bound of 3 rises to 5 and one of 7
  // stays.
  return std::max(bound, Beyond());
}

std::vector<BlockPush> Perimeter::PushesFrom(const uint16_t* row) const {
  std::vector<BlockPush> pushes;
  // Each parent is one push nearer the solved level, so the pushes come out in playing order. A
  // row not held gives an empty list, as a solved one does.
  for (std::optional<uint32_t> index = table_.Find(row);
       index && table_.Parent(*index) != StateTable::kNoParent; index = table_.Parent(*index)) {
    const uint16_t move = table_.Move(*index);
    pushes.push_back({CellPosition(move / 4), static_cast<Direction>(move % 4)});
  }
  return pushes;
}

}  // namespace pw
