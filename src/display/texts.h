#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen.h"

namespace pw {

// Every fixed text beside the board, at its row and column.

struct PanelLine {
  int row;
  const char* text;
};
// The help panel, each line at column 54; rows 3 and 11 stay blank.
const std::vector<PanelLine>& HelpPanel();

// Prints the help panel.
void ShowHelp(Screen& screen);

// Row 20: "Level name:  " and the name a load was asked for.
void PrintLevelNameLine(Screen& screen, std::string_view name);

// Row 22, column 55: "Build mode" for a non-zero mode flag, else "Game mode ".
void PrintModeLine(Screen& screen, float modeFlag);

// Row 23, column 60: "Incomplete" and the first uncovered target.
void PrintIncomplete(Screen& screen, float x, float y);

// Rows 22 to 24, column 55: the report of a solved level.
void PrintSolved(Screen& screen, float seconds, float pushes);

}  // namespace pw
