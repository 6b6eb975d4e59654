/*
 * Checks how single squares and rectangles of squares are painted, by reading pixels back from the
 * screen. Most painting tests start from a backdrop in colour 6, so a pixel that should stay
 * untouched can be told from one painted black. The order of a rectangle is taken from ForEachCell
 * with a callback that records squares, and DrawCells is then checked by the colours it leaves.
 */
#include "display/cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/reveal.h"

namespace pw {
namespace {

// A screen painted with a colour no square uses, so that untouched pixels
// show.
Screen Backdrop() {
  Screen screen;
  screen.FillBox(0, 0, 639, 479, 6);
  return screen;
}

// Offset (i, j) counts from the square's top left pixel at (20x, 20y): At(s, 5, 6, 10, 0) reads
// pixel (110, 120). Offset 0 is the seam.
int At(const Screen& s, int x, int y, int i, int j) {
  return s.ReadPoint(20.0f * x + i, 20.0f * y + j);
}

TEST(PaintSquare, MiddleRowAndColumnShowSeamFillHighlightFrameAndShadow) {
  // For codes 1 to 4 the fill is the code and the frame is the code plus 8. The later rows leave
  // that pattern: 9 keeps its fill but has frame 15, and 2.5 fills with 2.
  const struct {
    float code;
    int fill, frame, highlight;
  } cases[] = {
      {1, 1, 9, 15},
      {2, 2, 10, 15},
      {3, 3, 11, 15},
      {4, 4, 12, 15},
      // Values a level file may bring, by the colour rule.
      {9, 9, 15, 15},
      {-1, 15, 7, 15},
      {2.5f, 2, 10, 15},
      {1e30f, 15, 15, 15},
  };
  for (const auto& c : cases) {
    Screen screen = Backdrop();
    Board board;
    board.At(5, 6) = c.code;
    PaintSquare(screen, board, 5, 6);
    // Indexed by offset: seam at 0, highlight at 2, frame at 3 and 17, shadow at 18, fill
    // elsewhere. One list serves the row and the column, as both cross the same lines.
    const std::vector<int> expected = {6,      c.fill, c.highlight, c.frame, c.fill, c.fill, c.fill,
                                       c.fill, c.fill, c.fill,      c.fill,  c.fill, c.fill, c.fill,
                                       c.fill, c.fill, c.fill,      c.frame, 0,      c.fill};
    std::vector<int> row;
    std::vector<int> column;
    for (int i = 0; i < 20; ++i) row.push_back(At(screen, 5, 6, i, 10));
    for (int j = 0; j < 20; ++j) column.push_back(At(screen, 5, 6, 10, j));
    EXPECT_EQ(row, expected) << "code " << c.code;
    EXPECT_EQ(column, expected) << "code " << c.code;
    EXPECT_EQ(At(screen, 5, 6, 2, 2), c.highlight) << "the highlight keeps its corner";
    EXPECT_EQ(At(screen, 5, 6, 18, 2), 0) << "the shadow takes the corners it touches";
    EXPECT_EQ(At(screen, 5, 6, 2, 18), 0);
    EXPECT_EQ(At(screen, 5, 6, 18, 18), 0);
    EXPECT_EQ(At(screen, 5, 6, 1, 1), c.fill);
    EXPECT_EQ(At(screen, 5, 6, 19, 19), c.fill);
    EXPECT_EQ(At(screen, 5, 6, 0, 0), 6) << "the seam is never painted";
  }
}

TEST(PaintSquare, AnEmptySquareIsBlackFromOffset1To19AndTouchesNothingElse) {
  Screen screen = Backdrop();
  Board board;
  PaintSquare(screen, board, 3, 4);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Square (3, 4) starts at pixel (60, 80), so offsets 1 to 19 are x 61 to 79 and y 81 to 99.
      const bool inside = x >= 61 && x <= 79 && y >= 81 && y <= 99;
      ASSERT_EQ(screen.ReadPoint(x, y), inside ? 0 : 6) << x << "," << y;
    }
  }
}

TEST(PaintSquare, TheCornerSquaresOfTheFieldStayInsideTheBoardArea) {
  Screen screen = Backdrop();
  Board board;
  board.At(1, 1) = 1;
  board.At(20, 20) = 1;
  PaintSquare(screen, board, 1, 1);
  PaintSquare(screen, board, 20, 20);
  EXPECT_EQ(screen.ReadPoint(20, 21), 6);
  EXPECT_EQ(screen.ReadPoint(21, 20), 6);
  EXPECT_EQ(screen.ReadPoint(21, 21), 1);
  EXPECT_EQ(screen.ReadPoint(419, 419), 1);
  EXPECT_EQ(screen.ReadPoint(420, 419), 6);
  EXPECT_EQ(screen.ReadPoint(419, 420), 6);
}

TEST(DrawCells, PaintsTheRectangleColumnByColumnWhateverTheCornerOrder) {
  std::vector<Square> order;
  // The larger corner comes first on purpose: the walk must still start at (3, 4) and go down each
  // column before the next.
  ForEachCell(5, 7, 3, 4, [&](float x, float y) {
    order.push_back({static_cast<int>(x), static_cast<int>(y)});
  });
  std::vector<Square> expected;
  for (int x = 3; x <= 5; ++x) {
    for (int y = 4; y <= 7; ++y) expected.push_back({x, y});
  }
  EXPECT_EQ(order, expected);

  Screen screen = Backdrop();
  Board board;
  // The whole board holds code 4, so a square painted outside the rectangle would show 4 instead
  // of 6.
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) board.At(x, y) = 4;
  }
  DrawCells(screen, board, 5, 7, 3, 4);
  for (int x = 2; x <= 6; ++x) {
    for (int y = 3; y <= 8; ++y) {
      const bool inside = x >= 3 && x <= 5 && y >= 4 && y <= 7;
      EXPECT_EQ(At(screen, x, y, 10, 10), inside ? 4 : 6) << x << "," << y;
    }
  }
}

TEST(DrawCells, APushLeftPaintsTheSameTwoSquaresLeftOneFirst) {
  std::vector<Square> order;
  ForEachCell(8, 5, 7, 5, [&](float x, float y) {
    order.push_back({static_cast<int>(x), static_cast<int>(y)});
  });
  EXPECT_EQ(order, (std::vector<Square>{{7, 5}, {8, 5}}));
  order.clear();
  ForEachCell(4, 9, 4, 8, [&](float x, float y) {
    order.push_back({static_cast<int>(x), static_cast<int>(y)});
  });
  EXPECT_EQ(order, (std::vector<Square>{{4, 8}, {4, 9}}));
}

TEST(DrawCells, RepaintingAnEmptySquareWipesAnyMarker) {
  Screen screen;
  Board board;
  // Pixel (110, 110) is the centre of square (5, 5), and both shapes stay within its offsets 1 to
  // 19, the part a repaint covers.
  screen.DrawCircle(110, 110, 20.0f / 3.0f, 7);
  screen.DrawLine(101, 101, 119, 119, 2);
  DrawCells(screen, board, 5, 5, 5, 5);
  for (int j = 1; j < 20; ++j) {
    for (int i = 1; i < 20; ++i) ASSERT_EQ(At(screen, 5, 5, i, j), 0);
  }
}

}  // namespace
}  // namespace pw
