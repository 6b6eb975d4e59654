#include "level_tool/solver/generator.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <random>
#include <vector>

#include "level_tool/core/level_analysis.h"
#include "level_tool/core/walk_map.h"
#include "level_tool/solver/assignment.h"
#include "level_tool/solver/push_distances.h"
#include "level_tool/solver/search_level.h"

namespace pw {
namespace {

// A pull: the block on `from` follows the cursor one square in `way`.
struct Pull {
  int from;
  Direction way;
};

struct Pulled {
  Grid grid;
  int cursor;
};

class Puller {
 public:
  explicit Puller(const PullSpec& spec);
  std::optional<LevelData> Run();

 private:
  std::optional<LevelData> PullAway();
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  int Pick(size_t count) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(random_);
  }
  bool Pullable(int cell) const;
  std::vector<int> GoalArea(size_t size);
  bool Place();
  WalkMap::Rows Region();
  std::vector<Pull> Pulls();
  const Pull& Choose(const std::vector<Pull>& pulls);
  int Worth(const Pull& pull);
  int Nearest(int cell) const;
  int Bound();
  bool OffTargets() const;
  void Make(const Pull& pull);
  LevelData Level() const;

  const PullSpec& spec_;
  std::mt19937 random_;
  LevelData room_;
  Grid empty_{};            // the room's floor and walls
  std::vector<int> given_;  // the room's own targets
  Grid grid_{};
  WalkMap walk_;
  int cursor_ = 0;
  std::vector<int> targets_;
  std::optional<PushDistances> distances_;
  int lastBlock_ = -1;
};

// The room's squares: exactly 0 is floor, everything else Wall.
LevelData RoomOf(const LevelData& room) {
  LevelData clean = room;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y)
      clean.field.At(x, y) = room.field.At(x, y) == kEmpty ? kEmpty : kWall;
  }
  return clean;
}

// The room's floor: the Empty squares joined to its start, or when the
// start is no Empty square, the largest part of them.
WalkMap::Rows FloorOf(const LevelData& room) {
  WalkMap::Rows rows{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (InField(cell) && room.field.At(p.x, p.y) == kEmpty) rows[p.y] |= 1u << p.x;
  }
  WalkMap walk;
  walk.Assign(rows);
  const int start = CellIndex(static_cast<int>(room.startX), static_cast<int>(room.startY));
  if (InField(start) && walk.Walks(start)) return walk.Region(start);
  WalkMap::Rows best{}, seen{};
  int bestSize = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!walk.Walks(cell) || WalkMap::Has(seen, cell)) continue;
    const WalkMap::Rows part = walk.Region(cell);
    int size = 0;
    for (int y = 0; y < kBoardSize; ++y) size += std::popcount(part[y]), seen[y] |= part[y];
    if (size > bestSize) bestSize = size, best = part;
  }
  return best;
}

Puller::Puller(const PullSpec& spec) : spec_(spec), random_(spec.seed), room_(RoomOf(spec.room)) {
  const WalkMap::Rows floor = FloorOf(room_);
  for (int cell = 0; cell < kCellCount; ++cell) empty_[cell] = WalkMap::Has(floor, cell) ? kOpen : kSolid;
  for (const TargetList::Entry& t : room_.targets) {
    const int cell = CellIndex(static_cast<int>(t.x), static_cast<int>(t.y));
    if (empty_[cell] == kOpen) given_.push_back(cell);
  }
}

// Whether a block could ever be pulled off the square in the empty room:
// a floor square beside it inside the ring, and one beyond that.
bool Puller::Pullable(int cell) const {
  for (const Direction d : kDirections) {
    const int next = cell + CellStep(d);
    if (grid_[next] == kOpen && InsideRing(next) && grid_[next + CellStep(d)] == kOpen) return true;
  }
  return false;
}

// Targets the way a designer often sets them: together in one part of the
// room, grown from a random floor square, on squares a block can be pulled
// off.
std::vector<int> Puller::GoalArea(size_t size) {
  std::vector<int> floor;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (grid_[cell] == kOpen && InsideRing(cell) && Pullable(cell)) floor.push_back(cell);
  }
  if (floor.size() < size) return {};
  std::vector<int> area;
  std::vector<bool> seen(kCellCount, false);
  std::deque<int> work{floor[Pick(floor.size())]};
  seen[work.front()] = true;
  while (!work.empty() && area.size() < size) {
    std::swap(work.front(), work[Pick(std::min<size_t>(work.size(), 3))]);
    const int here = work.front();
    work.pop_front();
    area.push_back(here);
    for (const Direction d : kDirections) {
      const int next = here + CellStep(d);
      if (grid_[next] != kOpen || !InsideRing(next) || !Pullable(next) || seen[next]) continue;
      seen[next] = true;
      work.push_back(next);
    }
  }
  return area.size() == size ? area : std::vector<int>{};
}

// Targets (unless the room has them) with their blocks, the SpareBlocks
// and the cursor, each on a square of its own.
bool Puller::Place() {
  if (targets_.empty()) targets_ = GoalArea(static_cast<size_t>(std::max(spec_.blocks, 1)));
  if (targets_.empty()) return false;
  for (const int t : targets_) grid_[t] = kCounting;
  std::vector<int> free;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (grid_[cell] == kOpen) free.push_back(cell);
  }
  if (free.size() < static_cast<size_t>(spec_.spares) + 1) return false;
  std::shuffle(free.begin(), free.end(), random_);
  for (int i = 0; i < spec_.spares; ++i) grid_[free[i]] = kOther;
  cursor_ = free[spec_.spares];
  // The loader lists targets column by column.
  std::sort(targets_.begin(), targets_.end(), [](int a, int b) {
    const Position p = CellPosition(a), q = CellPosition(b);
    return p.x < q.x || (p.x == q.x && p.y < q.y);
  });
  room_.targets.clear();
  for (const int t : targets_) {
    const Position p = CellPosition(t);
    room_.targets.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  distances_.emplace(LoneBlockWorldOf(AnalyseLevel(room_)), targets_);
  return true;
}

WalkMap::Rows Puller::Region() {
  WalkMap::Rows rows{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (grid_[cell] == kOpen) rows[cell / kBoardSize] |= 1u << (cell % kBoardSize);
  }
  walk_.Assign(rows);
  return walk_.Region(cursor_);
}

// Every pull the cursor's region allows: the cursor stands next to the
// object, on a square inside the ring (the object will stand there), and
// steps back onto an Empty square.
std::vector<Pull> Puller::Pulls() {
  const WalkMap::Rows region = Region();
  std::vector<Pull> pulls;
  for (int y = 1; y <= kFieldSize; ++y) {
    for (uint32_t bits = region[y]; bits != 0; bits &= bits - 1) {
      const int here = y * kBoardSize + std::countr_zero(bits);
      for (const Direction d : kDirections) {
        const int object = here - CellStep(d);
        if (IsObject(grid_[object]) && InsideRing(here) && grid_[here + CellStep(d)] == kOpen) {
          pulls.push_back({object, d});
        }
      }
    }
  }
  return pulls;
}

int Puller::Nearest(int cell) const {
  int best = PushDistances::kUnreachable;
  for (int t = 0; t < distances_->targets(); ++t) best = std::min<int>(best, distances_->To(t, cell));
  return best;
}

// How much further from the targets a pull takes a block, counting the
// push distance to the nearest target; the block pulled last a little
// more, a block left against a wall less (rows of blocks along the walls
// make levels no designer would draw).
int Puller::Worth(const Pull& pull) {
  const int noise = Pick(4);
  if (grid_[pull.from] != kCounting) return noise;
  const int to = pull.from + CellStep(pull.way);
  const int gain = Nearest(to) - Nearest(pull.from);
  int walls = 0;
  for (const Direction d : kDirections) walls += grid_[to + CellStep(d)] == kSolid;
  const bool offTarget = Nearest(pull.from) == 0 && Nearest(to) > 0;
  return 4 * gain + (pull.from == lastBlock_ ? 3 : 0) + (offTarget ? 8 : 0) - 3 * walls + noise;
}

// Mostly the pull worth most, sometimes any, so that blocks also come to
// stand in each other's way.
const Pull& Puller::Choose(const std::vector<Pull>& pulls) {
  if (!Chance(75)) return pulls[Pick(pulls.size())];
  const Pull* chosen = &pulls.front();
  int best = -1'000'000;
  for (const Pull& pull : pulls) {
    const int worth = Worth(pull);
    if (worth > best) best = worth, chosen = &pull;
  }
  return *chosen;
}

// The solver's lower bound for the blocks where they stand.
int Puller::Bound() {
  std::vector<int> blocks;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (grid_[cell] == kCounting) blocks.push_back(cell);
  }
  std::vector<int> costs;
  for (int t = 0; t < distances_->targets(); ++t) {
    for (const int b : blocks) costs.push_back(std::min<int>(distances_->To(t, b), Assignment::kNever));
  }
  std::vector<int> targetOf;
  Assignment assignment(distances_->targets(), static_cast<int>(blocks.size()));
  return assignment.Solve(costs, targetOf);
}

// A level file cannot hold a block on a target: the square holds one or
// the other.
bool Puller::OffTargets() const {
  return std::none_of(targets_.begin(), targets_.end(), [&](int t) { return IsObject(grid_[t]); });
}

void Puller::Make(const Pull& pull) {
  const int to = pull.from + CellStep(pull.way);
  grid_[to] = grid_[pull.from];
  grid_[pull.from] = kOpen;
  cursor_ = to + CellStep(pull.way);
  lastBlock_ = to;
}

LevelData Puller::Level() const {
  LevelData level = room_;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (grid_[cell] == kCounting) level.field.At(p.x, p.y) = kBlock;
    if (grid_[cell] == kOther) level.field.At(p.x, p.y) = kSpareBlock;
  }
  const Position start = CellPosition(cursor_);
  level.startX = static_cast<float>(start.x);
  level.startY = static_cast<float>(start.y);
  return level;
}

// A goal area of the generator's choosing may hold targets that cannot all
// be filled (one that can only be filled through another); the pulls then
// never get every block off, and another area is tried.
std::optional<LevelData> Puller::Run() {
  constexpr int kAreas = 8;
  for (int area = 0; area < kAreas; ++area) {
    grid_ = empty_;
    targets_ = given_;
    if (!Place()) return std::nullopt;
    if (std::optional<LevelData> level = PullAway()) return level;
    if (!given_.empty()) break;
  }
  return std::nullopt;
}

// Pulls until the count is made, going back a few pulls whenever the
// cursor has none left; the position furthest from solved (by the lower
// bound) with no object on a target is the level.
std::optional<LevelData> Puller::PullAway() {
  lastBlock_ = -1;
  std::vector<Pulled> history{{grid_, cursor_}};
  Pulled best = history.back();
  int bestBound = 0;
  for (int i = 0; i < spec_.pulls; ++i) {
    const std::vector<Pull> pulls = Pulls();
    if (pulls.empty()) {
      if (history.size() <= 1) break;
      const size_t back = 1 + Pick(8);
      history.resize(history.size() > back ? history.size() - back : 1);
      grid_ = history.back().grid;
      cursor_ = history.back().cursor;
      lastBlock_ = -1;
      continue;
    }
    Make(Choose(pulls));
    history.push_back({grid_, cursor_});
    if (const int bound = Bound(); bound > bestBound && OffTargets())
      bestBound = bound, best = history.back();
  }
  if (bestBound == 0) return std::nullopt;
  grid_ = best.grid;
  cursor_ = best.cursor;
  // The cursor starts anywhere in its region.
  const WalkMap::Rows region = Region();
  std::vector<int> squares;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (WalkMap::Has(region, cell)) squares.push_back(cell);
  }
  cursor_ = squares[Pick(squares.size())];
  return Level();
}

}  // namespace

std::optional<LevelData> PullLevel(const PullSpec& spec) {
  Puller puller(spec);
  return puller.Run();
}

}  // namespace pw
