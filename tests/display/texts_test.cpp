#include "display/texts.h"

#include <gtest/gtest.h>

#include "support/scripted_game.h"

namespace pw {
namespace {

using test::CellText;
using test::RowText;

std::string Text(const Screen& screen, int row, int column, size_t length) {
  return CellText(screen.pixels(), row, column, static_cast<int>(length));
}

TEST(ShowHelp, PrintsEveryLineAtColumn54OfItsRow) {
  Screen screen;
  ShowHelp(screen);
  const std::vector<std::pair<int, std::string>> expected = {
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
  for (const auto& [row, text] : expected) {
    EXPECT_EQ(RowText(screen.pixels(), row), std::string(53, ' ') + text) << "row " << row;
  }
  for (const int blank : {1, 3, 11, 18}) EXPECT_EQ(RowText(screen.pixels(), blank), "") << blank;
  EXPECT_EQ(screen.row(), 18);
  EXPECT_EQ(screen.column(), 1);
}

TEST(StatusTexts, StandAtTheirRowsAndColumns) {
  Screen screen;
  PrintLevelNameLine(screen, "level1");
  EXPECT_EQ(Text(screen, 20, 54, 19), "Level name:  level1");
  EXPECT_EQ(screen.row(), 21);
  PrintModeLine(screen, -1);
  EXPECT_EQ(Text(screen, 22, 55, 10), "Build mode");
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
  PrintLevelNameLine(screen, "fourteen-chars");
  EXPECT_EQ(Text(screen, 20, 67, 14), "fourteen-chars");
  Screen longer;
  PrintLevelNameLine(longer, "fifteen-chars!!");
  EXPECT_EQ(RowText(longer.pixels(), 20), std::string(53, ' ') + "Level name:");
  EXPECT_EQ(RowText(longer.pixels(), 21), "fifteen-chars!!");
}

}  // namespace
}  // namespace pw
