/*
 * Drives the game by keys and holds the rules of pushing to the board, the cursor, the push count
 * and the painted pixels. Start writes a level file, starts the game on it and hands back the
 * running game; the tests then send keys with Dispatch and look at that same game and its screen.
 * Start therefore comes first, and a test with several cases calls it again for each, so that no
 * case builds on the board of the one before.
 */
#include "game/game.h"
#include "game_test.h"

namespace pw::test {
namespace {

class Push : public GameTest {
 protected:
  // A board of the given codes, start at (x, y), as a raw file so that the
  // field edge may hold anything.
  Game& Start(float x, float y, const std::vector<std::tuple<int, int, float>>& cells,
              const std::vector<std::pair<int, int>>& targets = {}) {
    Board board;
    // A kTargetMark is written as 0 here, or loading would make a target of it. The targets go in
    // afterwards, so they win where both lists name one square.
    for (const auto& [cx, cy, code] : cells) board.At(cx, cy) = code == kTargetMark ? 0 : code;
    for (const auto& [tx, ty] : targets) board.At(tx, ty) = kTargetMark;
    WriteRawLevel(dir_.path(), "level1", x, y, board);
    Game& g = Started();
    // A file's TargetMark becomes a target; on the Board it comes only from
    // editing or saving, so it is put there directly.
    for (const auto& [cx, cy, code] : cells) {
      if (code == kTargetMark) g.board.At(cx, cy) = code;
    }
    return g;
  }
};

TEST_F(Push, ABlockMovesOneSquareInEachDirection) {
  const struct {
    KeyText key;
    int dx, dy;
  } cases[] = {{kRightArrow, 1, 0}, {kLeftArrow, -1, 0}, {kDownArrow, 0, 1}, {kUpArrow, 0, -1}};
  for (const auto& c : cases) {
    // The cursor starts one square short of the block: for the right arrow at (9, 10), so the
    // block goes from (10, 10) to (11, 10).
    Game& g = Start(10.0f - c.dx, 10.0f - c.dy, {{10, 10, kBlock}});
    Dispatch(g, c.key);
    EXPECT_EQ(g.board.At(10, 10), kEmpty);
    EXPECT_EQ(g.board.At(10 + c.dx, 10 + c.dy), kBlock);
    EXPECT_EQ(Cursor(), std::make_pair(10.0f, 10.0f)) << "the cursor takes the square the block left";
    EXPECT_EQ(g.pushCount, 1);
    EXPECT_EQ(Centre(10 + c.dx, 10 + c.dy), 2) << "the new square is painted";
    // The cursor now stands on this square, so the check reads pixel (201, 201), just inside the
    // corner, and not the centre.
    EXPECT_EQ(screen().Get(20 * 10 + 1, 20 * 10 + 1), 0) << "the old square is painted Empty";
  }
}

TEST_F(Push, IsRefusedByWhatStandsBehindTheBlockAndByWalls) {
  // The first case has no block and stops the cursor itself. In the others the block at (6, 5)
  // needs (7, 5) to be exactly Empty: even 0.5 or -1 there holds it.
  const struct {
    const char* why;
    std::vector<std::tuple<int, int, float>> cells;
  } cases[] = {
      {"a wall", {{6, 5, kWall}}},
      {"a wall behind", {{6, 5, kBlock}, {7, 5, kWall}}},
      {"a block behind", {{6, 5, kBlock}, {7, 5, kBlock}}},
      {"a spare block behind", {{6, 5, kBlock}, {7, 5, kSpareBlock}}},
      {"a target mark behind", {{6, 5, kBlock}, {7, 5, kTargetMark}}},
      {"an odd value behind", {{6, 5, kBlock}, {7, 5, 0.5f}}},
      {"a negative value behind", {{6, 5, kBlock}, {7, 5, -1}}},
  };
  for (const auto& c : cases) {
    Game& g = Start(5, 5, c.cells);
    const Framebuffer before = screen();
    Dispatch(g, kRightArrow);
    EXPECT_EQ(Cursor(), std::make_pair(5.0f, 5.0f)) << c.why;
    EXPECT_EQ(g.pushCount, 0) << c.why;
    EXPECT_EQ(Differences(before, screen()), 0) << c.why << ": the cursor is drawn where it was";
  }
}

TEST_F(Push, ABlockOnTheOuterRingNeverMovesNotEvenAlongTheEdge) {
  const struct {
    int bx, by;
    KeyText key;
    int cx, cy;
  } cases[] = {
      {20, 5, kDownArrow, 20, 4},  {20, 5, kUpArrow, 20, 6},   {1, 5, kDownArrow, 1, 4},
      {1, 5, kLeftArrow, 2, 5},    {5, 1, kRightArrow, 4, 1},  {5, 1, kLeftArrow, 6, 1},
      {5, 20, kRightArrow, 4, 20}, {5, 20, kDownArrow, 5, 19},
  };
  for (const auto& c : cases) {
    // With the block at (20, 5) and the cursor at (20, 4), the down arrow finds (20, 6) free and
    // still moves nothing. Other cases push outwards, as from (2, 5) against (1, 5).
    Game& g = Start(static_cast<float>(c.cx), static_cast<float>(c.cy), {{c.bx, c.by, kBlock}});
    Dispatch(g, c.key);
    EXPECT_EQ(g.board.At(c.bx, c.by), kBlock) << c.bx << "," << c.by;
    EXPECT_EQ(g.pushCount, 0);
  }
}

TEST_F(Push, ABlockPushedOntoTheOuterRingStaysThereForGood) {
  Game& g = Start(18, 5, {{19, 5, kBlock}});
  Dispatch(g, kRightArrow);
  EXPECT_EQ(g.board.At(20, 5), kBlock);
  EXPECT_EQ(g.pushCount, 1);
  Dispatch(g, kDownArrow);   // cursor to (19, 6)
  Dispatch(g, kRightArrow);  // (20, 6)
  Dispatch(g, kUpArrow);     // try to push (20, 5) up
  EXPECT_EQ(g.board.At(20, 5), kBlock);
  EXPECT_EQ(g.pushCount, 1);
}

TEST_F(Push, SpareBlocksTargetMarksAndOddValuesMoveLikeBlocks) {
  // The codes 7 and 0.25 have exact float values, so they can be compared with EXPECT_EQ after the
  // move.
  for (const float code : {kSpareBlock, kTargetMark, 7.0f, 0.25f}) {
    Game& g = Start(5, 5, {{6, 5, code}});
    Dispatch(g, kRightArrow);
    EXPECT_EQ(g.board.At(7, 5), code) << "the code itself moves";
    EXPECT_EQ(g.board.At(6, 5), kEmpty);
  }
}

TEST_F(Push, TheTargetMarkerComesBackAfterABlockLeavesItsSquare) {
  Game& g = Start(4, 5, {{5, 5, kBlock}}, {{6, 5}});
  Dispatch(g, kRightArrow);  // onto the target
  EXPECT_EQ(Centre(6, 5), 2);
  EXPECT_EQ(screen().Get(20 * 6 + 10, 20 * 5 + 2), 10) << "halo over the block";
  Dispatch(g, kRightArrow);  // off it again
  EXPECT_EQ(g.pushCount, 2);
  EXPECT_EQ(Centre(6, 5), 2) << "the marker is drawn again";
  EXPECT_EQ(screen().Get(20 * 6 + 10, 20 * 5 + 2), 10);
  // The centre is colour 2 under a block and under a marker alike, so only this pixel near the
  // left edge shows that the block has gone.
  EXPECT_EQ(screen().Get(20 * 6 + 1, 20 * 5 + 10), 0) << "on an Empty square";
}

TEST_F(Push, AKeyThatIsNoArrowOnANonEmptySquareChangesNothing) {
  Game& g = Start(5, 5, {{5, 5, kBlock}});
  Dispatch(g, "x");
  EXPECT_EQ(Cursor(), std::make_pair(5.0f, 5.0f));
  EXPECT_EQ(g.board.At(5, 5), kBlock);
  EXPECT_EQ(g.pushCount, 0);
}

TEST_F(Push, FromANonEmptyEdgeSquareAnArrowOutOfTheFieldStepsBackIn) {
  Game& g = Start(20, 5, {{20, 5, kBlock}});
  Dispatch(g, kRightArrow);
  EXPECT_EQ(Cursor(), std::make_pair(19.0f, 5.0f));
  EXPECT_EQ(g.board.At(20, 5), kBlock);
}

TEST_F(Push, ThePushCountAddsOneForEveryPushCarriedOutAcrossLoads) {
  Game& g = Start(4, 5, {{5, 5, kBlock}});
  Dispatch(g, kRightArrow);  // pushes the block to (6, 5)
  Dispatch(g, kLeftArrow);   // the cursor steps back and forth
  Dispatch(g, kRightArrow);
  Dispatch(g, kRightArrow);  // pushes it again
  EXPECT_EQ(g.pushCount, 2);
  EXPECT_EQ(g.board.At(7, 5), kBlock);
  Dispatch(g, "r");
  EXPECT_EQ(g.pushCount, 2) << "a restart keeps the count";
  // The restart put the cursor back at (4, 5) and the block at (5, 5), so this one key pushes at
  // once and the count goes from 2 to 3.
  Dispatch(g, kRightArrow);
  EXPECT_EQ(g.pushCount, 3);
}

}  // namespace
}  // namespace pw::test
