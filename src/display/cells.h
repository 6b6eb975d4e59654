#pragma once

#include "board/board.h"
#include "platform/screen.h"

namespace pw {

// Paints every square of the rectangle with corners (x1, y1) and (x2, y2),
// given in any order, column by column from the left and each column from
// the top, as a tile in the colours of its code. Never touches a seam or a
// neighbouring cell.
void DrawCells(Screen& screen, const Board& board, float x1, float y1, float x2, float y2);

// Paints one square.
void PaintSquare(Screen& screen, const Board& board, float x, float y);

}  // namespace pw
