#include "level_tool/solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "level_tool/solver/solution.h"

namespace pw {
namespace {

// A level drawn from square (1, 1) on, whatever the field edge holds: '#'
// Wall, ' ' Empty, '$' Block, 'x' SpareBlock, 'o' the value 7, '-' the value
// -1, '.' a target, '@' the start, '+' the start on a target, '=' the start
// on a Wall. Squares left out are Wall.
LevelData Picture(const std::vector<std::string>& rows) {
  LevelData level;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) level.field.At(x, y) = kWall;
  }
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const int x = static_cast<int>(column) + 1;
      const int y = static_cast<int>(row) + 1;
      const char ch = rows[row][column];
      float& v = level.field.At(x, y);
      v = ch == '#' || ch == '=' ? kWall
          : ch == '$'            ? kBlock
          : ch == 'x'            ? kSpareBlock
          : ch == 'o'            ? 7
          : ch == '-'            ? -1
                                 : 0;
      if (ch == '.' || ch == '+') level.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      if (ch == '@' || ch == '+' || ch == '=')
        level.startX = static_cast<float>(x), level.startY = static_cast<float>(y);
    }
  }
  // The loader lists the targets column by column.
  std::sort(level.targets.begin(), level.targets.end(),
            [](const TargetList::Entry& a, const TargetList::Entry& b) {
              return a.x < b.x || (a.x == b.x && a.y < b.y);
            });
  return level;
}

struct Puzzle {
  const char* name;
  std::vector<std::string> rows;
  int pushes;  // the known optimum; -1 for unsolvable
};

class SolverOptimum : public testing::TestWithParam<Puzzle> {};

TEST_P(SolverOptimum, FindsTheFewestPushesAndASolutionThatPlays) {
  const LevelData level = Picture(GetParam().rows);
  const SolveResult result = SolveLevel(level);
  if (GetParam().pushes < 0) {
    EXPECT_EQ(result.outcome, SolveOutcome::kUnsolvable);
    return;
  }
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(static_cast<int>(result.pushes.size()), GetParam().pushes);
  std::vector<Direction> keys;
  for (const Arrow& arrow : ArrowsForPushes(level, result.pushes)) keys.push_back(arrow.direction);
  EXPECT_TRUE(PlaysToSolved(level, keys));
}

INSTANTIATE_TEST_SUITE_P(
    Puzzles, SolverOptimum,
    testing::Values(Puzzle{"Straight", {"######", "#@$ .#", "######"}, 2},
                    // The block at (3, 1) on the outer ring is one push from the target
                    // but never moves; the one inside takes two.
                    Puzzle{"OuterRingBlockNeverMoves", {" .$@ ", "     ", " $   ", "     ", "     "}, 2},
                    Puzzle{"OuterRingOnly", {" .$@ ", "     ", "     "}, -1},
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

TEST(SolverLimits, ReportTheTimeLimitAndStartsThatAreNoSquare) {
  // Sixteen blocks for eight targets in open rooms: far too many positions
  // for a twentieth of a second.
  LevelData level =
      Picture({"####################", "#        ##        #", "# $$  $  ##  $  $$ #", "#  ## ## ## ## ##  #",
               "#   $    ..    $   #", "#  ##   ....   ##  #", "#   $    ..    $   #", "#  ## ## ## ## ##  #",
               "# $$  $  @#  $  $$ #", "#        ##        #", "####################"});
  SolveLimits limits;
  limits.maxSeconds = 0.05;
  const SolveResult slow = SolveLevel(level, limits);
  EXPECT_EQ(slow.outcome, SolveOutcome::kTimeLimit);
  EXPECT_GT(slow.states, 0u);

  level.startX = 2.5f;
  EXPECT_EQ(SolveLevel(level).outcome, SolveOutcome::kUnsupported);
}

}  // namespace
}  // namespace pw
