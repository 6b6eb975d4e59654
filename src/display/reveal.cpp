/*
 * Paints the whole board square by square, following a list of ring-shaped runs that is built on
 * first use and then reused.
 */
#include "display/reveal.h"

#include "display/cells.h"

namespace pw {

const std::vector<Square>& RevealOrder() {
  static const std::vector<Square> order = [] {
    std::vector<Square> squares;
    // At r = 20 the bottom run goes from (1, 21) to (20, 21) and the top run from (20, 0) to (0,
    // 0), so Board::At must accept 0 and 21. At r = 10 the bottom run is empty, as 11 > 10.
    for (int r = 20; r >= 10; --r) {
      for (int a = 21 - r; a <= r; ++a) squares.push_back({a, r + 1});
      for (int b = 20 - r; b <= r; ++b) squares.push_back({21 - r, b});
      for (int c = r; c >= 20 - r; --c) squares.push_back({c, 20 - r});
      for (int d = r; d >= 20 - r; --d) squares.push_back({r, d});
    }
    return squares;
  }();
  return order;
}

void RevealBoard(Platform& platform, const Board& board) {
  const std::vector<Square>& order = RevealOrder();
  const int total = static_cast<int>(order.size());
  for (int i = 0; i < total; ++i) {
    const float x = static_cast<float>(order[i].x);
    const float y = static_cast<float>(order[i].y);
    DrawCells(platform.screen(), board, x, y, x, y);
    platform.PaceDrawing(i + 1, total);
  }
}

}  // namespace pw
