/*
 * Checks the target marker and the cursor marker, which are drawn over an already painted square.
 * MarkedSquare prepares square (6, 7) with a given code and, if wanted, a target. The tests then
 * read single offsets, or compare the whole picture before and after a cursor marker is drawn and
 * erased. Many expected colours depend on what lies under a ring, so the square's own lines at
 * offsets 2, 3, 17 and 18 matter here.
 */
#include "display/markers.h"

#include <gtest/gtest.h>

#include "display/cells.h"
#include "display/layout.h"

namespace pw {
namespace {

// Square (6, 7) starts at pixel (120, 140), so offset (10, 2) is pixel (130, 142).
int At(const Screen& s, int x, int y, int i, int j) {
  return s.ReadPoint(20.0f * x + i, 20.0f * y + j);
}

// The square (x, y) painted from its code, with a target marker on it.
struct MarkedSquare {
  MarkedSquare(float code, bool target) {
    screen.FillBox(0, 0, 639, 479, 6);
    board.At(6, 7) = code;
    // The square is painted before the target is drawn, because painting covers whatever stood on
    // it.
    PaintSquare(screen, board, 6, 7);
    if (target) {
      targets.AddTarget(6, 7);
      // This entry closes the list; DrawTargets stops there.
      targets.AddTarget(-1, -1);
      DrawTargets(screen, targets);
    }
  }
  Screen screen;
  Board board;
  TargetList targets;
};

TEST(DrawTargets, DrawsHaloRingsAndDiagonalsOnAnEmptySquare) {
  MarkedSquare s(0, true);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 10), 2) << "the diagonals cross at the centre";
  // Both diagonals run through offsets 1 to 19: i = 1 gives (1, 1) and (19, 1), and i = 10 gives
  // the centre twice.
  for (int i = 1; i <= 19; ++i) {
    EXPECT_EQ(At(s.screen, 6, 7, i, i), 2) << i;
    EXPECT_EQ(At(s.screen, 6, 7, 20 - i, i), 2) << i;
  }
  // In column 10 the radius of a ring is 10 - j: offset 2 lies on radius 8, offset 3 on 7 and
  // offset 5 on 5.
  EXPECT_EQ(At(s.screen, 6, 7, 10, 2), 10) << "halo ring, radius 8";
  EXPECT_EQ(At(s.screen, 6, 7, 18, 10), 10);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 3), 2) << "outer ring, radius 7";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 5), 2) << "inner ring, radius 5";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 4), 0) << "between the rings";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 1), 0) << "outside the halo";
  EXPECT_EQ(At(s.screen, 6, 7, 0, 0), 6) << "the seam stays";
}

TEST(DrawTargets, OnABlockOnlyTheHaloAndTheCrossingsShow) {
  // Code 2 fills with 2, the colour of the rings and diagonals, and its frame is 10, the colour of
  // the halo. The marker therefore shows only where it crosses a line of another colour.
  MarkedSquare s(2, true);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 2), 10) << "the halo crosses the highlight line";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 18), 10) << "and the shadow line";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 3), 2) << "the outer ring meets the frame";
  EXPECT_EQ(At(s.screen, 6, 7, 3, 3), 2) << "the diagonal crosses the frame";
  EXPECT_EQ(At(s.screen, 6, 7, 18, 2), 2) << "and the black corner";
  EXPECT_EQ(At(s.screen, 6, 7, 10, 10), 2);
}

TEST(DrawTargets, OnASpareBlockTheWholeMarkerShowsGreenOnRed) {
  // Fill 4 differs from both marker colours, so offset (10, 4), between the rings, must keep the
  // fill.
  MarkedSquare s(4, true);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 5), 2);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 4), 4);
  EXPECT_EQ(At(s.screen, 6, 7, 5, 5), 2);
  EXPECT_EQ(At(s.screen, 6, 7, 10, 10), 2);
}

TEST(DrawTargets, StopsAtAClosingOrZeroEntry) {
  Screen screen;
  TargetList closed;
  closed.AddTarget(-1, -1);
  DrawTargets(screen, closed);
  TargetList zero;
  zero.AddTarget(0, 0);
  // A real target behind the zero entry proves that drawing stops there; if the entry were just
  // skipped, this marker would appear.
  zero.AddTarget(4, 4);
  DrawTargets(screen, zero);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(screen.ReadPoint(x, y), 0);
  }
}

// What the cursor marker leaves behind after a draw and an erase with the
// colour read at the centre beforehand.
void ExpectDrawAndEraseRestore(MarkedSquare& s) {
  // This has to be a copy, taken before the marker is drawn, or it would follow the changes of the
  // screen.
  const Framebuffer before = s.screen.pixels();
  const PixelPoint centre = SquareCentre(6, 7);
  const int under = s.screen.ReadPoint(centre.x, centre.y);
  DrawCursorMarker(s.screen, s.board, 6, 7);
  EXPECT_EQ(s.screen.ReadPoint(centre.x, centre.y), under) << "no ring covers the centre";
  // One colour can restore the picture only if the ring pixels had the colour of the centre. That
  // holds for a plain fill, and for a target too, whose rings and centre are both 2.
  EraseCursorMarker(s.screen, s.board, 6, 7, static_cast<float>(under));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(s.screen.pixels().Get(x, y), before.Get(x, y)) << x << "," << y;
  }
}

TEST(CursorMarker, LeavesThePictureAsBeforeOnEveryKindOfSquare) {
  MarkedSquare empty(0, false);
  ExpectDrawAndEraseRestore(empty);
  MarkedSquare block(2, false);
  ExpectDrawAndEraseRestore(block);
  MarkedSquare wall(1, false);
  ExpectDrawAndEraseRestore(wall);
  MarkedSquare target(0, true);
  ExpectDrawAndEraseRestore(target);
  MarkedSquare blockOnTarget(2, true);
  ExpectDrawAndEraseRestore(blockOnTarget);
}

TEST(CursorMarker, HasTheOuterRingOnlyOnEmptySquares) {
  MarkedSquare empty(0, false);
  DrawCursorMarker(empty.screen, empty.board, 6, 7);
  EXPECT_EQ(At(empty.screen, 6, 7, 10, 3), 7);
  EXPECT_EQ(At(empty.screen, 6, 7, 10, 5), 15);
  // On a block the outer ring would cross the frame at offset 3, which is 10 while the centre is
  // 2. An erase in the centre's colour could not bring that frame back.
  MarkedSquare block(2, false);
  DrawCursorMarker(block.screen, block.board, 6, 7);
  EXPECT_EQ(At(block.screen, 6, 7, 10, 3), 10) << "the frame, no outer ring";
  EXPECT_EQ(At(block.screen, 6, 7, 10, 5), 15);
}

TEST(CursorMarker, TheFullMarkerHasBothRingsWhateverTheSquareHolds) {
  MarkedSquare wall(1, false);
  // This call takes no board, so the outer ring covers even the wall's frame.
  DrawFullCursorMarker(wall.screen, 6, 7);
  EXPECT_EQ(At(wall.screen, 6, 7, 10, 3), 7);
  EXPECT_EQ(At(wall.screen, 6, 7, 10, 5), 15);
}

TEST(CursorMarker, AnEraseInColourZeroBlackensTheRingsOfATarget) {
  MarkedSquare target(0, true);
  // The erase uses the colour it is given without looking at the pixels. The cursor's rings share
  // radii 7 and 5 with the target's rings, so those go black, while the halo at radius 8 is out of
  // reach.
  EraseCursorMarker(target.screen, target.board, 6, 7, 0);
  EXPECT_EQ(At(target.screen, 6, 7, 10, 3), 0);
  EXPECT_EQ(At(target.screen, 6, 7, 10, 5), 0);
  EXPECT_EQ(At(target.screen, 6, 7, 10, 2), 10) << "the halo stays";
  EXPECT_EQ(At(target.screen, 6, 7, 10, 10), 2) << "the centre stays";
}

}  // namespace
}  // namespace pw
