// The parts the best-first search is built from: the assignment that
// gives its lower bound, against trying every way; the cursor's region
// after a push or a pull, against flooding it; the open list's order;
// the level generator's promise that its levels can be solved.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "level_tool/core/walk_map.h"
#include "level_tool/solver/assignment.h"
#include "level_tool/solver/bucket_queue.h"
#include "level_tool/solver/generator.h"
#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"
#include "solver_pictures.h"

namespace pw {
namespace {

// The least cost of giving each row its own column, by trying every way.
int Cheapest(const std::vector<int>& costs, int rows, int columns) {
  std::vector<int> order(columns);
  std::iota(order.begin(), order.end(), 0);
  int best = Assignment::kNever;
  do {
    int total = 0;
    for (int r = 0; r < rows; ++r)
      total = std::min(Assignment::kNever, total + costs[r * columns + order[r]]);
    best = std::min(best, total);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

TEST(Assignment, FindsTheCheapestWayAndMendsItWhenOneColumnChanges) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const int rows = std::uniform_int_distribution<int>(1, 5)(random);
    const int columns = rows + (round % 3 == 0 ? std::uniform_int_distribution<int>(0, 2)(random) : 0);
    std::vector<int> costs(rows * columns);
    for (int& c : costs) c = round % 5 == 0 && random() % 4 == 0 ? Assignment::kNever : random() % 20;
    Assignment assignment(rows, columns);
    std::vector<int> targetOf;
    Assignment costOnly(rows, columns);
    EXPECT_EQ(costOnly.Cheapest(costs), Cheapest(costs, rows, columns)) << "round " << round;
    const int total = assignment.Solve(costs, targetOf);
    ASSERT_EQ(total, Cheapest(costs, rows, columns)) << "round " << round;
    // Every row is given exactly one column.
    std::vector<int> given(rows, 0);
    for (const int row : targetOf) {
      if (row >= 0) ++given[row];
    }
    EXPECT_TRUE(std::all_of(given.begin(), given.end(), [](int n) { return n == 1; }));
    if (rows != columns) continue;
    // A block moved: one column's costs change. The siblings of a position
    // each mend the same solution, so several mends in turn each start
    // from the costs solved, not from the mend before.
    for (int mend = 0; mend < 3; ++mend) {
      const int column = std::uniform_int_distribution<int>(0, columns - 1)(random);
      std::vector<int> changed = costs, column_(rows);
      for (int r = 0; r < rows; ++r) changed[r * columns + column] = column_[r] = random() % 20;
      EXPECT_EQ(assignment.Resolve(column, column_.data()), Cheapest(changed, rows, columns))
          << "round " << round << ", mend " << mend;
      EXPECT_EQ(costOnly.Resolve(column, column_.data()), Cheapest(changed, rows, columns))
          << "round " << round << ", mend " << mend << " from the cost alone";
    }
  }
}

// Random floors in the field with a few squares taken by blocks: after
// every push and every pull the cursor's region allows, the name worked
// out from the region before is the one the flood of the new floor gives.
// Sparse floors part into many regions and have cut points everywhere,
// dense ones join round blocks, so both ways of answering are seen.
TEST(WalkMap, NamesTheRegionAfterAPushOrAPullAsTheFloodDoes) {
  std::mt19937 random(11);
  int moves = 0;
  for (int round = 0; round < 80; ++round) {
    const int open = 55 + round % 4 * 15;  // per cent of the field's squares
    WalkMap walk;
    std::vector<bool> block(kCellCount, false);
    for (int y = 1; y <= kFieldSize; ++y) {
      for (int x = 1; x <= kFieldSize; ++x) {
        if (static_cast<int>(random() % 100) >= open) continue;
        if (random() % 6 == 0) {
          block[CellIndex(x, y)] = true;
        } else {
          walk.Set(CellIndex(x, y), true);
        }
      }
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (!walk.Walks(cell) || random() % 8 != 0) continue;
      const WalkMap::Rows region = walk.Region(cell);
      for (int y = 1; y <= kFieldSize; ++y) {
        for (int x = 1; x <= kFieldSize; ++x) {
          const int cursor = CellIndex(x, y);
          if (!WalkMap::Has(region, cursor)) continue;
          for (const Direction d : kDirections) {
            const int ahead = cursor + CellStep(d);
            // A push: the block ahead goes on, the cursor steps onto its square.
            if (block[ahead] && walk.Walks(ahead + CellStep(d))) {
              walk.Set(ahead, true);
              walk.Set(ahead + CellStep(d), false);
              EXPECT_EQ(walk.SmallestAfterPush(region, ahead, ahead + CellStep(d)),
                        WalkMap::Smallest(walk.Region(ahead)))
                  << "round " << round << ", push from " << x << "," << y;
              walk.Set(ahead, false);
              walk.Set(ahead + CellStep(d), true);
              ++moves;
            }
            // A pull: the cursor steps back, the block ahead follows it.
            const int back = cursor - CellStep(d);
            if (block[ahead] && walk.Walks(back)) {
              walk.Set(ahead, true);
              walk.Set(cursor, false);
              EXPECT_EQ(walk.SmallestAfterPull(region, ahead, cursor, back),
                        WalkMap::Smallest(walk.Region(back)))
                  << "round " << round << ", pull from " << x << "," << y;
              walk.Set(ahead, false);
              walk.Set(cursor, true);
              ++moves;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(moves, 2'000);
}

TEST(BucketQueue, GivesTheLeastKeysFirstAndTheLastPutAmongEquals) {
  BucketQueue queue;
  const int pushed[][3] = {{3, 1, 10}, {2, 5, 11}, {2, 0, 12}, {2, 0, 13}, {7, 0, 14}, {0, 9, 15}};
  for (const auto& [first, second, item] : pushed) queue.Push(first, second, item);
  std::vector<uint32_t> popped;
  uint32_t item = 0;
  int first = 0;
  EXPECT_EQ(queue.LeastFirst(), 0);
  while (queue.Pop(item, first)) {
    popped.push_back(item);
    if (item == 13) queue.Push(1, 0, 16);  // a lower key after a pop comes next
  }
  EXPECT_EQ(popped, (std::vector<uint32_t>{15, 13, 16, 12, 11, 10, 14}));
  EXPECT_TRUE(queue.empty());
}

// A room of two halves with a door between them.
LevelData Room() {
  return test::Picture({"############", "#          #", "#  #    #  #", "#     #    #", "#  @  #    #",
                        "#     #    #", "#  #       #", "#          #", "############"});
}

TEST(PullLevel, MakesLevelsThatCanBeSolvedTheSameForTheSameSeed) {
  PullSpec spec;
  spec.room = Room();
  spec.blocks = 4;
  spec.spares = 1;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    spec.seed = seed;
    const std::optional<LevelData> level = PullLevel(spec);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->targets.size(), 4u);
    int blocks = 0, spares = 0;
    for (int x = 1; x <= kFieldSize; ++x) {
      for (int y = 1; y <= kFieldSize; ++y) {
        blocks += level->field.At(x, y) == kBlock;
        spares += level->field.At(x, y) == kSpareBlock;
      }
    }
    EXPECT_EQ(blocks, 4);
    EXPECT_EQ(spares, 1);
    // No object on a target (a level file cannot hold one), and the start
    // on an Empty square.
    for (const TargetList::Entry& t : level->targets) EXPECT_EQ(level->field.At(t.x, t.y), kEmpty);
    EXPECT_EQ(level->field.At(level->startX, level->startY), kEmpty);
    SolveOptions any;
    any.mode = SolveMode::kAny;
    const SolveResult result = SolveLevel(*level, any);
    ASSERT_EQ(result.outcome, SolveOutcome::kSolved) << "seed " << seed;
    EXPECT_GT(result.pushes.size(), 4u);
    std::vector<Direction> keys;
    for (const Arrow& arrow : ArrowsForPushes(*level, result.pushes)) keys.push_back(arrow.direction);
    EXPECT_TRUE(PlaysToSolved(*level, keys));

    const std::optional<LevelData> again = PullLevel(spec);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->startX, level->startX);
    EXPECT_EQ(again->startY, level->startY);
    for (int x = 1; x <= kFieldSize; ++x) {
      for (int y = 1; y <= kFieldSize; ++y) EXPECT_EQ(again->field.At(x, y), level->field.At(x, y));
    }
  }
}

TEST(PullLevel, KeepsTheRoomsTargetsAndGivesUpWhenTheRoomIsTooSmall) {
  PullSpec spec;
  spec.room = test::Picture({"#######", "#@    #", "#  .  #", "# .   #", "#######"});
  const std::optional<LevelData> level = PullLevel(spec);
  ASSERT_TRUE(level);
  ASSERT_EQ(level->targets.size(), 2u);
  EXPECT_EQ(level->targets[0].x, 3);
  EXPECT_EQ(level->targets[1].x, 4);

  spec.room = test::Picture({"#####", "#@  #", "#####"});
  spec.blocks = 6;
  EXPECT_FALSE(PullLevel(spec));
}

}  // namespace
}  // namespace pw
