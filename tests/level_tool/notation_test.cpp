#include "level_tool/notation/notation.h"

#include <gtest/gtest.h>

#include "board/level_file.h"
#include "level_tool/core/level_input.h"

namespace pw {
namespace {

// A collection as designers write them: a comment, a titled level, a level
// with run-length rows and a "Title:" line after it.
constexpr char kCollection[] =
    "; two small levels\n"
    "First steps\n"
    "#####\r\n"
    "#@$.#\r\n"
    "#####\r\n"
    "\n"
    "; the second one, run-length encoded\n"
    "6#|#+ $ #|#-*$.#|6#\n"
    "Title: Corners\n"
    "Author: nobody\n";

TEST(NotationCollection, SplitsLevelsAndReadsTitlesAndRunLengthRows) {
  const std::vector<NotationLevel> levels = ParseCollection(kCollection);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].title, "First steps");
  EXPECT_EQ(levels[0].firstLine, 3);
  EXPECT_EQ(levels[0].rows, (std::vector<std::string>{"#####", "#@$.#", "#####"}));
  EXPECT_EQ(levels[1].title, "Corners");
  EXPECT_EQ(levels[1].rows, (std::vector<std::string>{"######", "#+ $ #", "#-*$.#", "######"}));
}

// A text editor's byte order mark before the first line (as Windows
// Notepad saves UTF-8) is no character of the collection: the first row
// stays a row, not a title.
TEST(NotationCollection, AByteOrderMarkIsSkipped) {
  for (const std::string& text : {std::string("#####\n#@$.#\n#####\n"), std::string(kCollection)}) {
    const std::vector<NotationLevel> plain = ParseCollection(text);
    const std::vector<NotationLevel> marked = ParseCollection("\xEF\xBB\xBF" + text);
    ASSERT_EQ(marked.size(), plain.size()) << text;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(marked[i].title, plain[i].title);
      EXPECT_EQ(marked[i].rows, plain[i].rows);
      EXPECT_EQ(marked[i].firstLine, plain[i].firstLine);
    }
  }
}

TEST(NotationPlacing, CentresTheLevelAndMapsEveryCharacter) {
  const PlacedLevel placed = PlaceLevel(ParseCollection(kCollection)[1]);
  // 6 x 4 squares: columns 8..13 (1 + 14 / 2), rows 9..12 (1 + 16 / 2).
  EXPECT_EQ(placed.startX, 9);
  EXPECT_EQ(placed.startY, 10);
  EXPECT_EQ(placed.board.At(8, 9), kWall);
  EXPECT_EQ(placed.board.At(13, 12), kWall);
  EXPECT_EQ(placed.board.At(9, 10), kTargetMark);  // '+': the start on a target
  EXPECT_EQ(placed.board.At(11, 10), kBlock);
  EXPECT_EQ(placed.board.At(9, 11), kEmpty);   // '-' floor
  EXPECT_EQ(placed.board.At(10, 11), kBlock);  // '*': its block, and its square noted as covered
  EXPECT_EQ(placed.covered, (std::vector<std::pair<int, int>>{{10, 11}}));
  EXPECT_EQ(placed.board.At(12, 11), kTargetMark);
  EXPECT_EQ(placed.board.At(7, 9), kEmpty);  // outside the level
  // As the game would play it: the covered target kept under its block,
  // the targets in the loader's order (column by column, each from the top).
  const LevelData level = PlacedLevelData(placed);
  EXPECT_EQ(level.field.At(9, 10), kEmpty);
  EXPECT_EQ(level.field.At(10, 11), kBlock);
  EXPECT_EQ(level.field.At(1, 1), kWall);  // the field edge as the game's writer puts it
  EXPECT_EQ(level.targets, (std::vector<TargetList::Entry>{{9, 10}, {10, 11}, {12, 11}}));
}

TEST(NotationPlacing, ReadsTheSpareCharacterOnlyWhenAsked) {
  const std::string text = "#####\n#@x.#\n#####\n";
  EXPECT_THROW(ParseCollection(text), NotationError);
  NotationOptions options;
  options.spare = 'x';
  EXPECT_EQ(PlaceLevel(ParseCollection(text, options)[0], options).board.At(10, 10), kSpareBlock);
}

struct Refusal {
  const char* name;
  const char* text;
  const char* message;  // a part of the refusal's message
};

class NotationRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(NotationRefusals, NameTheProblem) {
  try {
    const std::vector<NotationLevel> levels = ParseCollection(GetParam().text);
    ASSERT_EQ(levels.size(), 1u);
    PlaceLevel(levels[0]);
    FAIL() << "accepted";
  } catch (const NotationError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, NotationRefusals,
    testing::Values(
        Refusal{"NoPlayer", "#####\n# $.#\n#####\n", "no player"},
        Refusal{"TwoPlayers", "#####\n#@$+#\n#####\n", "2 players"},
        Refusal{"UnknownCharacter", "#####\n#@$?#\n#####\n", "line 2: unknown character '?'"},
        Refusal{"CountPastTheField", "21#|#@$.16 #|21#\n", "line 1: a run-length count of 21 is longer"},
        Refusal{"TooWide", "#####\n#@$.               ##\n#####\n", "line 2: a row is wider than the field"},
        Refusal{"TooWideByRuns", "10#11#\n", "line 1: a row is wider than the field (20 squares)"},
        Refusal{"IndentedPastTheField", "20 #\n", "line 1: a row is wider than the field"},
        Refusal{"TooTall",
                "###|#@#|#$#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|#.#|###\n",
                "line 1: the level has more rows than the field"},
        Refusal{"TooTallByLines",
                "###\n#@#\n#$#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n#.#\n"
                "#.#\n#.#\n#.#\n#.#\n#.#\n###\n",
                "line 21: the level has more rows than the field"},
        Refusal{"FloorOnTheFieldEdge", "20#|#@$.               |20#\n",
                "would lie on the field edge (20, 10)"},
        Refusal{"CountBeforeBar", "5#|#@$.3|5#\n", "before '|'"},
        Refusal{"TrailingCount", "5#|#@$.#|5#3\n", "ends with a run-length count"},
        Refusal{"ZeroCount", "5#|#@$.#|0#5#\n", "count of 0"}),
    [](const testing::TestParamInfo<Refusal>& param) { return param.param.name; });

// A level that cannot fit is refused as soon as that shows, before its
// counts are expanded: a line of ten million bytes holds no more than the
// field, and the collection's other levels can still be imported.
TEST(NotationCollection, HoldsNoMoreOfALevelThanTheField) {
  std::string wide = "#";
  for (int i = 0; i < 1000000; ++i) wide += "20#";
  std::string tall;
  for (int i = 0; i < 1000000; ++i) tall += "#|";
  std::string empties = "#@$.#";  // rows of floor alone past the field's height
  for (int i = 0; i < 1000000; ++i) empties += "| ";
  const std::string collection = wide + "\n\n" + tall + "#\n\n#####\n#@$.#\n#####\n\n" + empties + "\n";
  const std::vector<NotationLevel> levels = ParseCollection(collection);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[0].refusal, "line 1: a row is wider than the field (20 squares)");
  EXPECT_EQ(levels[1].refusal, "line 3: the level has more rows than the field (20 squares)");
  for (int i : {0, 1}) EXPECT_TRUE(levels[i].rows.empty());
  EXPECT_EQ(levels[2].refusal, "");
  EXPECT_EQ(PlaceLevel(levels[2]).startX, 9);
  EXPECT_EQ(levels[3].refusal, "");
  EXPECT_EQ(levels[3].rows.size(), 20u);
  EXPECT_THROW(PlaceLevel(levels[0]), NotationError);
}

TEST(NotationCollection, DropsFloorPastTheFieldAtTheEndOfARow) {
  const std::vector<NotationLevel> levels =
      ParseCollection("#####" + std::string(40, ' ') + "\n#@$.#" + std::string(3, '-') + "20 \n#####\n");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].refusal, "");
  EXPECT_EQ(levels[0].rows[0], "#####" + std::string(15, ' '));
  EXPECT_EQ(PlaceLevel(levels[0]).board.At(10, 10), kBlock);
}

TEST(NotationPlacing, AcceptsALevelWhoseOwnWallsAreTheFieldEdge) {
  const PlacedLevel placed = PlaceLevel(ParseCollection("20#|#@$.15 #|20#\n")[0]);
  EXPECT_EQ(placed.startX, 2);
  EXPECT_EQ(placed.board.At(4, 10), kTargetMark);
}

LevelSource Source(const std::string& bytes) {
  return LevelSource{"memory/some.brd", "some", bytes, {}};
}

// Import, write with the game's writer, read with the game's reader, export,
// import again: the level file comes out byte for byte the same.
// A level drawn over the whole field, its bottom row on the field edge:
// floor, a target and a block there.
NotationLevel OnTheEdge() {
  std::vector<std::string> rows(20, std::string(20, '#'));
  rows[17] = "#  @   $     $     #";
  rows[18] = "#                  #";
  rows[19] = "# .  $    .        #";
  NotationLevel level;
  level.rows = rows;
  return level;
}

TEST(NotationPlacing, KeepsAnOpenFieldEdgeOnlyWhenAsked) {
  EXPECT_THROW(PlaceLevel(OnTheEdge()), NotationError);
  NotationOptions open;
  open.openEdge = true;
  const std::string file = PlacedLevelFile(PlaceLevel(OnTheEdge(), open));
  const LevelData level = ReadLevel(LevelSource{"edge.brd", "edge", file, {}});
  EXPECT_EQ(level.field.At(2, 20), kEmpty);
  EXPECT_EQ(level.field.At(6, 20), kBlock);
  EXPECT_EQ(level.field.At(1, 20), kWall);
  ASSERT_EQ(level.targets.size(), 2u);
  EXPECT_EQ(level.targets[0].y, 20);
  // The lines are the writer's own but for the edge squares it draws.
  EXPECT_EQ(file.size(), FormatLevelFile(level.startX, level.startY, level.field).size());
  // And it exports back to the same file.
  const std::string text = ExportLevel(level, "edge", open);
  const std::vector<NotationLevel> again = ParseCollection(text, open);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(PlacedLevelFile(PlaceLevel(again[0], open)), file);
}

TEST(NotationExport, ImportsBackToTheSameLevelFile) {
  const char* levels[] = {
      kCollection, "20#|#@$.15 #|20#\n",
      "  #####\n###   #\n#.@$  #\n### $.#\n#.##$ #\n# # . ##\n#$ *$$.#\n#   .  #\n########\n"};
  for (const char* text : levels) {
    const std::string written = PlacedLevelFile(PlaceLevel(ParseCollection(text)[0]));
    const std::string exported = ExportLevel(ReadLevel(Source(written)), "some");
    EXPECT_EQ(exported.rfind("; some\n", 0), 0u);
    EXPECT_EQ(PlacedLevelFile(PlaceLevel(ParseCollection(exported)[0])), written) << exported;
  }
}

TEST(NotationExport, CutsTheLevelToThePartItUses) {
  const std::string written = PlacedLevelFile(PlaceLevel(ParseCollection("#####\n#@$.#\n#####\n")[0]));
  EXPECT_EQ(ExportLevel(ReadLevel(Source(written)), "some"), "; some\n#####\n#@$.#\n#####\n");
}

TEST(NotationExport, RefusesWhatTheNotationCannotExpress) {
  Board board;
  board.At(9, 10) = kSpareBlock;
  const std::string spare = FormatLevelFile(10, 10, board);
  EXPECT_THROW(ExportLevel(ReadLevel(Source(spare)), "some"), NotationError);
  NotationOptions options;
  options.spare = 'x';
  EXPECT_NE(ExportLevel(ReadLevel(Source(spare)), "some", options).find("x@"), std::string::npos);

  board.At(9, 10) = 7;
  EXPECT_THROW(ExportLevel(ReadLevel(Source(FormatLevelFile(10, 10, board))), "some"), NotationError);
  board.At(9, 10) = kWall;
  EXPECT_THROW(ExportLevel(ReadLevel(Source(FormatLevelFile(9, 10, board))), "some"), NotationError);
}

}  // namespace
}  // namespace pw
