/*
 * Plays scripted games in which the space key asks whether the level is solved. An uncovered
 * target is named on the status lines; otherwise the report appears, a key is waited for, and the
 * next level of the sequence is loaded. The fixture supplies five levels solved by one push right,
 * and single tests replace level1 with what they need. Time restarts with each solve, while the
 * push count runs on.
 */
#include "game/game.h"
#include "game_test.h"

namespace pw::test {
namespace {

class Completion : public GameTest {
 protected:
  void SetUp() override {
    // Every level: one push right solves it.
    Level("level1", {"", "#@$."});
    // Rows count from y = 1 and characters from x = 1, so "#@$." on the second row puts the start
    // at (2, 2), the block at (3, 2) and the target at (4, 2).
    for (const char* name : {"level2", "level3", "level4", "level5"}) Level(name, {"", "#@$."});
    EmptyLevel();
  }
  void SolveLevel5WithLevel1Missing(float pushesBefore);
};

TEST_F(Completion, ALevelWithoutTargetsIsSolvedAtOnce) {
  Level("level1", {"", "#@"});
  // The snap is taken while the report waits for a key; x then ends the wait and level2 is loaded.
  Play("space\nsnap\nkey x\n");
  EXPECT_EQ(CellText(snap(0), 22, 55, 19), "Congradulations!   ");
  EXPECT_EQ(game().sequence.name(), "level2");
}

TEST_F(Completion, ASpareBlockDoesNotCoverATarget) {
  // Targets (4, 2) and (4, 3); the block goes onto the first, the spare
  // block onto the second.
  Level("level1", {"", "# $.", "#@x."});
  // From (2, 3), right pushes the spare block to (4, 3). Left and up lead to (2, 2), from where
  // right pushes the block to (4, 2).
  Play("right\nleft\nup\nright\nspace\nsnap\n");
  EXPECT_EQ(game().board.At(4, 2), kBlock);
  EXPECT_EQ(game().board.At(4, 3), kSpareBlock);
  EXPECT_EQ(CellText(snap(0), 23, 60, 16), "Incomplete 4  3 ");
  EXPECT_EQ(game().sequence.name(), "level1");
  EXPECT_EQ(game().play.seconds, 1) << "the counter runs on";
}

TEST_F(Completion, OnlyTheFirstOfTwoUncoveredTargetsIsNamedAndSpaceChangesNothingElse) {
  // The second target is at (10, 7). Pressing space again prints the same line at the same place,
  // so the two pictures must be equal.
  Level("level1", {"", "#@$.", "", "", "", "", "#        ."});
  Play("space\nsnap\nspace\nsnap\n");
  EXPECT_EQ(CellText(snap(0), 23, 60, 16), "Incomplete 4  2 ");
  EXPECT_EQ(Differences(snap(0), snap(1)), 0);
  EXPECT_EQ(Cursor(), std::make_pair(2.0f, 2.0f)) << "space leaves the cursor";
}

TEST_F(Completion, ASolvedLevelShowsTimeAndPushesThenLoadsTheNextLevel) {
  // The second block, at (5, 4), never reaches a target: only targets need covering, blocks may be
  // left over.
  Level("level1", {"", "#@$.", "", "#   $"});
  // The first poll counts one second, each change of the clock one more.
  Play("key x\ntick 41\nright\nspace\nsnap\nkey e\nsnap\n");
  EXPECT_EQ(CellText(snap(0), 22, 55, 19), "Congradulations!   ");
  EXPECT_EQ(CellText(snap(0), 23, 55, 17), "time:  2  seconds");
  EXPECT_EQ(CellText(snap(0), 24, 55, 24), "pushed blocks:  1  times");
  EXPECT_FALSE(status_.has_value()) << "the e that ended the wait was thrown away";
  EXPECT_EQ(game().sequence.name(), "level2");
  EXPECT_EQ(CellText(snap(1), 20, 54, 19), "Level name:  level2");
  EXPECT_EQ(game().play.seconds, 0);
  EXPECT_EQ(game().pushCount, 1) << "never reset";
}

TEST_F(Completion, TheKeyThatEndsTheWaitDoesNotMoveTheCursor) {
  // If the down arrow were passed on after the wait, the cursor would stand at (2, 3).
  Play("right\nspace\ndown\nsnap\n");
  EXPECT_EQ(Cursor(), std::make_pair(2.0f, 2.0f)) << "level2's start, untouched by the down arrow";
}

TEST_F(Completion, TimeCountsFromTheLastSolveAndPushesAddUp) {
  // The two ticks after the first solve are two changes of the clock, so they count 2 seconds, not
  // 10.
  Play("right\nspace\nkey x\ntick 5\ntick 5\nright\nspace\nsnap\nkey x\n");
  EXPECT_EQ(CellText(snap(0), 23, 55, 17), "time:  2  seconds");
  EXPECT_EQ(CellText(snap(0), 24, 55, 24), "pushed blocks:  2  times");
}

// Plays level5 and solves it; level1's file is gone, so the error handler's
// wait keeps the wrapped name on the screen for the snap.
void Completion::SolveLevel5WithLevel1Missing(float pushesBefore) {
  Play("right\nspace\nkey x\nsnap\nkey y\n", [&](Game& g) {
    // Four steps lead from level1 to level5. The file of level1 is removed only after it has been
    // loaded at start-up, so the failure comes when the sequence wraps round.
    for (int i = 0; i < 4; ++i) g.sequence.AdvanceLevelSequence();
    LoadLevel(g, g.sequence.name());
    // The script adds one push to this number: 999 becomes 1000 in the report.
    g.pushCount = pushesBefore;
    std::filesystem::remove(dir_.path() / "level1.brd");
  });
}

TEST_F(Completion, SolvingLevel5PrintsTheWrappedNameOnRow25) {
  SolveLevel5WithLevel1Missing(0);
  // The solved report leaves the text cursor at row 25, column 1, so the name lands there and the
  // error message one row below.
  EXPECT_EQ(CellText(snap(0), 25, 1, 6), "level1");
  EXPECT_EQ(CellText(snap(0), 26, 1, 30), "File not found,opening default");
  EXPECT_EQ(game().sequence.name(), "level1");
  EXPECT_EQ(game().play.modeFlag, -1) << "the fallback is the empty level";
}

TEST_F(Completion, WithAThousandPushesTheWrappedNameGoesToRow26) {
  // The count of 1000 pushes " times" onto row 25, which moves all later output down by one row.
  SolveLevel5WithLevel1Missing(999);
  EXPECT_EQ(CellText(snap(0), 24, 55, 20), "pushed blocks:  1000");
  EXPECT_EQ(CellText(snap(0), 25, 1, 6), " times");
  EXPECT_EQ(CellText(snap(0), 26, 1, 6), "level1");
}

TEST_F(Completion, SkipsAndSolvesShareTheReadPosition) {
  // Solve level1 (loads level2), then "n" in build mode loads level3.
  Play("right\nspace\nkey x\nmode\nkey n\n");
  // Solving has already moved the position to level2, so the skip goes on from there.
  EXPECT_EQ(game().sequence.name(), "level3");
  EXPECT_EQ(CellText(screen(), 20, 54, 19), "Level name:  level3");
}

TEST_F(Completion, AFinishedLevelLoadedByNameMovesOnFromTheSequence) {
  Level("mine", {"", "#@$."});
  // Loading "mine" by name leaves the position at level1, hence level2 comes after the solve.
  Play("key l\nline mine\nright\nspace\nkey x\n");
  EXPECT_EQ(game().sequence.name(), "level2");
}

}  // namespace
}  // namespace pw::test
