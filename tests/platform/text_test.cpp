/*
 * Checks how Screen prints text: where characters land, when an item or a line end moves to
 * another row, when rows scroll and where the cursor is left. Each test starts from a fresh
 * Screen, sets a text position, acts, and reads the result back as pixels, as text or as a cursor
 * position. Rows and columns count from 1 in cells 8 pixels wide and 16 high, so row r starts at
 * pixel line (r - 1) * 16.
 */
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

using test::CellText;
using test::RowText;

// Compared as a pair, so one check covers both. The column can be 81, one past the last cell,
// after a row was filled exactly.
struct Cursor {
  int row;
  int column;
  bool operator==(const Cursor&) const = default;
};
Cursor At(const Screen& screen) {
  return {screen.row(), screen.column()};
}

TEST(Printing, PaintsTheWholeCellOfEachCharacterAndNothingElse) {
  Screen screen;
  screen.FillBox(0, 0, 639, 479, 4);
  screen.SetTextPosition(3, 10);
  screen.PrintText("A", false);
  const int left = 9 * 8;
  const int top = 2 * 16;
  for (int line = 0; line < 16; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      // The highest bit is the leftmost pixel: bit 0 tests 0x80, bit 7 tests 0x01. Unset bits must
      // read 0 and not the 4 drawn beneath, so the cell's background is painted as well.
      const bool set = kGlyphRows['A'][line] & (0x80 >> bit);
      ASSERT_EQ(screen.ReadPoint(left + bit, top + line), set ? 15 : 0) << bit << "," << line;
    }
  }
  EXPECT_EQ(screen.ReadPoint(left - 1, top), 4);
  EXPECT_EQ(screen.ReadPoint(left + 8, top), 4);
  EXPECT_EQ(screen.ReadPoint(left, top - 1), 4);
  EXPECT_EQ(screen.ReadPoint(left, top + 16), 4);
}

TEST(Printing, AnItemThatDoesNotFitStartsOnTheNextRow) {
  Screen screen;
  screen.SetTextPosition(5, 75);
  screen.PrintText("abcdefg", false);  // 7 characters, 6 columns left
  EXPECT_EQ(RowText(screen.pixels(), 5), "");
  EXPECT_EQ(RowText(screen.pixels(), 6), "abcdefg");
  EXPECT_EQ(At(screen), (Cursor{6, 8}));
}

TEST(Printing, AnItemThatFitsExactlyStaysAndLeavesTheCursorPastTheRow) {
  Screen screen;
  screen.SetTextPosition(5, 75);
  screen.PrintText("abcdef", false);
  EXPECT_EQ(CellText(screen.pixels(), 5, 75, 6), "abcdef");
  // The move to the next row waits until more is printed; otherwise text that just fits would
  // already have changed rows here.
  EXPECT_EQ(At(screen), (Cursor{5, 81}));
  screen.PrintText("g", false);  // rule 3: the next character moves first
  EXPECT_EQ(CellText(screen.pixels(), 6, 1, 1), "g");
  EXPECT_EQ(At(screen), (Cursor{6, 2}));
}

TEST(Printing, ALongItemFromColumnOneWrapsCharacterByCharacter) {
  Screen screen;
  screen.SetTextPosition(2, 1);
  // Starting on a fresh row would gain nothing for an item longer than 80, so it is split: 80
  // characters, then 5, which leaves column 6.
  const std::string text(85, 'x');
  screen.PrintText(text, false);
  EXPECT_EQ(RowText(screen.pixels(), 2), std::string(80, 'x'));
  EXPECT_EQ(RowText(screen.pixels(), 3), std::string(5, 'x'));
  EXPECT_EQ(At(screen), (Cursor{3, 6}));
}

TEST(Printing, ALineEndPastTheRowMovesOneRowOnly) {
  Screen screen;
  screen.SetTextPosition(5, 71);
  // Ten characters fill columns 71 to 80 and leave the cursor at 81. The line end takes the place
  // of the waiting move, giving row 6 and not 7.
  screen.PrintText("0123456789", true);
  EXPECT_EQ(At(screen), (Cursor{6, 1}));
}

TEST(Printing, NumbersAreTheirNumberTextAndOneSpace) {
  Screen screen;
  screen.SetTextPosition(1, 1);
  screen.PrintText("time: ", false);
  screen.PrintNumber(42, false);
  screen.PrintNumber(-0.5f, true);
  // 42 prints as " 42 ", with a space where a minus would stand, and -0.5 as "-.5 ": 6 + 4 + 4 =
  // 14 cells.
  EXPECT_EQ(CellText(screen.pixels(), 1, 1, 14), "time:  42 -.5 ");
  EXPECT_EQ(At(screen), (Cursor{2, 1}));
}

TEST(Printing, ALineEndOnRow29ScrollsRowsOneTo29) {
  Screen screen;
  screen.FillBox(0, 0, 639, 15, 2);     // text row 1
  screen.FillBox(100, 16, 100, 16, 9);  // a board pixel on row 2
  screen.FillBox(0, 464, 639, 479, 6);  // row 30, outside the window
  screen.SetTextPosition(29, 1);
  screen.PrintText("last", true);
  EXPECT_EQ(At(screen), (Cursor{29, 1}));
  EXPECT_EQ(screen.ReadPoint(100, 0), 9) << "the picture moved up by 16 pixels";
  EXPECT_EQ(screen.ReadPoint(5, 5), 0) << "row 1 left the screen";
  EXPECT_EQ(RowText(screen.pixels(), 28), "last");
  EXPECT_EQ(RowText(screen.pixels(), 29), "") << "the freed row is blanked";
  EXPECT_EQ(screen.ReadPoint(5, 470), 6) << "row 30 does not scroll";
  screen.PrintText("x", true);
  EXPECT_EQ(RowText(screen.pixels(), 27), "last");
  EXPECT_EQ(RowText(screen.pixels(), 28), "x");
}

TEST(Printing, WrappingOnRow29ScrollsToo) {
  Screen screen;
  screen.SetTextPosition(29, 80);
  screen.PrintText("ab", false);  // 2 > 1 left: moves first, which scrolls
  EXPECT_EQ(RowText(screen.pixels(), 29), "ab");
  EXPECT_EQ(At(screen), (Cursor{29, 3}));
}

TEST(SetTextPosition, AcceptsTheGridAndRaises5OutsideIt) {
  Screen screen;
  screen.SetTextPosition(30, 80);
  EXPECT_EQ(At(screen), (Cursor{30, 80}));
  // Only the first element names its type; the bare braces after it are converted to the same
  // pair.
  for (const auto& [row, column] : {std::pair{0, 1}, {31, 1}, {1, 0}, {1, 81}, {-3, 5}}) {
    try {
      screen.SetTextPosition(row, column);
      ADD_FAILURE() << row << "," << column << " was accepted";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.code(), 5);
    }
  }
  EXPECT_EQ(At(screen), (Cursor{30, 80})) << "a refused position leaves the cursor";
}

TEST(ClearScreen, BlanksEverythingAndHomesTheCursor) {
  Screen screen;
  screen.FillBox(0, 0, 639, 479, 12);
  screen.SetTextPosition(7, 7);
  screen.Clear();
  EXPECT_EQ(screen.ReadPoint(639, 479), 0);
  EXPECT_EQ(screen.ReadPoint(0, 0), 0);
  EXPECT_EQ(At(screen), (Cursor{1, 1}));
}

}  // namespace
}  // namespace pw
