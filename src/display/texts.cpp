/*
 * Prints the fixed texts beside the board: the help panel, the level name, the mode and the
 * outcome of a finish check. Each routine sets the text position itself before it prints, so
 * callers need not place the text cursor. Nothing here clears old text, so a shorter text leaves
 * the tail of a longer one until the screen is cleared, as a load does.
 */
#include "display/texts.h"

#include "display/layout.h"

namespace pw {

const std::vector<PanelLine>& HelpPanel() {
  static const std::vector<PanelLine> lines = {
      {2, "OPTIONS:"},
      {4, " Game mode:"},
      {5, "   arrow keys - move cursor"},
      {6, "   r - Restart level"},
      {7, "   l - Load level"},
      {8, "   space - finish level:"},
      {9, "   e - end game, quit"},
      {10, "   alt+1,5,6 - Build mode"},
      {12, " Build mode:"},
      {13, "   space - put/change block"},
      {14, "   s - save level"},
      {15, "   l - load level"},
      {16, "   n - jump to next level"},
      {17, "   alt+1,5,6 - Game mode"},
  };
  return lines;
}

void ShowHelp(Screen& screen) {
  for (const PanelLine& line : HelpPanel()) {
    screen.SetTextPosition(line.row, kPanelColumn);
    screen.PrintText(line.text, true);
  }
}

void PrintLevelNameLine(Screen& screen, std::string_view name) {
  screen.SetTextPosition(20, kPanelColumn);
  screen.PrintText("Level name:  ", false);
  screen.PrintText(name, true);
}

void PrintModeLine(Screen& screen, float modeFlag) {
  screen.SetTextPosition(22, kStatusColumn);
  // Both texts are ten characters, so each covers the other.
  screen.PrintText(modeFlag != 0 ? "Build mode" : "Game mode ", true);
}

void PrintIncomplete(Screen& screen, float x, float y) {
  screen.SetTextPosition(23, 60);
  screen.PrintText("Incomplete", false);
  screen.PrintNumber(x, false);
  screen.PrintNumber(y, true);
}

// CheckFinished must call this before it sets the seconds back to 0. The first line starts where
// PrintModeLine prints, and its 19 characters, trailing spaces included, cover the ten of the mode
// text.
void PrintSolved(Screen& screen, float seconds, float pushes) {
  screen.SetTextPosition(22, kStatusColumn);
  screen.PrintText("Congradulations!   ", true);  // Behaviour: Congradulations spelling
  screen.SetTextPosition(23, kStatusColumn);
  screen.PrintText("time: ", false);
  screen.PrintNumber(seconds, false);
  screen.PrintText(" seconds", true);
  screen.SetTextPosition(24, kStatusColumn);
  screen.PrintText("pushed blocks: ", false);
  screen.PrintNumber(pushes, false);
  screen.PrintText(" times", true);
}

}  // namespace pw
