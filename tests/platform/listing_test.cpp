/*
 * Checks the directory listing as it appears on the screen, from real files in a temporary
 * directory. The fixture creates the files, lists those matching "*.brd" and reads the rows back
 * as text. Two further tests call the helpers directly: one for the layout of a single entry, one
 * for the wildcard match.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

using test::RowText;

class Listing : public testing::Test {
 protected:
  void Touch(const std::string& name) { test::WriteBytes(dir_.path() / name, "x"); }
  void List() { platform_.ListFiles("*.brd"); }
  std::string Row(int row) { return RowText(platform_.screen().pixels(), row); }

  test::TempDir dir_;
  // The fixed free-byte count makes the last row predictable on any disk. Declaration order
  // matters here: the file system needs the directory's path, and the platform is built from the
  // backend and the file system.
  PosixFileSystem files_{dir_.path().string(), 987654321};
  HeadlessBackend backend_{{}, TimeOfDay{}};
  Platform platform_{backend_, files_};
};

// Files are created out of order to show the sorting. A directory whose name matches is listed
// too, while "x.brdx" shows that the pattern must reach the end of the name.
TEST_F(Listing, PrintsPathEntriesByNameFourToARowAndTheFreeBytes) {
  for (const char* name : {"level5.brd", "a.brd", "level1.brd", "empty.brd", "notes.txt", "x.brdx"})
    Touch(name);
  std::filesystem::create_directory(dir_.path() / "old.brd");
  List();
  EXPECT_EQ(Row(1), std::filesystem::canonical(dir_.path()).string());
  EXPECT_EQ(Row(2), "a       .brd      empty   .brd      level1  .brd      level5  .brd");
  EXPECT_EQ(Row(3), "old     .brd<DIR>");
  EXPECT_EQ(Row(4), " 987654321 Bytes free");
  EXPECT_EQ(platform_.screen().row(), 5);
  EXPECT_EQ(platform_.screen().column(), 1);
}

// The long entry pads from 23 to 36 columns, so with b and c the row holds 36 + 18 + 18 = 72, the
// width of four entries, and d moves down.
TEST_F(Listing, LongNamesArePrintedWholeAndPaddedTo18Columns) {
  Touch("averylongname.brd");  // 13 + ".brd" + 6 = 23 characters: two entries wide
  Touch("b.brd");
  Touch("c.brd");
  Touch("d.brd");
  List();
  EXPECT_EQ(Row(2), "averylongname.brd" + std::string(19, ' ') + "b       .brd      c       .brd");
  EXPECT_EQ(Row(3), "d       .brd");
}

TEST_F(Listing, TheMatchIsCaseSensitive) {
  Touch("UPPER.BRD");
  Touch("lower.brd");
  List();
  EXPECT_EQ(Row(2), "lower   .brd");
}

// The path is printed before the search fails, so it stays on row 1 with the cursor below it.
TEST_F(Listing, NoMatchRaises53AfterThePathLine) {
  Touch("notes.txt");
  try {
    List();
    FAIL() << "no error raised";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.code(), 53);
  }
  EXPECT_EQ(Row(1), std::filesystem::canonical(dir_.path()).string());
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(platform_.screen().row(), 2);
}

// An entry is the name padded to 8, the extension and a six-column tail, blank or "<DIR> ": 8 + 4
// + 6 = 18. The split is at the last dot, so "a.b.brd" has the name "a.b".
TEST(ListingEntry, LaysOutEightThreeNamesAndDirectories) {
  EXPECT_EQ(ListingEntry({"level1.brd", false}), "level1  .brd      ");
  EXPECT_EQ(ListingEntry({"x.brd", true}), "x       .brd<DIR> ");
  EXPECT_EQ(ListingEntry({"eightchr.brd", false}), "eightchr.brd      ");
  EXPECT_EQ(ListingEntry({"ninechars.brd", false}),
            "ninechars.brd" + std::string(23, ' '));  // 19, padded to 36
  EXPECT_EQ(ListingEntry({"a.b.brd", false}), "a.b     .brd      ");
}

TEST(MatchesPattern, MatchesStarsAndQuestionMarks) {
  EXPECT_TRUE(MatchesPattern("level1.brd", "*.brd"));
  EXPECT_TRUE(MatchesPattern(".brd", "*.brd"));
  // The star must be able to run past the first ".brd" and take "a.brd" for the end to match.
  EXPECT_TRUE(MatchesPattern("a.brd.brd", "*.brd"));
  EXPECT_FALSE(MatchesPattern("level1.brdx", "*.brd"));
  EXPECT_FALSE(MatchesPattern("level1.BRD", "*.brd"));
  EXPECT_TRUE(MatchesPattern("ab", "a?"));
  EXPECT_FALSE(MatchesPattern("abc", "a?"));
}

}  // namespace
}  // namespace pw
