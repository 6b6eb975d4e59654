/*
 * Draws the target and cursor markers as rings round a square's centre, using the board only to
 * decide whether the cursor gets its outer ring. PaintSquare's fill covers the area the markers
 * lie in, so they must be drawn after the squares are painted.
 */
#include "display/markers.h"

#include "display/layout.h"

namespace pw {
namespace {

void Ring(Screen& screen, float x, float y, float radius, float colour) {
  const PixelPoint centre = SquareCentre(x, y);
  screen.DrawCircle(centre.x, centre.y, radius, colour);
}

void Rings(Screen& screen, bool outer, float x, float y, float outerColour, float innerColour) {
  if (outer) Ring(screen, x, y, kOuterRadius, outerColour);
  Ring(screen, x, y, kInnerRadius, innerColour);
}

void DrawTargetMarker(Screen& screen, float x, float y) {
  Ring(screen, x, y, kHaloRadius, kHaloColour);
  Ring(screen, x, y, kOuterRadius, kTargetColour);
  Ring(screen, x, y, kInnerRadius, kTargetColour);
  const PixelPoint a = CellPixel(x, y, 1, 1);
  const PixelPoint b = CellPixel(x, y, 19, 19);
  // The diagonals cross at offset (10, 10), the pixel CursorStep reads as the colour under the
  // cursor. Erasing the cursor there lays 2 on its rings, the colour this marker's rings of the
  // same radii have.
  screen.DrawLine(a.x, a.y, b.x, b.y, kTargetColour);
  const PixelPoint c = CellPixel(x, y, 19, 1);
  const PixelPoint d = CellPixel(x, y, 1, 19);
  screen.DrawLine(c.x, c.y, d.x, d.y, kTargetColour);
}

}  // namespace

void DrawTargets(Screen& screen, const TargetList& targets) {
  targets.Walk([&](float x, float y) { DrawTargetMarker(screen, x, y); });
}

void DrawCursorMarker(Screen& screen, const Board& board, float x, float y) {
  Rings(screen, board.At(x, y) == kEmpty, x, y, kCursorOuterColour, kCursorInnerColour);
}

// Covers the same rings as DrawCursorMarker did only if the square has not changed between Empty
// and not Empty since.
void EraseCursorMarker(Screen& screen, const Board& board, float x, float y, float colour) {
  // Behaviour: Grey ring left behind
  // The outer ring is erased only where the square is Empty now.
  Rings(screen, board.At(x, y) == kEmpty, x, y, colour, colour);
}

void DrawFullCursorMarker(Screen& screen, float x, float y) {
  Rings(screen, true, x, y, kCursorOuterColour, kCursorInnerColour);
}

}  // namespace pw
