#include "display/texts.h"
#include "game/game.h"

namespace pw {

void CheckFinished(Game& game) {
  Screen& screen = game.platform.screen();
  bool solved = true;
  float firstX = 0;
  float firstY = 0;
  game.targets.Walk([&](float x, float y) {
    if (solved && game.board.At(x, y) != kBlock) {
      solved = false;
      firstX = x;
      firstY = y;
    }
  });
  if (!solved) {
    PrintIncomplete(screen, firstX, firstY);
    return;
  }
  PrintSolved(screen, game.play.seconds, game.pushCount);
  // Behaviour: Seconds count clock changes
  // Reset only here.
  game.play.seconds = 0;
  // Behaviour: Error wait key becomes a command
  // Unlike that wait, this one throws its key away.
  while (game.platform.PollKey().empty()) {
  }
  if (game.sequence.AdvanceLevelSequence()) screen.PrintText(game.sequence.name(), true);
  LoadLevel(game, game.sequence.name());
}

}  // namespace pw
