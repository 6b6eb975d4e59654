/*
 * Paints board squares as bevelled tiles: DrawCells walks a rectangle and hands each square to
 * PaintSquare, which reads its code and draws fill, frame and edges from it.
 */
#include "display/cells.h"

#include "display/layout.h"

namespace pw {

void PaintSquare(Screen& screen, const Board& board, float x, float y) {
  const float code = board.At(x, y);
  const auto line = [&](float i1, float j1, float i2, float j2, float colour) {
    const PixelPoint a = CellPixel(x, y, i1, j1);
    const PixelPoint b = CellPixel(x, y, i2, j2);
    screen.DrawLine(a.x, a.y, b.x, b.y, colour);
  };
  // The fill goes first because it covers offsets 1 to 19, where everything else lies; for square
  // (3, 2) it runs from (61, 41) to (79, 59).
  const PixelPoint fillFrom = CellPixel(x, y, 1, 1);
  const PixelPoint fillTo = CellPixel(x, y, 19, 19);
  screen.FillBox(fillFrom.x, fillFrom.y, fillTo.x, fillTo.y, code);
  const PixelPoint frameFrom = CellPixel(x, y, 3, 3);
  const PixelPoint frameTo = CellPixel(x, y, 17, 17);
  // Code 4 gives frame 12 and highlight 15; code 0 gives 0 for both.
  screen.DrawBox(frameFrom.x, frameFrom.y, frameTo.x, frameTo.y, FrameColour(code));
  line(2, 2, 2, 18, HighlightColour(code));  // left highlight
  line(2, 2, 18, 2, HighlightColour(code));  // top highlight
  // The shadows come last, so the corners (18, 2) and (2, 18) end black.
  line(18, 2, 18, 18, kShadowColour);
  line(2, 18, 18, 18, kShadowColour);
}

void DrawCells(Screen& screen, const Board& board, float x1, float y1, float x2, float y2) {
  ForEachCell(x1, y1, x2, y2, [&](float x, float y) { PaintSquare(screen, board, x, y); });
}

}  // namespace pw
