#include "board/level_loading.h"
#include "display/markers.h"
#include "display/reveal.h"
#include "display/texts.h"
#include "game/game.h"

namespace pw {

void LoadLevel(Game& game, const std::string& name) {
  Platform& platform = game.platform;
  std::optional<AcquiredLevel> level = AcquireLevel(platform, game.loading, name);
  if (!level) {
    // Even the fallback level could not be used (docs/behaviour.md). After the handler's
    // message and key wait the load is given up and the previous level
    // stays; with no previous level there is nothing to play.
    if (!game.levelLoaded) {
      throw ProgramEnd{1, "pushwright: cannot start: the level file " + platform.files().DirectoryPath() +
                              "/" + kFallbackLevel + ".brd cannot be read (error " +
                              std::to_string(game.loading.lastErrorCode) + ")"};
    }
    return;
  }
  PlayState& play = game.play;
  if (level->openedName == kFallbackLevel) play.modeFlag = -1;
  play.newX = level->data.startX;
  play.newY = level->data.startY;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) game.board.At(x, y) = level->data.field.At(x, y);
  }
  for (const TargetList::Entry& target : level->data.targets) game.targets.AddTarget(target.x, target.y);

  Screen& screen = platform.screen();
  platform.ClearScreen();
  ShowHelp(screen);
  play.cursorX = play.newX;
  play.cursorY = play.newY;
  RevealBoard(platform, game.board);
  game.targets.AddTarget(-1, -1);
  DrawTargets(screen, game.targets);
  PrintLevelNameLine(screen, name);
  DrawFullCursorMarker(screen, play.cursorX, play.cursorY);
  game.levelLoaded = true;
}

}  // namespace pw
