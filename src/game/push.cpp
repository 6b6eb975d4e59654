#include "display/cells.h"
#include "display/markers.h"
#include "game/game.h"

namespace pw {

void PushBlock(Game& game, float& x, float& y, const KeyText& key) {
  float dx = 0;
  float dy = 0;
  if (key == kRightArrow) {
    dx = 1;
  } else if (key == kLeftArrow) {
    dx = -1;
  } else if (key == kDownArrow) {
    dy = 1;
  } else if (key == kUpArrow) {
    dy = -1;
  }
  Board& board = game.board;
  const float behindX = x + dx;
  const float behindY = y + dy;
  // A block on the field's outer ring never moves, not even along the edge.
  const bool insideRing = x > 1 && x < kFieldSize && y > 1 && y < kFieldSize;
  if (board.At(behindX, behindY) == kEmpty && board.At(x, y) != kWall && insideRing) {
    board.At(behindX, behindY) = board.At(x, y);
    board.At(x, y) = kEmpty;
    DrawCells(game.platform.screen(), board, x, y, behindX, behindY);
    DrawTargets(game.platform.screen(), game.targets);
    game.pushCount = game.pushCount + 1;
  } else {
    y = y - dy;
    x = x - dx;
  }
}

}  // namespace pw
