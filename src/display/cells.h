#pragma once

#include <utility>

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

// Calls visit(x, y) for the squares of a rectangle in DrawCells' order.
template <class Visit>
void ForEachCell(float x1, float y1, float x2, float y2, Visit&& visit) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (float x = x1; x <= x2; ++x) {
    for (float y = y1; y <= y2; ++y) visit(x, y);
  }
}

}  // namespace pw
