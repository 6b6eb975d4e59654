// The solvers against independent searches. The push searches and the
// searches for the fewest moves against searches over single arrow keys on
// whole boards (for pushes a 0-1 breadth-first search, a push costing 1 and
// a step 0; for moves a uniform-cost search in the goal's order). Both push
// searches against a
// 0-1 breadth-first search over single arrow keys on whole boards (a push
// costs 1, a step 0), on small random corners of the field: the corner
// includes the outer ring with non-Wall values, starts on solid squares,
// SpareBlocks, odd values and negative values, so every movement rule and
// the normalisation of the cursor region are compared. Then the
// best-first solver, with each kind of pruning and without, against the
// plain breadth-first push search on larger random rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <unordered_map>

#include "level_tool/solver/best_first.h"
#include "level_tool/solver/breadth_first.h"
#include "level_tool/solver/deadlock_table.h"
#include "level_tool/solver/generator.h"
#include "level_tool/solver/move_search.h"
#include "level_tool/solver/pull_search.h"
#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"
#include "solver_pictures.h"

namespace pw {
namespace {

constexpr int kCorner = 5;  // squares 1..5 in both directions; the rest is Wall

struct Whole {
  Board board;
  Position cursor;
};

// The values a corner square can hold, so that a square packs into 3 bits.
constexpr float kValues[] = {kEmpty, kWall, kBlock, kSpareBlock, 0.5f, 7, -1};

struct WholeKey {
  uint64_t low = 0, high = 0;
  bool operator==(const WholeKey&) const = default;
};
struct WholeKeyHash {
  size_t operator()(const WholeKey& k) const {
    uint64_t h = (k.low ^ (k.high * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  }
};

WholeKey Key(const Whole& w) {
  WholeKey key{static_cast<uint64_t>(w.cursor.x * 32 + w.cursor.y), 0};
  int bit = 10;
  for (int x = 1; x <= kCorner; ++x) {
    for (int y = 1; y <= kCorner; ++y, bit += 3) {
      const uint64_t code =
          std::find(std::begin(kValues), std::end(kValues), w.board.At(x, y)) - std::begin(kValues);
      if (bit < 61) {
        key.low |= code << bit;
      } else {
        key.high |= code << (bit - 61);
      }
    }
  }
  return key;
}

bool Covered(const LevelData& level, const Board& board) {
  for (const TargetList::Entry& t : level.targets) {
    if (board.At(t.x, t.y) != kBlock) return false;
  }
  return true;
}

// The fewest pushes, or -1 when no sequence of keys solves the level.
int FewestPushes(const LevelData& level) {
  std::unordered_map<WholeKey, int, WholeKeyHash> best;
  std::deque<std::pair<Whole, int>> work;
  Whole start{level.field, {static_cast<int>(level.startX), static_cast<int>(level.startY)}};
  work.push_back({start, 0});
  best[Key(start)] = 0;
  while (!work.empty()) {
    auto [here, pushes] = work.front();
    work.pop_front();
    if (best[Key(here)] < pushes) continue;
    if (Covered(level, here.board)) return pushes;
    for (const Direction d : kDirections) {
      Whole next = here;
      const int cost = StepCursor(next.board, next.cursor, d) ? 1 : 0;
      const WholeKey key = Key(next);
      const auto found = best.find(key);
      if (found != best.end() && found->second <= pushes + cost) continue;
      best[key] = pushes + cost;
      if (cost == 0) {
        work.push_front({next, pushes});
      } else {
        work.push_back({next, pushes + 1});
      }
    }
  }
  return -1;
}

// The cost of the cheapest solution in the goal's order (pushes then
// moves, or moves then pushes), or nothing when no sequence of keys solves
// the level: a uniform-cost search over whole boards. A board is told by
// its squares up to the last row and column that are not all Wall, each
// value as one byte, so any room drawn from square (1, 1) fits.
std::optional<GoalCost> Cheapest(const LevelData& level, MoveGoal goal) {
  int extent = 2;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      if (level.field.At(x, y) != kWall) extent = std::max({extent, x + 1, y + 1});
    }
  }
  extent = std::min(extent, kFieldSize);
  const auto key = [&](const Whole& w) {
    std::string text{static_cast<char>(w.cursor.x), static_cast<char>(w.cursor.y)};
    for (int x = 1; x <= extent; ++x) {
      for (int y = 1; y <= extent; ++y) {
        text += static_cast<char>(std::find(std::begin(kValues), std::end(kValues), w.board.At(x, y)) -
                                  std::begin(kValues));
      }
    }
    return text;
  };
  using Cost = std::pair<size_t, size_t>;
  std::unordered_map<std::string, Cost> best;
  std::vector<Whole> boards;
  using Entry = std::pair<Cost, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> work;
  boards.push_back({level.field, {static_cast<int>(level.startX), static_cast<int>(level.startY)}});
  best[key(boards[0])] = {0, 0};
  work.push({{0, 0}, 0});
  while (!work.empty()) {
    const auto [cost, index] = work.top();
    work.pop();
    const Whole here = boards[index];
    if (best[key(here)] < cost) continue;
    if (Covered(level, here.board)) return GoalCost{cost.first, cost.second};
    for (const Direction d : kDirections) {
      Whole next = here;
      const Position before = next.cursor;
      const bool pushed = StepCursor(next.board, next.cursor, d);
      if (!pushed && next.cursor == before) continue;
      const Cost nextCost = goal == MoveGoal::kPushesThenMoves ? Cost{cost.first + pushed, cost.second + 1}
                                                               : Cost{cost.first + 1, cost.second + pushed};
      const std::string nextKey = key(next);
      const auto found = best.find(nextKey);
      if (found != best.end() && found->second <= nextCost) continue;
      best[nextKey] = nextCost;
      boards.push_back(next);
      work.push({nextCost, boards.size() - 1});
    }
  }
  return std::nullopt;
}

// A corner with 1 or 2 targets, as many counting blocks and maybe one more,
// up to one SpareBlock, one odd pushable value and one negative value, a
// few walls, and the start anywhere (also on a solid square).
LevelData RandomCorner(std::mt19937& random) {
  LevelData level;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) level.field.At(x, y) = x > kCorner || y > kCorner ? kWall : kEmpty;
  }
  std::vector<Position> squares;
  for (int x = 1; x <= kCorner; ++x) {
    for (int y = 1; y <= kCorner; ++y) squares.push_back({x, y});
  }
  std::shuffle(squares.begin(), squares.end(), random);
  const auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(random) == 0; };
  size_t next = 0;
  const auto put = [&](float value) {
    const Position p = squares[next++];
    level.field.At(p.x, p.y) = value;
  };
  const int targets = chance(2) ? 1 : 2;
  for (int i = 0; i < targets; ++i) {
    const Position p = squares[next++];
    level.targets.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  for (int i = 0; i < targets + (chance(3) ? 1 : 0); ++i) put(kBlock);
  if (chance(2)) put(kSpareBlock);
  if (chance(3)) put(chance(2) ? 0.5f : 7.0f);
  if (chance(3)) put(-1);
  const int walls = std::uniform_int_distribution<int>(2, 7)(random);
  for (int i = 0; i < walls; ++i) put(kWall);
  const Position start = squares[std::uniform_int_distribution<size_t>(targets, squares.size() - 1)(random)];
  level.startX = static_cast<float>(start.x);
  level.startY = static_cast<float>(start.y);
  return level;
}

// The corner as text, for a failure message: '#' Wall, '$' Block, 'x'
// SpareBlock, 'h' one half, 'o' 7, '-' -1, '.' an Empty target, '*' a
// Block on a target, '@' the start.
std::string AreaText(const LevelData& level, Position from, Position to) {
  std::string text;
  for (int y = from.y; y <= to.y; ++y) {
    for (int x = from.x; x <= to.x; ++x) {
      const float v = level.field.At(x, y);
      const bool target = std::any_of(level.targets.begin(), level.targets.end(),
                                      [&](const TargetList::Entry& t) { return t.x == x && t.y == y; });
      char ch = v == kWall         ? '#'
                : v == kBlock      ? '$'
                : v == kSpareBlock ? 'x'
                : v == 7           ? 'o'
                : v == -1          ? '-'
                : v == 0.5f        ? 'h'
                                   : ' ';
      if (target) ch = ch == '$' ? '*' : '.';
      if (x == level.startX && y == level.startY) ch = '@';
      text += ch;
    }
    text += "|\n";
  }
  return text;
}
std::string CornerText(const LevelData& level) {
  return AreaText(level, {1, 1}, {kCorner, kCorner});
}
// A room somewhere in the field, with the ring of squares round it.
std::string RoomText(const LevelData& level) {
  Position from{kFieldSize, kFieldSize}, to{1, 1};
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      if (level.field.At(x, y) == kWall) continue;
      from = {std::min(from.x, x), std::min(from.y, y)};
      to = {std::max(to.x, x), std::max(to.y, y)};
    }
  }
  return AreaText(level, {std::max(1, from.x - 1), std::max(1, from.y - 1)},
                  {std::min(kFieldSize, to.x + 1), std::min(kFieldSize, to.y + 1)});
}

void ExpectSolves(const LevelData& level, const SolveResult& result, int expected) {
  if (expected < 0) {
    EXPECT_EQ(result.outcome, SolveOutcome::kUnsolvable);
    return;
  }
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(static_cast<int>(result.pushes.size()), expected);
  EXPECT_TRUE(result.optimal);
  std::vector<Direction> keys;
  for (const Arrow& arrow : ArrowsForPushes(level, result.pushes)) keys.push_back(arrow.direction);
  EXPECT_TRUE(PlaysToSolved(level, keys));
}

TEST(SolverOracle, AgreesWithAKeyByKeySearchOnRandomCorners) {
  std::mt19937 random(20261220);
  int solved = 0;
  int longest = 0;
  for (int round = 0; round < 600; ++round) {
    const LevelData level = RandomCorner(random);
    const int expected = FewestPushes(level);
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + CornerText(level));
    ExpectSolves(level, SolveLevel(level), expected);
    ExpectSolves(level, SolveBreadthFirst(level), expected);
    if (expected >= 0) ++solved;
    longest = std::max(longest, expected);
  }
  // The rounds must exercise solvable levels, and not only trivial ones.
  EXPECT_GT(solved, 80);
  EXPECT_GE(longest, 6) << solved;
}

// The counts of a move search's solution, in its goal's order, after
// playing it.
GoalCost CountsOf(const LevelData& level, const MoveSearchResult& found, MoveGoal goal) {
  std::vector<Direction> keys;
  size_t pushes = 0;
  for (const Arrow& arrow : found.arrows) {
    keys.push_back(arrow.direction);
    pushes += arrow.push;
  }
  EXPECT_TRUE(PlaysToSolved(level, keys));
  EXPECT_EQ(PushesOfArrows(level, found.arrows).size(), pushes);
  return goal == MoveGoal::kPushesThenMoves ? GoalCost{pushes, keys.size()} : GoalCost{keys.size(), pushes};
}

TEST(SolverOracle, TheFewestMovesOfDrawnRoomsAgreeWithTheKeyByKeySearch) {
  struct Room {
    const char* name;
    std::vector<std::string> rows;
    std::optional<GoalCost> pushesFirst, movesFirst;  // nothing: unsolvable
  };
  const std::vector<Room> rooms = {
      // The fewest pushes take a long walk round; two more pushes save it.
      {"a walk saved by pushes",
       {"#######", "#   @.#", "#   $$#", "#    .#", "#######"},
       GoalCost{3, 12},
       GoalCost{10, 5}},
      // The order of two pushes decides the walk between them.
      {"the nearer block first", {"##########", "#.$ @  $.#", "##########"}, GoalCost{2, 7}, GoalCost{7, 2}},
      // Only the start, on a Wall, stands behind the block: a position
      // with the cursor there is no position of the pushes' estimate.
      {"the first push from a Wall", {"######", "#=$ .#", "######"}, GoalCost{2, 2}, GoalCost{2, 2}},
      {"a block in a corner", {"#####", "#@ $#", "# . #", "#####"}, std::nullopt, std::nullopt},
  };
  for (const Room& room : rooms) {
    const LevelData level = test::Picture(room.rows);
    for (const MoveGoal goal : {MoveGoal::kPushesThenMoves, MoveGoal::kMovesThenPushes}) {
      const bool pushesFirst = goal == MoveGoal::kPushesThenMoves;
      SCOPED_TRACE(std::string(room.name) + (pushesFirst ? ", pushes then moves" : ", moves then pushes"));
      const std::optional<GoalCost> expected = pushesFirst ? room.pushesFirst : room.movesFirst;
      const std::optional<GoalCost> brute = Cheapest(level, goal);
      ASSERT_EQ(brute.has_value(), expected.has_value());
      const MoveSearchResult found = SearchFewestMoves(level, goal, {});
      if (!expected) {
        EXPECT_EQ(found.outcome, SolveOutcome::kUnsolvable);
        continue;
      }
      EXPECT_EQ(brute->first, expected->first);
      EXPECT_EQ(brute->second, expected->second);
      ASSERT_EQ(found.outcome, SolveOutcome::kSolved);
      const GoalCost got = CountsOf(level, found, goal);
      EXPECT_EQ(got.first, expected->first);
      EXPECT_EQ(got.second, expected->second);
    }
  }
}

TEST(SolverOracle, TheFewestMovesAgreeWithAKeyByKeySearchOnRandomCorners) {
  std::mt19937 random(20261223);
  int fewerMovesThanThePushSolution = 0;
  for (int round = 0; round < 200; ++round) {
    const LevelData level = RandomCorner(random);
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + CornerText(level));
    const SolveResult pushes = SolveLevel(level);
    const size_t solverMoves =
        pushes.outcome == SolveOutcome::kSolved ? ArrowsForPushes(level, pushes.pushes).size() : 0;
    for (const MoveGoal goal : {MoveGoal::kPushesThenMoves, MoveGoal::kMovesThenPushes}) {
      SCOPED_TRACE(goal == MoveGoal::kPushesThenMoves ? "pushes then moves" : "moves then pushes");
      const std::optional<GoalCost> expected = Cheapest(level, goal);
      const MoveSearchResult free = SearchFewestMoves(level, goal, {});
      if (!expected) {
        EXPECT_EQ(free.outcome, SolveOutcome::kUnsolvable);
        continue;
      }
      ASSERT_EQ(free.outcome, SolveOutcome::kSolved);
      const GoalCost got = CountsOf(level, free, goal);
      EXPECT_EQ(got.first, expected->first);
      EXPECT_EQ(got.second, expected->second);
      // Bounded by the push solver's solution, as the level tool runs it.
      ASSERT_EQ(pushes.outcome, SolveOutcome::kSolved);
      const std::pair<size_t, size_t> known = goal == MoveGoal::kPushesThenMoves
                                                  ? std::pair(pushes.pushes.size(), solverMoves)
                                                  : std::pair(solverMoves, pushes.pushes.size());
      const MoveSearchResult bounded = SearchFewestMoves(level, goal, {}, known, pushes.optimal);
      ASSERT_EQ(bounded.outcome, SolveOutcome::kSolved);
      const GoalCost again = CountsOf(level, bounded, goal);
      EXPECT_EQ(again.first, expected->first);
      EXPECT_EQ(again.second, expected->second);
      if (goal == MoveGoal::kPushesThenMoves) fewerMovesThanThePushSolution += got.second < solverMoves;
    }
  }
  // The corners must hold levels where the search finds what the push
  // solver's solution lacks (the drawn rooms show more pushes for fewer
  // moves).
  EXPECT_GT(fewerMovesThanThePushSolution, 0);
}

// A walled room of 6 x 5 to 7 x 6 squares somewhere in the field (or in
// its corner, with the outer ring open), a few walls inside, 1 to 3
// targets and their blocks, maybe one block more, a SpareBlock, a 7 or a
// -1. Every other room is made by pulling blocks off their targets, so
// that every block is needed and the solutions are longer.
LevelData RandomRoom(std::mt19937& random, int round) {
  const auto number = [&](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
  };
  const int width = number(6, 7), height = number(5, 6);
  const bool corner = number(0, 4) == 0;
  const int left = corner ? 1 : number(2, kFieldSize - width),
            top = corner ? 1 : number(2, kFieldSize - height);
  LevelData level;
  std::vector<Position> squares;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      level.field.At(x, y) = inside ? kEmpty : kWall;
      if (inside) squares.push_back({x, y});
    }
  }
  std::shuffle(squares.begin(), squares.end(), random);
  size_t next = 0;
  const auto put = [&](float value) { level.field.At(squares[next].x, squares[next].y) = value, ++next; };
  for (int i = number(2, 5); i > 0; --i) put(kWall);
  const int targets = number(1, 3);
  if (round % 2 == 1) {
    PullSpec spec;
    spec.room = level;
    spec.room.startX = static_cast<float>(squares[next].x);
    spec.room.startY = static_cast<float>(squares[next].y);
    spec.blocks = targets;
    spec.spares = number(0, 1);
    spec.pulls = 40;
    spec.seed = static_cast<uint32_t>(round);
    if (const std::optional<LevelData> pulled = PullLevel(spec)) return *pulled;
  }
  for (int i = 0; i < targets; ++i, ++next) {
    level.targets.push_back({static_cast<float>(squares[next].x), static_cast<float>(squares[next].y)});
  }
  for (int i = targets + number(0, 2) / 2; i > 0; --i) put(kBlock);
  if (number(0, 1) == 0) put(kSpareBlock);
  if (number(0, 3) == 0) put(number(0, 1) == 0 ? 7.0f : -1.0f);
  level.startX = static_cast<float>(squares[next].x);
  level.startY = static_cast<float>(squares[next].y);
  std::sort(level.targets.begin(), level.targets.end(),
            [](const TargetList::Entry& a, const TargetList::Entry& b) {
              return a.x < b.x || (a.x == b.x && a.y < b.y);
            });
  return level;
}

// All pruning, and each kind left out in turn.
std::vector<std::pair<std::string, Pruning>> PruningChoices() {
  std::vector<std::pair<std::string, Pruning>> choices = {{"all", Pruning{}}};
  static const char* const kNames[] = {"dead squares", "frozen blocks",  "corrals",
                                       "tunnels",      "deadlock table", "frozen targets",
                                       "frozen walls", "corral search",  "near pairs"};
  for (size_t kind = 0; kind < std::size(kNames); ++kind) {
    Pruning pruning;
    bool* off[] = {&pruning.deadSquares, &pruning.frozenBlocks,  &pruning.corrals,
                   &pruning.tunnels,     &pruning.deadlockTable, &pruning.frozenTargets,
                   &pruning.frozenWalls, &pruning.corralSearch,  &pruning.nearPairs};
    static_assert(std::size(off) == std::size(kNames));
    *off[kind] = false;
    choices.push_back({std::string("all but ") + kNames[kind], pruning});
  }
  return choices;
}

TEST(SolverOracle, EveryKindOfPruningKeepsTheBreadthFirstOptimumInRandomRooms) {
  std::mt19937 random(20261221);
  int solved = 0;
  int longest = 0;
  for (int round = 0; round < 100; ++round) {
    const LevelData level = RandomRoom(random, round);
    const SolveResult plain = SolveBreadthFirst(level);
    ASSERT_NE(plain.outcome, SolveOutcome::kTimeLimit);
    const int expected = plain.outcome == SolveOutcome::kSolved ? static_cast<int>(plain.pushes.size()) : -1;
    for (const auto& [name, pruning] : PruningChoices()) {
      SCOPED_TRACE("round " + std::to_string(round) + ", pruning " + name);
      SolveOptions options;
      options.pruning = pruning;
      ExpectSolves(level, SolveLevel(level, options), expected);
    }
    if (expected >= 0) ++solved;
    longest = std::max(longest, expected);
  }
  EXPECT_GT(solved, 40);
  EXPECT_GE(longest, 15) << solved;
}

// Every pattern of the deadlock table is a deadlock: in random rooms, the
// pattern's blocks with the cursor behind the block pushed last, and the
// level's other blocks put anywhere else, leave a level the breadth-first
// search finds no solution of.
TEST(SolverOracle, EveryPatternOfTheDeadlockTableIsADeadlock) {
  std::mt19937 random(20261224);
  int alone = 0, pairs = 0;
  for (int round = 0; round < 200; ++round) {
    const LevelData level = RandomRoom(random, round);
    const SearchLevel search(level);
    if (!HasWholeStart(level) || search.counting < search.targets) continue;
    DeadlockTable table;
    table.Build(search, 1 << 22, [] { return false; });
    ASSERT_TRUE(table.complete());
    // The patterns, read back from the table: a square, the arrow of the
    // push onto it, and maybe a neighbour.
    struct Pattern {
      int cell, other;
      Direction d;
    };
    std::vector<Pattern> patterns;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (!InsideRing(cell)) continue;
      for (const Direction d : kDirections) {
        Grid grid = search.base;
        if (table.Deadlocked(grid, cell, d)) {
          patterns.push_back({cell, -1, d});
          continue;
        }
        for (const int offset : DeadlockTable::kOffsets) {
          grid[cell + offset] = kCounting;
          if (table.Deadlocked(grid, cell, d)) patterns.push_back({cell, cell + offset, d});
          grid[cell + offset] = search.base[cell + offset];
        }
      }
    }
    std::shuffle(patterns.begin(), patterns.end(), random);
    if (patterns.size() > 6) patterns.resize(6);
    for (const Pattern& pattern : patterns) {
      // The level without its Blocks that move (those that never move are
      // walls to the table), then the pattern, the cursor and the other
      // Blocks on random open squares.
      LevelData dead = level;
      for (int x = 1; x <= kFieldSize; ++x) {
        for (int y = 1; y <= kFieldSize; ++y) {
          float& v = dead.field.At(x, y);
          if (v == kBlock && search.analysis.role[CellIndex(x, y)] == SquareRole::kObject) v = kEmpty;
        }
      }
      // Other objects where the pattern stands are left for other
      // patterns: the pattern's squares and the cursor's must be open.
      const Position behind = CellPosition(pattern.cell - CellStep(pattern.d));
      const auto open = [&](int cell) {
        const Position p = CellPosition(cell);
        return cell < 0 || dead.field.At(p.x, p.y) == kEmpty;
      };
      if (!open(pattern.cell) || !open(pattern.other) || !open(CellIndex(behind))) continue;
      ASSERT_TRUE(pattern.other < 0 || search.counting >= 2);
      dead.startX = static_cast<float>(behind.x);
      dead.startY = static_cast<float>(behind.y);
      int placed = 0;
      for (const int cell : {pattern.cell, pattern.other}) {
        if (cell < 0) continue;
        const Position p = CellPosition(cell);
        dead.field.At(p.x, p.y) = kBlock;
        ++placed;
      }
      std::vector<Position> free;
      for (int x = 1; x <= kFieldSize; ++x) {
        for (int y = 1; y <= kFieldSize; ++y) {
          if (dead.field.At(x, y) == kEmpty && Position{x, y} != behind &&
              search.base[CellIndex(x, y)] == kOpen)
            free.push_back({x, y});
        }
      }
      std::shuffle(free.begin(), free.end(), random);
      for (int i = placed; i < search.counting && i - placed < static_cast<int>(free.size()); ++i) {
        dead.field.At(free[i - placed].x, free[i - placed].y) = kBlock;
      }
      SCOPED_TRACE("round " + std::to_string(round) + "\n" + RoomText(level) + "as\n" + RoomText(dead));
      const SolveResult plain = SolveBreadthFirst(dead);
      EXPECT_EQ(plain.outcome, SolveOutcome::kUnsolvable)
          << "pattern at " << pattern.cell << " beside " << pattern.other << " pushed "
          << ArrowLetter(pattern.d, true);
      (pattern.other < 0 ? alone : pairs) += 1;
    }
  }
  // Both kinds of pattern must be put to the test, and not a few.
  EXPECT_GT(alone, 30) << pairs;
  EXPECT_GT(pairs, 30) << alone;
}

// Each greedy search of the fast mode on its own looks at every position
// in the end: it settles what the breadth-first search settles, with a
// solution that plays and has no fewer pushes than the fewest.
TEST(SolverOracle, EveryGreedySearchSettlesWhatTheBreadthFirstSearchSettles) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 60; ++round) {
    const LevelData level = RandomRoom(random, round);
    const SolveResult plain = SolveBreadthFirst(level);
    ASSERT_NE(plain.outcome, SolveOutcome::kTimeLimit);
    const SearchLevel search(level);
    if (!HasWholeStart(level) || search.counting < search.targets) continue;
    for (const bool features : {false, true}) {
      SCOPED_TRACE("round " + std::to_string(round) + (features ? ", features" : ", bound"));
      SearchPlan plan;
      plan.greedy = true;
      plan.features = features;
      const SolveResult found = SearchBestFirst(search, plan);
      ASSERT_EQ(found.outcome, plain.outcome);
      if (found.outcome != SolveOutcome::kSolved) continue;
      EXPECT_GE(found.pushes.size(), plain.pushes.size());
      std::vector<Direction> keys;
      for (const Arrow& arrow : ArrowsForPushes(level, found.pushes)) keys.push_back(arrow.direction);
      EXPECT_TRUE(PlaysToSolved(level, keys));
    }
  }
}

// A random room with a square of four targets somewhere inside it (a goal
// room), blocks pulled off them.
std::optional<LevelData> RandomGoalRoom(std::mt19937& random, int round) {
  const auto number = [&](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
  };
  const int width = number(5, 6), height = 5;
  const int left = number(2, kFieldSize - width), top = number(2, kFieldSize - height);
  PullSpec spec;
  std::vector<Position> squares;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      spec.room.field.At(x, y) = inside ? kEmpty : kWall;
    }
  }
  const int roomX = left + number(0, width - 2), roomY = top + number(0, height - 2);
  for (int x = left; x < left + width; ++x) {
    for (int y = top; y < top + height; ++y) {
      const bool target = x >= roomX && x <= roomX + 1 && y >= roomY && y <= roomY + 1;
      if (target)
        spec.room.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      else
        squares.push_back({x, y});
    }
  }
  std::shuffle(squares.begin(), squares.end(), random);
  const int walls = number(1, 4);
  for (int i = 0; i < walls; ++i) spec.room.field.At(squares[i].x, squares[i].y) = kWall;
  spec.room.startX = static_cast<float>(squares[walls].x);
  spec.room.startY = static_cast<float>(squares[walls].y);
  spec.blocks = 4;
  spec.spares = number(0, 1);
  spec.pulls = 60;
  spec.seed = static_cast<uint32_t>(round);
  return PullLevel(spec);
}

// A random goal room in the even rounds where one can be made, a random
// room otherwise.
LevelData GoalOrPlainRoom(std::mt19937& random, int round) {
  const std::optional<LevelData> goalRoom = round % 2 == 0 ? RandomGoalRoom(random, round) : std::nullopt;
  return goalRoom ? *goalRoom : RandomRoom(random, round);
}

// The goal macro search (a block on a goal room's door taken on to the
// room's next target as one move) settles what the breadth-first search
// settles in rooms with a goal room, with a solution that plays and has
// no fewer pushes than the fewest; the solver's answer for the fewest
// stays the breadth-first one.
TEST(SolverOracle, TheGoalMacroSearchSettlesRandomGoalRooms) {
  std::mt19937 random(20261223);
  int solved = 0;
  int otherWay = 0;  // rounds where the macros changed what the search looked at
  for (int round = 0; round < 30; ++round) {
    const std::optional<LevelData> level = RandomGoalRoom(random, round);
    if (!level) continue;
    const SolveResult plain = SolveBreadthFirst(*level);
    ASSERT_NE(plain.outcome, SolveOutcome::kTimeLimit);
    const SearchLevel search(*level);
    SCOPED_TRACE("round " + std::to_string(round));
    SearchPlan plan;
    plan.greedy = true;
    plan.features = true;
    plan.goalMacro = true;
    const SolveResult found = SearchBestFirst(search, plan);
    plan.goalMacro = false;
    otherWay += SearchBestFirst(search, plan).states != found.states;
    ASSERT_EQ(found.outcome, plain.outcome);
    if (found.outcome != SolveOutcome::kSolved) continue;
    ++solved;
    EXPECT_GE(found.pushes.size(), plain.pushes.size());
    std::vector<Direction> keys;
    for (const Arrow& arrow : ArrowsForPushes(*level, found.pushes)) keys.push_back(arrow.direction);
    EXPECT_TRUE(PlaysToSolved(*level, keys));
    ExpectSolves(*level, SolveLevel(*level), static_cast<int>(plain.pushes.size()));
  }
  EXPECT_GT(solved, 12);
  EXPECT_GT(otherWay, 8);
}

// The search backwards from the solved level (pulls, bounded by the pushes
// from the start's squares) on its own: the fewest pushes of the
// breadth-first search, a solution that plays, none below the fewest, and
// the fewest again below one more; the solver, which runs it beside the
// forward search, gives the same.
TEST(SolverOracle, ThePullSearchFindsTheBreadthFirstOptimumInRandomRooms) {
  std::mt19937 random(20261225);
  int compared = 0;
  int longest = 0;
  for (int round = 0; round < 80; ++round) {
    const LevelData level = GoalOrPlainRoom(random, round);
    if (!HasWholeStart(level)) continue;
    const SearchLevel search(level);
    if (!PullSearch::Suits(search)) continue;
    const SolveResult plain = SolveBreadthFirst(level);
    ASSERT_NE(plain.outcome, SolveOutcome::kTimeLimit);
    const int expected = plain.outcome == SolveOutcome::kSolved ? static_cast<int>(plain.pushes.size()) : -1;
    SCOPED_TRACE("round " + std::to_string(round));
    const auto pull = [&](size_t fewerThan) {
      PullSearch backward(search, {fewerThan, size_t{1} << 30, {}, 0});
      EXPECT_TRUE(backward.Run(SIZE_MAX));
      return backward.Result();
    };
    const SolveResult found = pull(0);
    ExpectSolves(level, SolveLevel(level), expected);
    if (expected < 0) {
      EXPECT_EQ(found.outcome, SolveOutcome::kUnsolvable);
      continue;
    }
    ASSERT_EQ(found.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(static_cast<int>(found.pushes.size()), expected);
    std::vector<Direction> keys;
    for (const Arrow& arrow : ArrowsForPushes(level, found.pushes)) keys.push_back(arrow.direction);
    EXPECT_TRUE(PlaysToSolved(level, keys));
    EXPECT_EQ(pull(expected).outcome, SolveOutcome::kUnsolvable);
    EXPECT_EQ(pull(expected + 1).pushes.size(), static_cast<size_t>(expected));
    ++compared;
    longest = std::max(longest, expected);
  }
  EXPECT_GT(compared, 25);
  EXPECT_GE(longest, 12);
}

}  // namespace
}  // namespace pw
