/*
 * Checks the text format of level files in both directions. ItemReader splits bytes into numbers,
 * FormatLevelFile writes a start position and a board as text, and ReadLevelFile and ReadLevelData
 * build a LevelData from such text through the same item rules. Many tests format a board, alter
 * the text and read it back, so they rely on the exact layout that the FormatLevelFile tests fix.
 * Data that runs out is reported as a PlatformError with code 62.
 */
#include "board/level_file.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "board/level_data.h"
#include "platform/error.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

// The items of a text until the data runs out (62 ends the list).
std::vector<float> Items(const std::string& bytes) {
  // The loop below has no other end than the error, so each text is read until nothing is left; a
  // different code fails the test but still returns the items so far.
  MemoryInputFile file(bytes, 3);  // small pieces cross the reader's buffer
  ItemReader reader(file);
  std::vector<float> items;
  for (;;) {
    try {
      items.push_back(reader.ReadItem());
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.code(), 62);
      return items;
    }
  }
}

using V = std::vector<float>;

// A separator with nothing before it yields a 0, so "1,,2" gives three items, while spaces before
// a comma belong to the item they follow. Spaces alone, with no line end, give no item.
TEST(ItemReader, SplitsItemsBySpacesCommasAndLineEnds) {
  const struct {
    const char* what;
    std::string bytes;
    V items;
  } cases[] = {
      {"a value line", " 3 \r\n", {3}},
      {"the digit alone", "3\r\n", {3}},
      {"the digit without a line end", "3", {3}},
      {"line 1 as written", " 3             5 \r\n", {3, 5}},
      {"line 1 with a comma", "3,5\r\n", {3, 5}},
      {"line 1 with one space", "3 5\r\n", {3, 5}},
      {"a comma after spaces ends the item", "3 ,5", {3, 5}},
      {"an empty line", "\r\n", {0}},
      {"spaces then a line end", "   \r\n", {0}},
      {"two empty lines", "\r\n\r\n", {0, 0}},
      {"a leading comma", ",5", {0, 5}},
      {"two commas", "1,,2", {1, 0, 2}},
      {"a lone LF ends a line", "3\n5\n\n", {3, 5, 0}},
      {"a lone CR ends a line", "3\r5\r\r", {3, 5, 0}},
      {"a character after spaces starts the next item", "3 x 4", {3, 0, 4}},
      {"no data at all", "", {}},
      {"only spaces", "    ", {}},
      {"NUL bytes are dropped", std::string("1\0002\0", 4) + "\r\n", {12}},
      {"Ctrl-Z ends the data", "5\r\n\x1a 6\r\n", {5}},
      {"Ctrl-Z inside an item",
       "12\x1a"
       "3",
       {12}},
  };
  // The NUL case passes its length of 4 because a plain literal would end at the first NUL; its
  // bytes are 1, NUL, 2, NUL and read as 12. The last case splits its literal since "\x1a3" would
  // be taken as one longer hex escape.
  for (const auto& c : cases) EXPECT_EQ(Items(c.bytes), c.items) << c.what;
}

// Conversion takes the longest number at the start and drops the rest: "12ab" is 12, "1E+" is 1,
// and "E5" is 0 for lack of a digit before the exponent. D works as an exponent letter like E.
// Values too large for a float are held at the largest one, and those too small become 0.
TEST(ItemReader, ConvertsTheNumberAtTheStartOfEachItem) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"0", 0},
      {"-1", -1},
      {"+4", 4},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"-.25", -0.25f},
      {"5.", 5},
      {"1E3", 1000},
      {"1D3", 1000},
      {"1e3", 1000},
      {"1d-2", 0.01f},
      {"2.5E-1", 0.25f},
      {"1.234568E+07", 12345680},
      {"12ab", 12},
      {"ab", 0},
      {"-", 0},
      {".", 0},
      {"E5", 0},
      {"1E", 1},
      {"1E+", 1},
      {"1.2.3", 1.2f},
      {"--5", 0},
      {"0.1", 0.1f},
      {"007", 7},
      {"1E39", FLT_MAX},
      {"-1E39", -FLT_MAX},
      {"1E-50", 0},
      {"3.402823E+38", 3.402823e38f},
      {"1.401298E-45", 1.401298e-45f},
  };
  for (const auto& c : cases) {
    const V items = Items(c.text);
    // Stops the test here when the text was split, since the next line reads the first item.
    ASSERT_EQ(items.size(), 1u) << c.text;
    EXPECT_EQ(items[0], c.value) << c.text;
  }
}

TEST(ItemReader, KeepsCorrectRoundingForHugeDigitRuns) {
  // The lengths go far beyond what a float can tell apart: 1 followed by 400 zeros is held at
  // FLT_MAX, and 300 leading zeros must not use up the digits that count.
  EXPECT_EQ(Items("1" + std::string(400, '0')), V{FLT_MAX});
  EXPECT_EQ(Items("0." + std::string(400, '0') + "1"), V{0});
  EXPECT_EQ(Items(std::string(300, '0') + "2.5"), V{2.5f});
  // 2^24 + 1 lies halfway between two floats; a nonzero digit far behind
  // the kept ones must still round it up.
  EXPECT_EQ(Items("16777217." + std::string(300, '0') + "1"), V{16777218});
  // Exactly halfway, so it goes to the even neighbour 16777216.
  EXPECT_EQ(Items("16777217"), V{16777216});
  // Leading zeros in the exponent do not make it large: this is 1E1.
  EXPECT_EQ(Items("1E" + std::string(50, '0') + "1"), V{10});
}

// A number is written with a sign place before it and a space behind it. The first is padded to 14
// characters, so the second has its sign place in column 15: " 3" and 13 spaces make 15
// characters, and so do " 12" and 12 spaces.
TEST(FormatLevelFile, WritesTheStartLineToTheNextMultipleOf14) {
  Board board;
  const std::string a = FormatLevelFile(3, 5, board);
  EXPECT_EQ(a.substr(0, a.find('\n') + 1), " 3" + std::string(13, ' ') + "5 \r\n");
  const std::string b = FormatLevelFile(12, 7, board);
  EXPECT_EQ(b.substr(0, b.find('\n') + 1), " 12" + std::string(12, ' ') + "7 \r\n");
  const std::string c = FormatLevelFile(-1, 20, board);
  EXPECT_EQ(c.substr(0, c.find('\n') + 1), "-1" + std::string(13, ' ') + "20 \r\n");
}

TEST(FormatLevelFile, Writes421LinesColumnByColumnWithTheEdgeAsWall) {
  Board board;
  // The squares set here cover an edge, a negative value, a fraction and a target, each checked by
  // its line further down.
  board.At(1, 5) = 4;  // on the edge: written as Wall
  board.At(2, 2) = 2;
  board.At(2, 3) = -1;
  board.At(19, 19) = 2.5f;
  board.At(7, 8) = 3;
  const std::string text = FormatLevelFile(10, 10, board);
  std::vector<std::string> lines;
  // Cuts the text at each CR LF; the step of 2 passes the line end, so a text that ends with one
  // leaves the loop exactly at its size.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // One start line, then for each of 20 columns 20 value lines and an empty separator: 1 + 20 * 21
  // = 421.
  ASSERT_EQ(lines.size(), 421u);
  const auto line = [&](int x, int y) { return lines[21 * (x - 1) + y]; };  // 0-based line index
  EXPECT_EQ(line(1, 5), " 1 ");
  EXPECT_EQ(line(2, 1), " 1 ");
  EXPECT_EQ(line(2, 2), " 2 ");
  EXPECT_EQ(line(2, 3), "-1 ");
  EXPECT_EQ(line(3, 3), " 0 ");
  EXPECT_EQ(line(7, 8), " 3 ");
  EXPECT_EQ(line(19, 19), " 2.5 ");
  EXPECT_EQ(line(20, 20), " 1 ");
  for (int x = 1; x <= 20; ++x) EXPECT_EQ(lines[21 * x], "") << "separator of column " << x;
}

TEST(FormatLevelFile, OrdinaryBoardsAre2059Or2060Bytes) {
  Board board;
  for (int x = 2; x < 20; ++x) board.At(x, 10) = static_cast<float>(x % 5);
  EXPECT_EQ(FormatLevelFile(5, 7, board).size(), 2059u);
  EXPECT_EQ(FormatLevelFile(5, 17, board).size(), 2060u);
  EXPECT_EQ(FormatLevelFile(15, 17, board).size(), 2060u);
}

// Level files read through the loader's reader from a directory.
class LevelFiles : public testing::Test {
 protected:
  // Each call overwrites the same file, so a test can read several variants in turn. The name is
  // passed without its extension.
  LevelData Read(const std::string& bytes) {
    test::WriteBytes(dir_.path() / "t.brd", bytes);
    return ReadLevelFile(files_, "t");
  }
  // Gives the error's code, or 0 when the level was read.
  int ReadCode(const std::string& bytes) {
    try {
      Read(bytes);
    } catch (const PlatformError& error) {
      return error.code();
    }
    return 0;
  }
  // Changes the first occurrence only. A text that lacks the pattern makes replace throw, so a
  // test cannot pass on an unchanged file.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  }
  // Must stay declared before files_, which is built from its path; members are initialized in the
  // order of declaration.
  test::TempDir dir_;
  PosixFileSystem files_{dir_.path().string()};
};

TEST_F(LevelFiles, ARoundTripGivesTheBoardBackWithTargetsAndAWalledEdge) {
  Board board;
  board.At(2, 2) = 2;
  board.At(3, 2) = 3;
  board.At(4, 4) = 4;
  board.At(5, 5) = 1.2345678f;  // comes back as its 7-digit text gives it
  board.At(6, 5) = -2;
  board.At(1, 9) = 0;  // an edge square: comes back as Wall
  const LevelData level = Read(FormatLevelFile(12, 7, board));
  EXPECT_EQ(level.startX, 12);
  EXPECT_EQ(level.startY, 7);
  EXPECT_EQ(level.field.At(2, 2), 2);
  EXPECT_EQ(level.field.At(3, 2), 0) << "a target becomes Empty";
  ASSERT_EQ(level.targets.size(), 1u);
  EXPECT_EQ(level.targets[0].x, 3);
  EXPECT_EQ(level.targets[0].y, 2);
  EXPECT_EQ(level.field.At(4, 4), 4);
  EXPECT_EQ(level.field.At(5, 5), 1.234568f);
  EXPECT_EQ(level.field.At(6, 5), -2);
  EXPECT_EQ(level.field.At(1, 9), 1);
  EXPECT_EQ(level.field.At(0, 0), 0) << "the margin is never read";
}

// The targets are set in a different order from the expected one, so the list has to follow the
// file: x = 4 with y = 3 and 8, then x = 9.
TEST_F(LevelFiles, TargetsAreListedColumnByColumn) {
  Board board;
  board.At(9, 2) = 3;
  board.At(4, 8) = 3;
  board.At(4, 3) = 3;
  const LevelData level = Read(FormatLevelFile(2, 2, board));
  ASSERT_EQ(level.targets.size(), 3u);
  EXPECT_EQ(std::make_pair(level.targets[0].x, level.targets[0].y), std::make_pair(4.0f, 3.0f));
  EXPECT_EQ(std::make_pair(level.targets[1].x, level.targets[1].y), std::make_pair(4.0f, 8.0f));
  EXPECT_EQ(std::make_pair(level.targets[2].x, level.targets[2].y), std::make_pair(9.0f, 2.0f));
}

TEST_F(LevelFiles, AnEmptyValueLineReadsZeroAndMovesNothingElse) {
  Board board;
  board.At(2, 3) = 4;
  board.At(2, 4) = 2;
  std::string text = FormatLevelFile(5, 5, board);
  // Line of (2, 3) is line 21 + 3 + 1: replace " 4 " there by nothing.
  text = Replace(text, "\r\n 4 \r\n", "\r\n\r\n");
  const LevelData level = Read(text);
  // The empty line still counts as one item, of value 0; were it skipped, the 2 behind it would
  // move up into this square.
  EXPECT_EQ(level.field.At(2, 3), 0);
  EXPECT_EQ(level.field.At(2, 4), 2);
  EXPECT_EQ(level.field.At(3, 1), 1) << "the next column group starts where it should";
}

TEST_F(LevelFiles, ASeparatorHoldingANumberIsThrownAway) {
  Board board;
  board.At(3, 3) = 2;
  const std::string text = FormatLevelFile(5, 5, board);
  // The first separator follows the value line of (1, 20).
  const std::string changed = Replace(text, " 1 \r\n\r\n", " 1 \r\n 4 \r\n");
  const LevelData a = Read(text);
  const LevelData b = Read(changed);
  EXPECT_TRUE(a.field == b.field);
  EXPECT_EQ(b.field.At(3, 3), 2);
}

TEST_F(LevelFiles, StartLineVariantsReadAlike) {
  // Cuts off the start line, 19 bytes for this position, so that each variant can be put in its
  // place.
  const std::string body = FormatLevelFile(3, 5, Board{}).substr(19);
  for (const std::string first : {" 3             5 \r\n", "3,5\r\n", "3 5\r\n", "3\r\n5\r\n"}) {
    // The start position is simply the first two items, so even two separate lines will do.
    const LevelData level = Read(first + body);
    EXPECT_EQ(level.startX, 3) << first;
    EXPECT_EQ(level.startY, 5) << first;
  }
}

// Each coordinate is limited to 1 to 20 on its own, and a fraction inside that range is kept: "21
// 2.5" gives 20 and 2.5.
TEST_F(LevelFiles, StartPositionsOutsideTheFieldArePulledIn) {
  const std::string body = FormatLevelFile(3, 5, Board{}).substr(19);
  const struct {
    const char* first;
    float x, y;
  } cases[] = {{"0 0\r\n", 1, 1}, {"-7 99\r\n", 1, 20}, {"1E30 -1E30\r\n", 20, 1}, {"21 2.5\r\n", 20, 2.5f}};
  for (const auto& c : cases) {
    const LevelData level = Read(c.first + body);
    EXPECT_EQ(level.startX, c.x) << c.first;
    EXPECT_EQ(level.startY, c.y) << c.first;
  }
}

TEST_F(LevelFiles, ShortFilesFailWith62AndExtraTextIsIgnored) {
  const std::string text = FormatLevelFile(3, 5, Board{});
  EXPECT_EQ(ReadCode(text), 0);
  EXPECT_EQ(ReadCode(text + "garbage 1 2 3\r\n"), 0);
  // Removes the final CR LF, which is the separator behind column 20. The squares are complete,
  // but the reader still asks for that last item.
  EXPECT_EQ(ReadCode(text.substr(0, text.size() - 2)), 62) << "no last separator";
  EXPECT_EQ(ReadCode(text.substr(0, 1000)), 62);
  EXPECT_EQ(ReadCode(""), 62);
  // Ctrl-Z ends the data in the middle, although the remaining text follows it.
  EXPECT_EQ(ReadCode(text.substr(0, 1000) + "\x1a" + text.substr(1000)), 62);
}

// A file of any size, counting the bytes the reader takes from it.
class CountedInput : public InputFile {
 public:
  explicit CountedInput(const std::string& bytes) : file_(bytes) {}
  size_t Read(char* buffer, size_t capacity) override {
    const size_t got = file_.Read(buffer, capacity);
    // Counts the bytes actually delivered, not the capacity asked for, since the bound concerns
    // what is taken from the file.
    taken += got;
    return got;
  }
  size_t taken = 0;

 private:
  MemoryInputFile file_;
};

// Leading spaces do not change the first item but count towards the bound. Padding by the bound
// less the level's size puts its last byte exactly at the limit; two more spaces push the final CR
// LF past it, and the read fails with 62. The million digits use up the bound within one item, so
// nothing is left for the others.
TEST(LevelFileBound, TheReaderTakesAtMost64KiBAndItemsPastThemAreMissing) {
  const std::string level = FormatLevelFile(3, 5, Board{});
  const size_t bound = kLevelFileBound;
  const struct {
    const char* name;
    std::string bytes;
    int code;  // 0: the level reads
  } cases[] = {
      {"a level, then a megabyte of anything", level + std::string(1 << 20, '7'), 0},
      {"a level ending at the bound", std::string(bound - level.size(), ' ') + level, 0},
      {"a level whose last separator lies past it", std::string(bound - level.size() + 2, ' ') + level, 62},
      {"a megabyte of spaces", std::string(1 << 20, ' '), 62},
      {"a first item of a million digits", std::string(1000000, '1') + level, 62},
  };
  for (const auto& c : cases) {
    CountedInput file(c.bytes);
    int code = 0;
    try {
      const LevelData read = ReadLevelData(file);
      EXPECT_EQ(read.startX, 3) << c.name;
    } catch (const PlatformError& error) {
      code = error.code();
    }
    EXPECT_EQ(code, c.code) << c.name;
    // Checked for failing reads as well: giving up must not take more bytes than succeeding.
    EXPECT_LE(file.taken, bound) << c.name;
  }
}

}  // namespace
}  // namespace pw
