/*
 * Checks the help panel and the status texts, mostly by reading characters back from the pixels.
 * The panel is compared as a whole with a stored picture, the other texts at fixed rows and
 * columns, counted from 1. The tests also pin where each text leaves the text cursor, since later
 * output starts there.
 */
#include "display/texts.h"

#include <gtest/gtest.h>

#include "support/golden_picture.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

using test::CellText;
using test::RowText;

// Returns exactly `length` cells with their blanks, while RowText leaves out the blanks at the end
// of a row.
std::string Text(const Screen& screen, int row, int column, size_t length) {
  return CellText(screen.pixels(), row, column, static_cast<int>(length));
}

// The panel against its picture, looked at once: every glyph at its row and
// column, the rows between blank, nothing drawn beside it. Rewritten only
// with PUSHWRIGHT_UPDATE_GOLDEN=1.
TEST(ShowHelp, DrawsThePanelOfTheGoldenPicture) {
  Screen screen;
  ShowHelp(screen);
  EXPECT_TRUE(test::MatchesGolden(screen.pixels(), fs::path(PUSHWRIGHT_DISPLAY_GOLDEN) / "help-panel.png",
                                  fs::path(PUSHWRIGHT_DISPLAY_ACTUAL) / "help-panel.png"));
  EXPECT_EQ(screen.row(), 18) << "the last line is ended";
  EXPECT_EQ(screen.column(), 1);
}

TEST(StatusTexts, StandAtTheirRowsAndColumns) {
  Screen screen;
  PrintLevelNameLine(screen, "level1");
  EXPECT_EQ(Text(screen, 20, 54, 19), "Level name:  level1");
  EXPECT_EQ(screen.row(), 21);
  PrintModeLine(screen, -1);
  EXPECT_EQ(Text(screen, 22, 55, 10), "Build mode");
  // "Game mode " has a blank at its end so that it is as long as "Build mode" and covers its last
  // letter.
  PrintModeLine(screen, 0);
  EXPECT_EQ(Text(screen, 22, 55, 10), "Game mode ");
  EXPECT_EQ(screen.row(), 23);
  PrintIncomplete(screen, 5, 7);
  EXPECT_EQ(Text(screen, 23, 60, 16), "Incomplete 5  7 ");
  EXPECT_EQ(screen.row(), 24);
}

TEST(StatusTexts, TheSolvedReportCoversTheModeLineAndPartOfIncomplete) {
  Screen screen;
  PrintModeLine(screen, -1);
  PrintIncomplete(screen, 5, 7);
  // The earlier line fills columns 60 to 75 of row 23, with the 7 in column 74. The time text is
  // 18 characters long from column 55, so it ends at 72 and leaves that 7 standing.
  PrintSolved(screen, 42, 17);
  EXPECT_EQ(RowText(screen.pixels(), 22), std::string(54, ' ') + "Congradulations!");
  EXPECT_EQ(Text(screen, 23, 55, 18), "time:  42  seconds");
  EXPECT_EQ(Text(screen, 23, 73, 3), " 7 ") << "the 7 of the earlier line stays";
  EXPECT_EQ(RowText(screen.pixels(), 24), std::string(54, ' ') + "pushed blocks:  17  times");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
}

TEST(StatusTexts, APushCountOf1000PutsTimesOnTheNextRow) {
  Screen screen;
  // The count 999 makes 26 characters, from column 55 to 80, the last of the row. One more digit
  // would need column 81, so the last piece moves down whole.
  PrintSolved(screen, 3, 1000);
  EXPECT_EQ(RowText(screen.pixels(), 24), std::string(54, ' ') + "pushed blocks:  1000");
  EXPECT_EQ(RowText(screen.pixels(), 25), " times");
  EXPECT_EQ(screen.row(), 26);

  Screen fits;
  PrintSolved(fits, 3, 999);
  EXPECT_EQ(Text(fits, 24, 55, 26), "pushed blocks:  999  times");
  EXPECT_EQ(fits.row(), 25);
}

TEST(StatusTexts, ALongLevelNameStartsOnTheNextRow) {
  Screen screen;
  // The name starts at column 67: 14 characters end at column 80, while a fifteenth does not fit
  // and the whole name wraps.
  PrintLevelNameLine(screen, "fourteen-chars");
  EXPECT_EQ(Text(screen, 20, 67, 14), "fourteen-chars");
  Screen longer;
  PrintLevelNameLine(longer, "fifteen-chars!!");
  EXPECT_EQ(RowText(longer.pixels(), 20), std::string(53, ' ') + "Level name:");
  EXPECT_EQ(RowText(longer.pixels(), 21), "fifteen-chars!!");
}

}  // namespace
}  // namespace pw
