#pragma once

#include <vector>

#include "board/board.h"
#include "platform/platform.h"

namespace pw {

struct Square {
  int x;
  int y;
  bool operator==(const Square&) const = default;
};

// The fixed painting order of the reveal: rings from r = 20 down to 10,
// each its bottom run left to right, left run downwards, top run right to
// left and right run upwards. 473 paintings of 441 distinct squares.
const std::vector<Square>& RevealOrder();

// Paints the whole board square by square in the reveal order, giving the
// platform a chance to show and pace each step.
void RevealBoard(Platform& platform, const Board& board);

}  // namespace pw
