/*
 * Gathers what stays the same in every position of a level, with the operations on a position's
 * row. The constructor derives the lone-block world and the push distances from the analysis, then
 * fills in the base squares, the start row, the tunnel marks and the packing ranks. A row keeps
 * the counting blocks in the first slots and the others after them, each kind ascending, so that
 * two blocks of a kind trading places give the same row.
 */
#include "level_tool/solver/search_level.h"

#include <utility>

#include "level_tool/solver/packing_order.h"

namespace pw {
namespace {

// Whether `cell` parts its neighbours `before` and `after` on the squares
// where anything can ever be.
bool Parts(const LoneBlockWorld& world, int cell, int before, int after) {
  // Takes `cell` out of the squares, walks from `before` and sees whether `after` is still
  // reached.
  WalkMap::Rows rows{};
  for (int c = 0; c < kCellCount; ++c) {
    const Position p = CellPosition(c);
    if (world.stands[c] && c != cell) rows[p.y] |= 1u << p.x;
  }
  WalkMap walk;
  walk.Assign(rows);
  return !WalkMap::Has(walk.Region(before), after);
}

void MarkTunnels(SearchLevel& s) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!InsideRing(cell) || !s.world.holds[cell] || s.analysis.target[cell]) continue;
    for (const Direction d : {Direction::kRight, Direction::kDown}) {
      const int along = CellStep(d);
      const int across = CellStep(d == Direction::kRight ? Direction::kDown : Direction::kRight);
      // The neighbours are looked at first, as Parts walks the whole level for each square left.
      if (s.world.stands[cell + across] || s.world.stands[cell - across]) continue;
      if (!s.world.stands[cell - along] || !s.world.stands[cell + along]) continue;
      if (Parts(s.world, cell, cell - along, cell + along)) s.tunnel[cell] |= AxisOf(d);
    }
  }
}

}  // namespace

int CountObjects(const LevelAnalysis& analysis, const LevelData& level, bool counting) {
  int n = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (analysis.role[cell] == SquareRole::kObject && (level.field.At(p.x, p.y) == kBlock) == counting) ++n;
  }
  return n;
}

// Only sets bits in `walk`, so it must come in cleared. An object's square is laid open because
// the object can leave it.
void LayBaseSquares(const LevelAnalysis& analysis, Grid& base, WalkMap::Rows& walk) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    switch (analysis.role[cell]) {
      case SquareRole::kFixed: base[cell] = kSolid; break;
      case SquareRole::kBareFloor: base[cell] = kBare; break;
      case SquareRole::kFloor:
      case SquareRole::kObject: base[cell] = kOpen; break;
    }
    const Position p = CellPosition(cell);
    if (IsWalkable(base[cell])) walk[p.y] |= 1u << p.x;
  }
}

// `counting` must be what CountObjects gave for the counting blocks, since the others are written
// from that slot on.
void PlaceStartObjects(const LevelAnalysis& analysis, const LevelData& level, int counting,
                       uint16_t* squares) {
  int nextCounting = 0;
  int nextOther = counting;
  for (int cell = 0; cell < kCellCount; ++cell) {  // ascending, so each kind is sorted
    if (analysis.role[cell] != SquareRole::kObject) continue;
    const Position p = CellPosition(cell);
    squares[level.field.At(p.x, p.y) == kBlock ? nextCounting++ : nextOther++] = static_cast<uint16_t>(cell);
  }
}

// Squares without an object keep their old entry in `slotAt`, so check `grid` before reading one.
void SearchLevel::Lay(const uint16_t* row, Grid& grid, WalkMap& walk,
                      std::array<uint16_t, kCellCount>& slotAt) const {
  grid = base;
  walk.Assign(baseWalk);
  for (int slot = 0; slot < objects; ++slot) {
    grid[row[slot]] = slot < counting ? kCounting : kOther;
    slotAt[row[slot]] = static_cast<uint16_t>(slot);
    walk.Set(row[slot], false);
  }
}

// No two blocks share a square, so the sum counts each covered target once, and surplus blocks may
// stand anywhere.
bool SearchLevel::Solved(const uint16_t* row) const {
  int covered = 0;
  for (int slot = 0; slot < counting; ++slot) covered += analysis.target[row[slot]];
  return covered == targets;
}

// At most one of the loops moves the object, and neither crosses into the other kind's slots. With
// counting blocks on 5, 9 and 12, moving slot 0 to 10 gives 9, 10, 12 and returns 1.
int SearchLevel::Move(uint16_t* row, int slot, int to) const {
  const int begin = slot < counting ? 0 : counting;
  const int end = slot < counting ? counting : objects;
  row[slot] = static_cast<uint16_t>(to);
  for (; slot > begin && row[slot - 1] > row[slot]; --slot) std::swap(row[slot - 1], row[slot]);
  for (; slot + 1 < end && row[slot] > row[slot + 1]; ++slot) std::swap(row[slot], row[slot + 1]);
  return slot;
}

// Members are initialised in the order the struct declares them, so `analysis`, `world` and
// `distances` must stay in that order there, and `counting` before `objects`.
SearchLevel::SearchLevel(const LevelData& level)
    : analysis(AnalyseLevel(level)),
      world(LoneBlockWorldOf(analysis)),
      distances(world, analysis.targets),
      counting(CountObjects(analysis, level, true)),
      objects(counting + CountObjects(analysis, level, false)),
      targets(static_cast<int>(analysis.targets.size())) {
  LayBaseSquares(analysis, base, baseWalk);
  initial.resize(objects);
  PlaceStartObjects(analysis, level, counting, initial.data());
  MarkTunnels(*this);
  packingRank.fill(-1);
  const std::vector<int> rank = PackingOrder(*this);
  for (size_t i = 0; i < rank.size(); ++i) packingRank[analysis.targets[i]] = static_cast<int16_t>(rank[i]);
}

}  // namespace pw
