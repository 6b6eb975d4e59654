/*
 * Builds the bytes of level files square by square and checks which findings the level checker
 * reports for them. RawLevel writes the text, taking its values from a function, and Plain is the
 * sound board that most cases change in one respect. The changed text goes either to
 * FormatFindings, for faults in the writing alone, or to CheckLevel, which also judges the board
 * and can solve it. FindsOnce then looks for one expected message and lets other findings pass.
 * Later tests check the order and split of the findings, the notes, and the result of solving.
 */
#include "level_tool/checks/level_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "board/level_file.h"
#include "platform/number_text.h"

namespace pw {
namespace {

// A level file written line by line, with any value on any square (the
// game's writer would put Wall on the field edge).
std::string RawLevel(float startX, float startY, const std::function<float(int, int)>& value) {
  std::string text = NumberText(startX) + " ";
  // The second number has to start in column 15. " 7 " is 3 characters, so 11 spaces follow; a
  // text that already filled 14 would get 14 more, so there is always a gap.
  text.append(14 - text.size() % 14, ' ');
  text += NumberText(startY) + " \r\n";
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) text += NumberText(value(x, y)) + " \r\n";
    text += "\r\n";
  }
  return text;
}

// The walled field with a block at (9, 10) and a target at (11, 10).
float Plain(int x, int y) {
  // The edge is tested first, so it is Wall all round. With the start at (7, 10), the cursor,
  // block and target share one row, and two pushes solve the level.
  if (IsFieldEdge(x, y)) return kWall;
  if (x == 9 && y == 10) return kBlock;
  return x == 11 && y == 10 ? kTargetMark : kEmpty;
}

std::vector<std::string> Findings(const std::string& bytes) {
  // The false leaves out the solving, so these findings come from looking at the file and the
  // board alone.
  return CheckLevel(LevelSource{"x.brd", "x", bytes, {}}, false).findings;
}

// Whether exactly one finding contains `part`.
testing::AssertionResult FindsOnce(const std::vector<std::string>& findings, const std::string& part) {
  // Zero matches and two matches both fail, so a finding reported twice is caught as well as a
  // missing one. The failure text lists all findings, to show what came instead.
  int count = 0;
  for (const std::string& f : findings) count += f.find(part) != std::string::npos;
  if (count == 1) return testing::AssertionSuccess();
  std::string all;
  for (const std::string& f : findings) all += "\n  " + f;
  return testing::AssertionFailure() << count << " findings with \"" << part << "\":" << all;
}

TEST(LevelCheckFormat, AFileTheGameWroteHasNoFinding) {
  EXPECT_TRUE(Findings(RawLevel(7, 10, Plain)).empty());
  // FormatFindings is asked separately because the deviation cases below call it directly; they
  // prove something only if the unchanged text gives none.
  EXPECT_TRUE(FormatFindings(RawLevel(7, 10, Plain)).empty());
}

// change gets the whole text of the plain level and returns the altered one. name becomes part of
// the test's name, so it may hold only letters and digits.
struct Deviation {
  const char* name;
  std::function<std::string(std::string)> change;
  const char* finding;
};

class LevelCheckDeviations : public testing::TestWithParam<Deviation> {};

TEST_P(LevelCheckDeviations, AreReportedOnce) {
  EXPECT_TRUE(FindsOnce(FormatFindings(GetParam().change(RawLevel(7, 10, Plain))), GetParam().finding));
}

// Lines count from 1, and the line must exist and end in CR LF. The loop steps over line - 1 line
// ends, and the replacement stops before the line's own, so the number of lines stays the same. On
// an empty line, such as 22, the text is simply inserted.
std::string ReplaceLine(std::string text, int line, const std::string& with) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  return text.replace(start, text.find("\r\n", start) - start, with);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LevelCheckDeviations,
    testing::Values(
        Deviation{"LoneLineFeeds",
                  [](std::string text) {
                    // Erasing one character at the CR leaves the LF in place. The search ends when
                    // no pair is left, after all 421 line ends have been changed.
                    for (size_t i; (i = text.find("\r\n")) != std::string::npos;) text.erase(i, 1);
                    return text;
                  },
                  "421 line ends are not CR LF (421 LF alone, 0 CR alone), the first on line 1"},
        Deviation{"MissingLastLine", [](std::string text) { return text.substr(0, text.size() - 2); },
                  "the file has 420 lines"},
        Deviation{"NoLastLineEnd", [](std::string text) { return text + " 1 "; },
                  "the last line has no line end"},
        Deviation{"TextItem", [](std::string text) { return ReplaceLine(text, 5, "Wall"); },
                  "line 5: the item \"Wall\" is not a number"},
        Deviation{"NumberWithText", [](std::string text) { return ReplaceLine(text, 5, "12abc"); },
                  "line 5: the item \"12abc\" is not a number"},
        Deviation{"TwoItemsOnAValueLine", [](std::string text) { return ReplaceLine(text, 5, " 1 , 2 "); },
                  "line 5 (square (1, 4)) holds 2 items where one value belongs"},
        Deviation{"EmptyValueLine", [](std::string text) { return ReplaceLine(text, 30, ""); },
                  "line 30 (square (2, 8)) is empty"},
        Deviation{"TextOnASeparator", [](std::string text) { return ReplaceLine(text, 22, "7"); },
                  "line 22, a separator line, holds text"},
        Deviation{"StartOnOneItem", [](std::string text) { return ReplaceLine(text, 1, "7"); },
                  "line 1 holds 1 item; the start position is two numbers"},
        Deviation{"CtrlZ", [](std::string text) { return text + "\x1a junk"; },
                  "a Ctrl-Z at byte 2061 ends the data"},
        Deviation{"Nul", [](std::string text) { return ReplaceLine(text, 9, std::string(" 1\0 ", 4)); },
                  "1 line holds NUL bytes"}),
    [](const testing::TestParamInfo<Deviation>& param) { return param.param.name; });

TEST(LevelCheckFormat, AFileTooShortCannotBeLoaded) {
  // The first 59 lines hold 60 items.
  const std::string whole = RawLevel(7, 10, Plain);
  size_t end = 0;
  for (int line = 0; line < 59; ++line) end = whole.find("\r\n", end) + 2;
  const std::vector<std::string> findings = Findings(whole.substr(0, end));
  EXPECT_TRUE(FindsOnce(findings, "the file has 59 lines"));
  // The 422 items are the 2 start numbers, 400 squares and 20 separator lines, each of which is
  // read as an item too.
  EXPECT_TRUE(FindsOnce(findings, "the data ends after 60 of the 422 items; the game reports error 62"));
}

struct BoardCase {
  const char* name;
  float startX, startY;
  std::function<float(int, int)> value;
  const char* finding;
};

class LevelCheckBoards : public testing::TestWithParam<BoardCase> {};

// A board may give further findings, since one change can break several rules; only the named one
// is counted.
TEST_P(LevelCheckBoards, ReportWhatTheDesignerMustKnow) {
  const BoardCase& c = GetParam();
  EXPECT_TRUE(FindsOnce(Findings(RawLevel(c.startX, c.startY, c.value)), c.finding));
}

// Each lambda answers for its own squares and leaves the rest to Plain, so Plain's block at (9,
// 10) and target at (11, 10) count in the messages unless a case removes them. EdgeNotWall opens y
// 6, 7 and 8 at x 20, which makes its 3 squares.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelCheckBoards,
    testing::Values(
        BoardCase{"ValueOutsideTheCodes", 7, 10,
                  [](int x, int y) { return x == 4 && y == 4 ? 7.0f : Plain(x, y); },
                  "(4, 4) holds 7, not a cell code 0..4"},
        BoardCase{"FractionalValue", 7, 10,
                  [](int x, int y) { return x == 4 && y == 4 ? 2.5f : Plain(x, y); },
                  "(4, 4) holds 2.5, not a cell code 0..4"},
        BoardCase{"StartOutside", 25, 10, Plain,
                  "the start position (25, 10) lies outside the field; the game pulls "
                  "it to (20, 10)"},
        BoardCase{"StartNotWhole", 7.5f, 10, Plain, "the start position (7.5, 10) is not a whole square"},
        BoardCase{"StartOnAWall", 1, 10, Plain, "the start (1, 10) holds a Wall"},
        BoardCase{"TwentyTargets", 7, 10,
                  [](int x, int y) {
                    // Eighteen targets at y 3, two at y 5 and Plain's own make 21, which is over
                    // the limit of 19.
                    return y == 3 && x >= 2 && x <= 19 ? kTargetMark
                           : y == 5 && x < 4 && x > 1  ? kTargetMark
                                                       : Plain(x, y);
                  },
                  "21 targets: more than the 19"},
        BoardCase{"FewerBlocksThanTargets", 7, 10,
                  [](int x, int y) { return x == 5 && y == 5 ? kTargetMark : Plain(x, y); },
                  "2 targets but only 1 counting block (code 2)"},
        BoardCase{"TargetOnTheEdge", 7, 10,
                  [](int x, int y) {
                    // Plain's target is emptied when the one on the edge is set, so the level
                    // still has one block for one target.
                    return x == 9 && y == 1 ? kTargetMark : x == 11 && y == 10 ? kEmpty : Plain(x, y);
                  },
                  "the target (9, 1) lies on the field edge"},
        BoardCase{"BlockOnTheEdge", 7, 10,
                  [](int x, int y) { return x == 20 && y == 6 ? kBlock : Plain(x, y); },
                  "the block at (20, 6) stands on the field edge, where it never moves"},
        BoardCase{"EdgeNotWall", 7, 10,
                  [](int x, int y) { return x == 20 && y > 5 && y < 9 ? kEmpty : Plain(x, y); },
                  "3 squares of the field edge not Wall"},
        BoardCase{"BlockInACorner", 7, 10,
                  [](int x, int y) { return x == 2 && y == 2 ? kSpareBlock : Plain(x, y); },
                  "the SpareBlock at (2, 2) can never move"},
        BoardCase{
            "BlocksFreezingEachOther", 7, 10,
            [](int x, int y) { return (x == 4 || x == 5) && (y == 4 || y == 5) ? kBlock : Plain(x, y); },
            "the block at (5, 5) can never move"},
        BoardCase{"WalledInTarget", 7, 10,
                  [](int x, int y) {
                    // The target must be tested before the walls, because the 3 by 3 square of
                    // Wall would otherwise cover it too. The extra block at (15, 10) keeps the
                    // blocks level with the two targets.
                    if (x == 15 && y == 15) return kTargetMark;
                    if (x >= 14 && x <= 16 && y >= 14 && y <= 16) return kWall;
                    return x == 15 && y == 10 ? kBlock : Plain(x, y);
                  },
                  "the cursor can never reach the target (15, 15)"},
        BoardCase{"NoBlockReachesTheTarget", 7, 10,
                  [](int x, int y) {
                    // The block moves to x 2, beside the edge. Pushing it towards the target at x
                    // 11 would need the cursor at x 1, which is Wall, so it can only slide along
                    // y.
                    return x == 9 && y == 10 ? kEmpty : x == 2 && y == 9 ? kBlock : Plain(x, y);
                  },
                  "only 0 counting blocks can ever be pushed onto a target; the level needs 1"}),
    [](const testing::TestParamInfo<BoardCase>& param) { return param.param.name; });

// The findings a file the game wrote never has come first and are counted
// apart from those about the level, whatever else the level holds.
TEST(LevelCheckBoards, FileFindingsAreThoseOfTheWritingAlone) {
  const auto sevenAndEdgeTarget = [](int x, int y) {
    return x == 4 && y == 4 ? 7.0f : x == 9 && y == 1 ? kTargetMark : Plain(x, y);
  };
  std::string loneLineFeeds = RawLevel(1, 10, Plain);  // starts on a Wall
  for (size_t i; (i = loneLineFeeds.find("\r\n")) != std::string::npos;) loneLineFeeds.erase(i, 1);
  // In the "too short" case file and others are only fillers: the loop checks that case in its own
  // way and goes on before it reads them.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> file;  // the file's findings, in order
    size_t others;                  // how many findings about the level follow
  } cases[] = {
      {"design findings only",
       RawLevel(7, 10, [](int x, int y) { return x == 20 && y == 6 ? kEmpty : Plain(x, y); }),
       {},
       1},
      {"a value and an edge target",
       RawLevel(7, 10, sevenAndEdgeTarget),
       {"(4, 4) holds 7, not a cell code 0..4"},
       3},
      {"line ends and a start on a wall",
       loneLineFeeds,
       {"421 line ends are not CR LF (421 LF alone, 0 CR alone), the first on line 1"},
       1},
      {"a start outside",
       RawLevel(25, 10, Plain),
       {"the start position (25, 10) lies outside the field; the game pulls it to (20, 10)"},
       1},
      {"too short", RawLevel(7, 10, Plain).substr(0, 200), {}, 0},
  };
  for (const auto& c : cases) {
    const CheckReport report = CheckLevel(LevelSource{"x.brd", "x", c.bytes, {}}, false);
    // This has to be an assertion that stops the test, because the next statement builds a range
    // from the count and would run past the end if it were too large.
    ASSERT_LE(report.fileFindings, report.findings.size()) << c.name;
    const std::vector<std::string> file(
        report.findings.begin(), report.findings.begin() + static_cast<std::ptrdiff_t>(report.fileFindings));
    // name is a const char*, so it is made a std::string to compare the characters and not the
    // pointers.
    if (std::string(c.name) == "too short") {
      EXPECT_EQ(file, report.findings) << "a file that ends early: every finding is the file's";
      // The cut at byte 200 gives at least the wrong number of lines and the early end of the
      // data.
      EXPECT_GE(file.size(), 2u);
      continue;
    }
    EXPECT_EQ(file, c.file) << c.name;
    EXPECT_EQ(report.findings.size() - report.fileFindings, c.others) << c.name;
  }
}

TEST(LevelCheckBoards, NoTargetsIsANoteNotAProblem) {
  // Only the target is removed and the block stays, which shows that blocks left without a target
  // are not a finding either.
  const auto noTarget = [](int x, int y) { return x == 11 && y == 10 ? kEmpty : Plain(x, y); };
  const CheckReport report = CheckLevel(LevelSource{"x.brd", "x", RawLevel(7, 10, noTarget), {}}, false);
  EXPECT_TRUE(report.findings.empty());
  EXPECT_TRUE(
      FindsOnce(report.notes, "no targets: the first space key in game mode reports the level solved"));
}

TEST(LevelCheckSolve, AnUnsolvableLevelIsAFinding) {
  // A SpareBlock between the block and its target, in a corridor where
  // neither can be pushed aside.
  const auto corridor = [](int x, int y) {
    // The open squares are x 6 to 12 at y 10, with Wall on both sides. From the start at x 7 the
    // cursor meets the block at 8, with the SpareBlock behind it at 9 and the target at 11.
    if (y != 10 || x < 6 || x > 12) return kWall;
    return x == 8 ? kBlock : x == 9 ? kSpareBlock : x == 11 ? kTargetMark : kEmpty;
  };
  // The true asks for the level to be solved as well, which Findings leaves out.
  const CheckReport report = CheckLevel(LevelSource{"x.brd", "x", RawLevel(7, 10, corridor), {}}, true);
  EXPECT_TRUE(FindsOnce(report.findings, "unsolvable: too few counting blocks can ever reach a target"));
  const CheckReport solvable = CheckLevel(LevelSource{"x.brd", "x", RawLevel(7, 10, Plain), {}}, true);
  EXPECT_TRUE(solvable.findings.empty());
  // solve is read only from a report made with solving turned on. The 2 pushes take the block from
  // x 9 to x 11.
  EXPECT_EQ(solvable.solve->pushes.size(), 2u);
}

}  // namespace
}  // namespace pw
