#include "level_tool/solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "level_tool/solver/breadth_first.h"
#include "level_tool/solver/move_search.h"
#include "level_tool/solver/solution.h"
#include "solver_pictures.h"

namespace pw {
namespace {

using test::Picture;

struct Puzzle {
  const char* name;
  std::vector<std::string> rows;
  int pushes;  // the known optimum; -1 for unsolvable
};

std::vector<Direction> Keys(const LevelData& level, const std::vector<BlockPush>& pushes) {
  std::vector<Direction> keys;
  for (const Arrow& arrow : ArrowsForPushes(level, pushes)) keys.push_back(arrow.direction);
  return keys;
}

class SolverOptimum : public testing::TestWithParam<Puzzle> {};

TEST_P(SolverOptimum, FindsTheFewestPushesProvesThemAndASolutionThatPlays) {
  const LevelData level = Picture(GetParam().rows);
  const SolveResult result = SolveLevel(level);
  if (GetParam().pushes < 0) {
    EXPECT_EQ(result.outcome, SolveOutcome::kUnsolvable);
    return;
  }
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(static_cast<int>(result.pushes.size()), GetParam().pushes);
  EXPECT_TRUE(result.optimal);
  EXPECT_EQ(result.lowerBound, result.pushes.size());
  EXPECT_TRUE(PlaysToSolved(level, Keys(level, result.pushes)));
}

TEST_P(SolverOptimum, AnySolutionPlaysAndHasNoFewerPushesThanTheOptimum) {
  const LevelData level = Picture(GetParam().rows);
  SolveOptions any;
  any.mode = SolveMode::kAny;
  const SolveResult result = SolveLevel(level, any);
  if (GetParam().pushes < 0) {
    EXPECT_EQ(result.outcome, SolveOutcome::kUnsolvable);
    return;
  }
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  EXPECT_GE(static_cast<int>(result.pushes.size()), GetParam().pushes);
  EXPECT_LE(static_cast<int>(result.lowerBound), GetParam().pushes);
  // It only claims the optimum when its lower bound shows it.
  EXPECT_EQ(result.optimal, result.lowerBound == result.pushes.size());
  EXPECT_TRUE(PlaysToSolved(level, Keys(level, result.pushes)));
}

INSTANTIATE_TEST_SUITE_P(
    Puzzles, SolverOptimum,
    testing::Values(Puzzle{"Straight", {"######", "#@$ .#", "######"}, 2},
                    // The block at (3, 1) on the outer ring is one push from the target
                    // but never moves; the one inside takes two.
                    Puzzle{"OuterRingBlockNeverMoves", {" .$@ ", "     ", " $   ", "     ", "     "}, 2},
                    Puzzle{"OuterRingOnly", {" .$@ ", "     ", "     "}, -1},
                    // A block pushed home onto a target of the ring (a position in play)
                    // never moves again, and its target stays covered: one push is left.
                    Puzzle{"HomeOnTheRing", {" *   ", "     ", " @$. "}, 1},
                    // A block one square inside the ring may be pushed onto it.
                    Puzzle{"PushOntoTheRing", {" .   ", " $   ", " @   "}, 1},
                    // Next to the target stands a SpareBlock (or a 7), which does not
                    // count; the block below needs three pushes. As a Block: one push.
                    Puzzle{"SpareBlockDoesNotCount",
                           {"#######", "#     #", "# @x. #", "#     #", "#  $  #", "#     #", "#######"},
                           3},
                    Puzzle{"SevenDoesNotCount",
                           {"#######", "#     #", "# @o. #", "#     #", "#  $  #", "#     #", "#######"},
                           3},
                    Puzzle{"BlockInsteadCounts",
                           {"#######", "#     #", "# @$. #", "#     #", "#  $  #", "#     #", "#######"},
                           1},
                    // A -1 is walked on but never receives a block: the block goes round.
                    Puzzle{"NegativeReceivesNothing",
                           {"#######", "#     #", "#@$-. #", "#     #", "#     #", "#######"},
                           4},
                    Puzzle{"NegativeIsWalkedOn", {"#######", "#@-$.##", "#######"}, 1},
                    // A SpareBlock between the block and its target in a corridor.
                    Puzzle{"SpareBlockInTheWay", {"#######", "#@$x.##", "#######"}, -1},
                    // The start on the edge Wall: the left arrow is refused and steps
                    // the cursor onto the Wall beside it, from which it pushes.
                    Puzzle{"StartOnAWall", {"#####", "#####", "=#$. ", "#####"}, 1},
                    Puzzle{"MoreTargetsThanBlocks", {"######", "#@$..#", "######"}, -1},
                    Puzzle{"NoTargets", {"#####", "#@$ #", "#####"}, 0}),
    [](const testing::TestParamInfo<Puzzle>& param) { return param.param.name; });

TEST(SolverArrows, WalkThenPushWithTheGamesSteps) {
  const LevelData level = Picture({"#####", "#####", "=#$. ", "#####"});
  const SolveResult result = SolveLevel(level);
  EXPECT_EQ(ArrowText(ArrowsForPushes(level, result.pushes)), "lR");
}

// Sixteen blocks for eight targets in open rooms: the greedy search finds
// 49 pushes in a tenth of a second, and A* cannot show in seconds that 42
// or more are needed.
LevelData Crowd() {
  return Picture({"####################", "#        ##        #", "# $$  $  ##  $  $$ #",
                  "#  ## ## ## ## ##  #", "#   $    ..    $   #", "#  ##   ....   ##  #",
                  "#   $    ..    $   #", "#  ## ## ## ## ##  #", "# $$  $  @#  $  $$ #",
                  "#        ##        #", "####################"});
}

// Limits that stop a search after it has read its clock `readings` times:
// the clock counts its readings, one unit each, and the searches read it
// every few hundred positions, so where they stop depends on the work done,
// never on the machine's speed. Every copy of the clock counts on the same
// readings, as every search of a solve reads one clock. With 0 the limit
// is past at the first reading.
SolveLimits StopAfterReadings(int readings) {
  SolveLimits limits;
  limits.clock = [count = std::make_shared<int>(0)] { return static_cast<double>(++*count); };
  limits.maxSeconds = readings;
  return limits;
}

TEST(SolverLimits, AtTheTimeLimitASolutionFoundIsKeptWithWhatIsKnownOfTheFewest) {
  const LevelData level = Crowd();
  SolveOptions options;
  // The greedy search has its solution within about ten readings; the
  // rest of the limit goes to the search for fewer pushes, which cannot
  // finish.
  options.limits = StopAfterReadings(25);
  const SolveResult result = SolveLevel(level, options);
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  EXPECT_TRUE(PlaysToSolved(level, Keys(level, result.pushes)));
  EXPECT_GT(result.states, 0u);
  EXPECT_FALSE(result.optimal);
  EXPECT_EQ(result.stoppedBy, SolveOutcome::kTimeLimit);
  EXPECT_LT(result.lowerBound, result.pushes.size());
  EXPECT_GT(result.lowerBound, 0u);
  EXPECT_GT(result.seconds, 25) << "the time reported is the clock's";
}

TEST(SolverLimits, EverySearchStopsWhenTheClockPassesTheLimit) {
  const LevelData level = Crowd();
  const SolveResult plain = SolveBreadthFirst(level, StopAfterReadings(20));
  EXPECT_EQ(plain.outcome, SolveOutcome::kTimeLimit);
  EXPECT_GT(plain.seconds, 20);
  SolveOptions options;
  options.mode = SolveMode::kAny;
  options.limits = StopAfterReadings(0);
  EXPECT_EQ(SolveLevel(level, options).outcome, SolveOutcome::kTimeLimit);
}

TEST(SolverLimits, ReportTheMemoryLimitAndStartsThatAreNoSquare) {
  LevelData level = Crowd();
  SolveOptions options;
  options.limits.maxBytes = size_t{1} << 20;  // less than the table's first chunk
  for (const SolveMode mode : {SolveMode::kAny, SolveMode::kFewestPushes}) {
    options.mode = mode;
    EXPECT_EQ(SolveLevel(level, options).outcome, SolveOutcome::kMemoryLimit);
  }
  level.startX = 2.5f;
  EXPECT_EQ(SolveLevel(level).outcome, SolveOutcome::kUnsupported);
}

TEST(SolverLimits, AMoveSearchStoppedAtALimitTellsTheLeastItReached) {
  // The fewest pushes are proven at once; the fewest moves take hundreds
  // of positions.
  const LevelData level =
      Picture({"##########", "#@       #", "# $ $ $  #", "#        #", "#  . . . #", "##########"});
  const SolveResult pushes = SolveLevel(level);
  ASSERT_TRUE(pushes.optimal);
  const size_t moves = ArrowsForPushes(level, pushes.pushes).size();
  const SolveLimits slow = StopAfterReadings(0);
  SolveLimits small;
  small.maxBytes = 4096;
  for (const auto& [limits, stop] :
       {std::pair{slow, SolveOutcome::kTimeLimit}, std::pair{small, SolveOutcome::kMemoryLimit}}) {
    // Within the fewest pushes, and by moves alone.
    const MoveSearchResult within = SearchFewestMoves(level, MoveGoal::kPushesThenMoves, limits,
                                                      std::pair(pushes.pushes.size(), moves), true);
    EXPECT_EQ(within.outcome, stop);
    EXPECT_TRUE(within.arrows.empty());
    EXPECT_EQ(within.lowerBound.first, pushes.pushes.size());
    EXPECT_GE(within.lowerBound.second, pushes.pushes.size()) << "a push is a move";
    EXPECT_LE(within.lowerBound.second, moves);
    const MoveSearchResult first = SearchFewestMoves(level, MoveGoal::kMovesThenPushes, limits);
    EXPECT_EQ(first.outcome, stop);
    EXPECT_GE(first.lowerBound.first, pushes.pushes.size());
    EXPECT_LE(first.lowerBound.first, moves);
  }
}

}  // namespace
}  // namespace pw
