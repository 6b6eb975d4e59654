// The solver against an independent search: a 0-1 breadth-first search over
// single arrow keys on whole boards (a push costs 1, a step 0), on small
// random corners of the field. The corner includes the outer ring with
// non-Wall values, starts on solid squares, SpareBlocks, odd values and
// negative values, so every movement rule and the normalisation of the
// cursor region are compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>

#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"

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

TEST(SolverOracle, AgreesWithAKeyByKeySearchOnRandomCorners) {
  std::mt19937 random(20261220);
  int solved = 0;
  int longest = 0;
  for (int round = 0; round < 600; ++round) {
    const LevelData level = RandomCorner(random);
    const int expected = FewestPushes(level);
    const SolveResult result = SolveLevel(level);
    SCOPED_TRACE("round " + std::to_string(round));
    if (expected < 0) {
      EXPECT_EQ(result.outcome, SolveOutcome::kUnsolvable);
      continue;
    }
    ++solved;
    longest = std::max(longest, expected);
    ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(static_cast<int>(result.pushes.size()), expected);
    std::vector<Direction> keys;
    for (const Arrow& arrow : ArrowsForPushes(level, result.pushes)) keys.push_back(arrow.direction);
    EXPECT_TRUE(PlaysToSolved(level, keys));
  }
  // The rounds must exercise solvable levels, and not only trivial ones.
  EXPECT_GT(solved, 80);
  EXPECT_GE(longest, 6) << solved;
}

}  // namespace
}  // namespace pw
