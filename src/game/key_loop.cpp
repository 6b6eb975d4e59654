#include <cstdint>

#include "display/cells.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/texts.h"
#include "game/game.h"

namespace pw {
namespace {

bool IsBuildMode(const PlayState& play) {
  return play.modeFlag != 0;
}

// Behaviour: Numbers never overflow
// Build mode's space key: (value + 1, rounded) mod 5, the remainder taking
// the dividend's sign, in 64 bits so that no value can overflow.
float NextCode(float value) {
  const int64_t whole = RoundToInt(value + 1);
  return static_cast<float>(whole % 5);
}

void CursorStep(Game& game, const KeyText& key) {
  PlayState& play = game.play;
  Screen& screen = game.platform.screen();
  EraseCursorMarker(screen, game.board, play.cursorX, play.cursorY, play.colourUnderCursor);
  if (key == kRightArrow) play.newX = play.newX + 1;
  if (key == kLeftArrow) play.newX = play.newX - 1;
  if (key == kDownArrow) play.newY = play.newY + 1;
  if (key == kUpArrow) play.newY = play.newY - 1;
  if (play.newX < 1) play.newX = 1;
  if (play.newY < 1) play.newY = 1;
  if (play.newX > kFieldSize) play.newX = kFieldSize;
  if (play.newY > kFieldSize) play.newY = kFieldSize;
  if (RoundToInt(play.modeFlag) != -1 && game.board.At(play.newX, play.newY) > 0) {
    PushBlock(game, play.newX, play.newY, key);
  }
  play.cursorX = play.newX;
  play.cursorY = play.newY;
  const PixelPoint centre = SquareCentre(play.cursorX, play.cursorY);
  play.colourUnderCursor = static_cast<float>(screen.ReadPoint(centre.x, centre.y));
  DrawCursorMarker(screen, game.board, play.cursorX, play.cursorY);
}

}  // namespace

void StartUp(Game& game) {
  game.platform.SelectGraphicsScreen();
  // The error handler needs no installing: every file command hands its
  // failures to it (file_commands.cpp).
  game.play.modeFlag = 0;
  game.sequence.TakeLevelName();
  LoadLevel(game, game.sequence.name());
}

KeyText PollOnce(Game& game) {
  PlayState& play = game.play;
  Platform& platform = game.platform;
  play.keyText = platform.PollKey();
  // Behaviour: Seconds count clock changes
  if (platform.TimeText() != play.lastClockText) {
    play.lastClockText = platform.TimeText();
    play.seconds = play.seconds + 1;
  }
  return play.keyText;
}

void Dispatch(Game& game, const KeyText& key) {
  PlayState& play = game.play;
  play.keyText = key;
  Screen& screen = game.platform.screen();
  if (play.keyText == kModeKey) {
    play.modeFlag = -1 - RoundToWhole(play.modeFlag);
    PrintModeLine(screen, play.modeFlag);
  }
  if (IsBuildMode(play)) {
    if (play.keyText == " ") {
      float& code = game.board.At(play.cursorX, play.cursorY);
      // Behaviour: New marks have no ring
      // Rings come from the target list, which only a load fills.
      code = NextCode(code);
      DrawCells(screen, game.board, play.cursorX, play.cursorY, play.cursorX, play.cursorY);
    }
    if (play.keyText == "n") {
      game.sequence.AdvanceLevelSequence();  // a wrap is not shown here
      LoadLevel(game, game.sequence.name());
    }
  } else if (play.keyText == " ") {
    CheckFinished(game);
    play.keyText.clear();
  }
  // Behaviour: Commands are case-sensitive
  if (play.keyText == "s") {
    SaveLevel(game, "");
  }
  if (play.keyText == "l") LoadLevel(game, "");
  // Behaviour: Restart reloads the sequence level
  if (play.keyText == "r") LoadLevel(game, game.sequence.name());
  if (play.keyText == "e") game.platform.EndProgram();
  CursorStep(game, play.keyText);
}

void RunKeyLoop(Game& game) {
  for (;;) {
    const KeyText key = PollOnce(game);
    if (!key.empty()) Dispatch(game, key);
  }
}

void RunGame(Game& game) {
  StartUp(game);
  RunKeyLoop(game);
}

}  // namespace pw
