#include "level_tool/core/walk_map.h"

#include <bit>

namespace pw {
namespace {

// Every square of the runs of `mask` bits that hold a bit of `seed`, in both
// directions, by doubling shifts.
uint32_t SpreadInRow(uint32_t seed, uint32_t mask) {
  uint32_t up = seed, down = seed;
  uint32_t upMask = mask, downMask = mask;
  for (int shift = 1; shift < kBoardSize; shift *= 2) {
    up |= (up << shift) & upMask;
    down |= (down >> shift) & downMask;
    upMask &= upMask << shift;
    downMask &= downMask >> shift;
  }
  return (up | down) & mask;
}

}  // namespace

int WalkMap::Smallest(const Rows& rows) {
  for (int y = 0; y < kBoardSize; ++y) {
    if (rows[y] != 0) return y * kBoardSize + std::countr_zero(rows[y]);
  }
  return -1;
}

WalkMap::Rows WalkMap::Region(int from) {
  // Runs of walkable squares: each popped seed spreads along its row, and
  // the squares it adds seed the rows above and below. Margin rows hold no
  // walkable square, so y - 1 and y + 1 stay on the Board.
  Rows region{};
  const Position start = CellPosition(from);
  int top = 0;
  seeds_[top++] = {start.y, 1u << start.x};
  while (top > 0) {
    const auto [y, seed] = seeds_[--top];
    const uint32_t added = SpreadInRow(seed, walk_[y]) & ~region[y];
    if (added == 0) continue;
    region[y] |= added;
    for (const int next : {y - 1, y + 1}) {
      const uint32_t touched = added & walk_[next] & ~region[next];
      if (touched != 0) seeds_[top++] = {next, touched};
    }
  }
  return region;
}

int WalkMap::CountRegions() {
  Rows left = walk_;
  int count = 0;
  for (int y = 0; y < kBoardSize; ++y) {
    while (left[y] != 0) {
      const Rows region = Region(y * kBoardSize + std::countr_zero(left[y]));
      for (int r = y; r < kBoardSize; ++r) left[r] &= ~region[r];
      ++count;
    }
  }
  return count;
}

// Whether taking `cell` out could part its walkable neighbours: they are
// joined around it only when they all lie in one run of walkable squares of
// the ring of eight around it.
bool WalkMap::IsCutPoint(int cell) const {
  static constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  std::array<bool, 8> open{};
  int start = -1;
  for (int i = 0; i < 8; ++i) {
    open[i] = Walks(cell + kRing[i][1] * kBoardSize + kRing[i][0]);
    if (!open[i]) start = i;
  }
  if (start < 0) return false;
  int run = 0, neighbourRun = -1;
  for (int k = 1; k <= 8; ++k) {
    const int i = (start + k) % 8;
    if (!open[i]) continue;
    if (!open[(i + 7) % 8]) ++run;
    if (i % 2 == 1) {  // a side neighbour, not a corner
      if (neighbourRun >= 0 && neighbourRun != run) return true;
      neighbourRun = run;
    }
  }
  return false;
}

// When nothing beyond `opened` joins the region and `filled` was no cut
// point of it, the region is the old one with `opened` added and `filled`
// taken out; otherwise it is flooded anew. (`opened` lies beside the
// cursor's old square or beside `filled`; the ring around `filled` joining
// all its open neighbours also joins `opened` to `stand`.)
int WalkMap::SmallestAfterMove(const Rows& before, int opened, int filled, int stand) {
  for (const Direction d : kDirections) {
    const int next = opened + CellStep(d);
    if (Walks(next) && !Has(before, next)) return Smallest(Region(stand));
  }
  if (Has(before, filled) && IsCutPoint(filled)) return Smallest(Region(stand));
  Rows rows = before;
  const Position f = CellPosition(opened);
  const Position t = CellPosition(filled);
  rows[t.y] &= ~(1u << t.x);
  rows[f.y] |= 1u << f.x;
  return Smallest(rows);
}

}  // namespace pw
