/*
 * Checks the loop that polls the clock and the keys, and the dispatch of each key to a command or
 * a cursor step. Most tests play a script and look at snaps. A few start the game only, set its
 * state by hand and call Dispatch, for states that are hard to reach by keys. After Play, status_
 * is empty if the script ran out and holds the exit status if the game ended.
 */
#include "game/game.h"
#include "game_test.h"

namespace pw::test {
namespace {

class KeyLoop : public GameTest {
 protected:
  void SetUp() override {
    // Start (2, 2) has walls above and to the left; the block is at (4, 2) and the target at (6,
    // 2).
    Level("level1", {"#####", "#@ $ .", "#"});
    EmptyLevel();
  }
};

TEST_F(KeyLoop, TheFirstPollCountsOneSecondAndEachClockChangeOneMore) {
  // The first poll counts 1 and the two ticks one each, which makes 3, although the clock itself
  // moves 6 seconds.
  Play("snap\nkey x\nsnap\ntick\ntick 5\nsnap\n");
  EXPECT_EQ(game().play.seconds, 3);
  EXPECT_EQ(game().play.lastClockText, "12:00:06");
  EXPECT_EQ(Differences(snap(1), snap(2)), 0) << "nothing is drawn while no key waits";
}

TEST_F(KeyLoop, TheModeKeyTogglesAndPrintsTheModeLine) {
  Play("mode\nsnap\nmode\nsnap\n");
  EXPECT_EQ(CellText(snap(0), 22, 55, 10), "Build mode");
  EXPECT_EQ(CellText(snap(1), 22, 55, 10), "Game mode ");
  EXPECT_EQ(game().play.modeFlag, 0);
}

TEST_F(KeyLoop, UpperCaseLettersAndOtherKeysOnlyRunTheCursorStep) {
  // The capitals include those of the commands e, n, l and r, which must not act. The cursor step
  // they run has no movement, so the marker is redrawn in place and the picture stays the same.
  Play("snap\ntype ENSLRqz9\next 59\nkey n\nsnap\n");
  EXPECT_FALSE(status_.has_value()) << "E is not the end command";
  EXPECT_EQ(Differences(snap(0), snap(1)), 0);
  EXPECT_EQ(Cursor(), std::make_pair(2.0f, 2.0f));
  EXPECT_EQ(game().sequence.name(), "level1") << "n in game mode does not skip";
}

TEST_F(KeyLoop, SpaceInBuildModeCyclesTheCodeAndRepaintsAtOnce) {
  Play("mode\nright\nspace\nsnap\nspace\nsnap\nspace\nsnap\nspace\nsnap\nspace\nsnap\n");
  const int expected[] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) {
    // Offset (1, 10) lies outside the cursor's rings, so it shows the fill of the square even with
    // the cursor on it.
    EXPECT_EQ(snap(i).Get(20 * 3 + 1, 20 * 2 + 10), expected[i]) << "fill after press " << i + 1;
  }
  EXPECT_EQ(game().board.At(3, 2), 0);
  EXPECT_TRUE(game().targets.Targets().size() == 1) << "editing leaves the TargetList alone";
}

TEST_F(KeyLoop, CodeCyclingCoversEveryStoredValue) {
  const struct {
    // The results fit this rule: add 1, round halves to the even number, and take the remainder by
    // 5 with the sign kept. So 1.5 becomes 2.5 and then 2, 2.5 becomes 3.5 and then 4, and -7
    // becomes -6 and then -1. Even the largest floats end between -4 and 4.
    float stored;
    float next;
  } cases[] = {{0, 1},  {1, 2},   {2, 3},    {3, 4},    {4, 0},   {5, 1},       {9, 0},
               {-1, 0}, {-3, -2}, {1.5f, 2}, {2.5f, 4}, {-7, -1}, {3.4e38f, 2}, {-3.4e38f, -3}};
  for (const auto& c : cases) {
    // A fresh game for each case keeps the cursor at (2, 2) and the result of the last case out of
    // the next.
    Game& g = Started();
    g.play.modeFlag = -1;
    g.board.At(2, 2) = c.stored;
    Dispatch(g, " ");
    EXPECT_EQ(g.board.At(2, 2), c.next) << "stored " << c.stored;
  }
}

TEST_F(KeyLoop, TheCursorIsClampedToTheFieldAndMovesFreelyInBuildMode) {
  // One step up and one left reach (1, 1), a wall square; the second step in each direction is
  // held back by the edge.
  Play("mode\nup\nup\nleft\nleft\nsnap\n");
  EXPECT_EQ(Cursor(), std::make_pair(1.0f, 1.0f)) << "walls do not stop the cursor in build mode";
  Game& g = Started();
  g.play.modeFlag = -1;
  // The cursor and the new position are set together, so that the step starts from (20, 20) in
  // both.
  g.play.cursorX = g.play.newX = 20;
  g.play.cursorY = g.play.newY = 20;
  Dispatch(g, kRightArrow);
  Dispatch(g, kDownArrow);
  EXPECT_EQ(std::make_pair(g.play.cursorX, g.play.cursorY), std::make_pair(20.0f, 20.0f));
}

TEST_F(KeyLoop, WallsStopTheCursorInGameMode) {
  // Both neighbours, (2, 1) and (1, 2), are walls.
  Play("up\nleft\n");
  EXPECT_EQ(Cursor(), std::make_pair(2.0f, 2.0f));
}

TEST_F(KeyLoop, TheEndCommandEndsAtOnceWithStatusZeroAndNoCursorStep) {
  // Read before the game runs, so that the edit made below would show if it were written to the
  // file.
  const std::string before = ReadBytes(dir_.path() / "level1.brd");
  Play("mode\nspace\nsnap\nkey e\nright\n");
  ASSERT_TRUE(status_.has_value());
  EXPECT_EQ(*status_, 0);
  EXPECT_EQ(Differences(snap(0), screen()), 0) << "nothing after e";
  EXPECT_EQ(game().board.At(2, 2), 1) << "the edit stands";
  EXPECT_EQ(ReadBytes(dir_.path() / "level1.brd"), before) << "nothing is saved";
}

TEST_F(KeyLoop, ThePromptStopsTheClockAndTheNextPollCountsOneSecondAtMost) {
  // The first poll counts 1; the 30 seconds at the prompt count 1 more.
  Play("key x\nkey l\ntick 30\nline level1\nkey y\n");
  // The clock text shows all 30 seconds, but the poll only sees that the text differs from the
  // last one, which counts once.
  EXPECT_EQ(game().play.seconds, 2);
  EXPECT_EQ(game().play.lastClockText, "12:00:30");
}

TEST_F(KeyLoop, TheKeyThatEndsTheErrorWaitIsDispatchedAfterTheCommand) {
  std::filesystem::remove(dir_.path() / "level1.brd");
  // The start-up load fails and waits for a key. Unlike the wait after a solved level, this one
  // hands its key on, so e acts as the end command.
  Play("key e\nright\n");
  ASSERT_TRUE(status_.has_value()) << "the e ended the program after the fallback load";
  EXPECT_EQ(*status_, 0);
  EXPECT_EQ(game().play.modeFlag, -1);
  EXPECT_EQ(CellText(screen(), 20, 54, 19), "Level name:  level1");
}

}  // namespace
}  // namespace pw::test

namespace pw::test {
namespace {

// The colour under the cursor starts at 0, so the first erase after start-up
// draws the rings black: on a start square that is a target, its rings stay
// black once the cursor has moved off, until the markers are drawn again.
TEST_F(KeyLoop, TheFirstEraseAfterStartUpIsBlack) {
  // The start (2, 2) is itself a target here, and a second target stands at (6, 2) for comparison.
  Level("level1", {"", "#+ $ ."});
  Play("right\n");
  EXPECT_EQ(screen().Get(20 * 2 + 10, 20 * 2 + 3), 0) << "outer ring of the target";
  EXPECT_EQ(screen().Get(20 * 2 + 10, 20 * 2 + 5), 0) << "inner ring of the target";
  EXPECT_EQ(screen().Get(20 * 2 + 10, 20 * 2 + 2), 10) << "the halo is not the cursor's";
  EXPECT_EQ(screen().Get(20 * 6 + 10, 20 * 2 + 3), 2) << "other targets keep their rings";
}

}  // namespace
}  // namespace pw::test
