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
  // Behaviour: Edge blocks never move
  const bool insideRing = x > 1 && x < kFieldSize && y > 1 && y < kFieldSize;
  if (board.At(behindX, behindY) == kEmpty && board.At(x, y) != kWall && insideRing) {
    board.At(behindX, behindY) = board.At(x, y);
    board.At(x, y) = kEmpty;
    DrawCells(game.platform.screen(), board, x, y, behindX, behindY);
    DrawTargets(game.platform.screen(), game.targets);
    // Behaviour: Push count never reset
    game.pushCount = game.pushCount + 1;
  } else {
    // Behaviour: Stepping out steps back in
    // A refused push steps back, also where the edge had held the cursor in place.
    y = y - dy;
    x = x - dx;
  }
}

}  // namespace pw
