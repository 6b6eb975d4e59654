/*
 * Checks how levels are loaded: at start-up, by a typed name, by a restart, and from files that
 * cannot be used. The sequence name is the place in the fixed order of levels, while openedLevel
 * is the file really opened; they differ after a typed name or a fallback. A failed load prints a
 * message at the text cursor, waits for a key and opens "empty". If that fails as well, the
 * current level stays, or at start-up the program ends with status 1.
 */
#include <random>

#include "board/level_file.h"
#include "game/game.h"
#include "game_test.h"

namespace pw::test {
namespace {

class Loading : public GameTest {
 protected:
  void SetUp() override {
    // Start (2, 2), block (3, 2), target (4, 2) and a spare block at (4, 4).
    Level("level1", {"", "#@$.", "", "#  x"});
    // Start (4, 3), blocks at (4, 4) and (5, 4), targets at (6, 4) and (6, 5).
    Level("level2", {"", "", "#  @", "#  $$.", "#    ."});
    EmptyLevel();
  }
  // The text on a row from column 1, `length` cells.
  std::string Text(const Framebuffer& picture, int row, int length) {
    return CellText(picture, row, 1, length);
  }
  // The first row, from `from` on, whose text at column 1 begins with `text`.
  int RowOf(const Framebuffer& picture, const std::string& text, int from = 1) {
    // Rows count from 1, so the result 0 can stand for "not found"; callers check for it before
    // they add to the row.
    for (int row = from; row <= 29; ++row) {
      if (Text(picture, row, static_cast<int>(text.size())) == text) return row;
    }
    return 0;
  }
  void RemoveLevels() {
    // This takes "empty" away too, so no fallback is left.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(entry);
  }
};

TEST_F(Loading, AMissingFirstLevelFallsBackToEmptyInBuildMode) {
  std::filesystem::remove(dir_.path() / "level1.brd");
  Play("snap\nkey x\nsnap\n");
  EXPECT_EQ(Text(snap(0), 1, 30), "File not found,opening default");
  EXPECT_EQ(RowText(snap(0), 2), "") << "on an otherwise blank screen";
  EXPECT_EQ(game().play.modeFlag, -1);
  EXPECT_EQ(CellText(snap(1), 20, 54, 19), "Level name:  level1") << "the name that was asked for";
  EXPECT_EQ(game().sequence.name(), "level1");
  EXPECT_EQ(game().openedLevel, "empty");
  EXPECT_EQ(Cursor(), std::make_pair(10.0f, 10.0f));
}

TEST_F(Loading, TheLoadCommandListsTheFilesAndLoadsTheTypedName) {
  Play("key l\nsnap\nline level2\nsnap\n");
  // After a load the text cursor stands at row 21, column 1.
  EXPECT_EQ(Text(snap(0), 21, 80).substr(0, dir_.path().string().size()),
            std::filesystem::canonical(dir_.path()).string());
  // Each file takes 18 cells: the name padded to 8, then the extension and blanks, so three files
  // make the 54 cells read here.
  EXPECT_EQ(Text(snap(0), 22, 54), "empty   .brd      level1  .brd      level2  .brd      ");
  EXPECT_EQ(Text(snap(0), 23, 21), " 1234567 Bytes free  ");
  EXPECT_EQ(Text(snap(0), 24, 2), "? ");
  EXPECT_EQ(CellText(snap(1), 20, 54, 14), "Level name:   ") << "nothing after the label";
  EXPECT_EQ(game().openedLevel, "level2");
  EXPECT_EQ(Cursor(), std::make_pair(4.0f, 3.0f));
  EXPECT_EQ(game().targets.Targets().size(), 2u);
  EXPECT_EQ(game().sequence.name(), "level1") << "a typed name does not enter the sequence";
}

TEST_F(Loading, AnEmptyLineAsksAgainOnTheNextRowAndTwoItemsAreRefused) {
  // The empty line only brings the prompt again. The comma splits the next answer into two items,
  // which is refused with a message, and the third answer is loaded.
  Play("key l\nline\nline a,b\nsnap\nline level2\n");
  EXPECT_EQ(Text(snap(0), 24, 2), "? ");
  EXPECT_EQ(Text(snap(0), 25, 5), "? a,b");
  EXPECT_EQ(Text(snap(0), 27, 15), "Redo from start");
  EXPECT_EQ(Text(snap(0), 28, 2), "? ");
  EXPECT_EQ(game().openedLevel, "level2");
}

TEST_F(Loading, TypingEmptySwitchesToBuildModeButAnotherSpellingDoesNot) {
  Play("key l\nline empty\n");
  EXPECT_EQ(game().play.modeFlag, -1);
  // The check for the fallback name heeds the case of the letters, so this level starts in game
  // mode like an ordinary one.
  Level("Empty", {"", "#@"});
  Play("key l\nline Empty\n");
  EXPECT_EQ(game().play.modeFlag, 0);
  EXPECT_EQ(Cursor(), std::make_pair(2.0f, 2.0f));
}

TEST_F(Loading, ALoadKeepsTheModeAndNeverResetsTheCounters) {
  // The push and the first second are counted before r reloads the level, so both would be 0 if a
  // load reset them.
  Play("right\nmode\nkey r\n");
  EXPECT_EQ(game().play.modeFlag, -1) << "a load in build mode stays in build mode";
  EXPECT_EQ(game().pushCount, 1);
  EXPECT_EQ(game().play.seconds, 1);
  // Play builds a new game, so this load starts from game mode, not from the build mode above.
  Play("key l\nline level2\n");
  EXPECT_EQ(game().play.modeFlag, 0);
}

TEST_F(Loading, RestartLoadsTheSequenceLevelNotTheTypedOne) {
  // The typed level2 leaves the sequence at level1, and the restart goes by the sequence.
  Play("key l\nline level2\nkey r\n");
  EXPECT_EQ(game().openedLevel, "level1");
  EXPECT_EQ(CellText(screen(), 20, 54, 19), "Level name:  level1");
}

TEST_F(Loading, TheStartSquareGetsBothRingsWhateverItHolds) {
  Board board;
  // A block on the start square is written through the raw writer. An ordinary cursor marker would
  // leave out the outer ring here, so the 7 at offset 3 shows that loading draws the full one.
  board.At(5, 5) = kBlock;
  WriteRawLevel(dir_.path(), "level1", 5, 5, board);
  Play("snap\n");
  EXPECT_EQ(snap(0).Get(110, 103), 7) << "outer ring on a block";
  EXPECT_EQ(snap(0).Get(110, 105), 15);
}

TEST_F(Loading, AShortListReplacesTheStartOfALongerOne) {
  // This level has 10 targets, in entries 1 to 10, with the closing entry at 11. They are listed
  // column by column: (2, 5) is first and (7, 3) is entry 4. Loading level2 rewrites only entries
  // 1 to 3, two targets and a new closing entry.
  Level("level1", {"", "#@", "# . . . . . . . . . .", "", "#."});
  Play("key l\nline level2\n");
  const auto& entries = game().targets.entries();
  EXPECT_EQ(game().targets.Targets(), (std::vector<TargetList::Entry>{{6, 4}, {6, 5}}));
  EXPECT_EQ(entries[3].x, -1);
  EXPECT_EQ(entries[4].x, 7) << "an old entry, never read";
  EXPECT_EQ(entries[11].x, -1) << "the old closing entry is left behind";
  EXPECT_EQ(game().targets.count(), 0);
}

TEST_F(Loading, MoreThanNineteenTargetsAllBecomeTargets) {
  Board board;
  // 18 columns of 3 rows give 54 targets, so the closing entry belongs at 55.
  for (int x = 2; x <= 19; ++x) {
    for (int y = 2; y <= 4; ++y) board.At(x, y) = kTargetMark;
  }
  WriteRawLevel(dir_.path(), "level1", 10, 10, board);
  Play("");
  EXPECT_EQ(game().targets.Targets().size(), 54u);
  EXPECT_EQ(game().targets.entries()[55].x, -1);
}

// Every failure of a load: its message at the text cursor, the key wait,
// and the fallback to "empty" (or, for "empty" itself, the load given up).
TEST_F(Loading, EveryUnusableFileFallsBackToEmptyWithItsMessage) {
  // A directory with a level's name is listed like a file but cannot be read as one.
  std::filesystem::create_directory(dir_.path() / "dir.brd");
  const std::string full = ReadBytes(dir_.path() / "level1.brd");
  // Cutting the file at 900 bytes leaves fewer items than a load needs.
  WriteBytes(dir_.path() / "short.brd", full.substr(0, 900));
  // A level behind 64 KiB of spaces: its items lie past what is read.
  WriteBytes(dir_.path() / "padded.brd", std::string(64 * 1024, ' ') + full);
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"nosuch", "File not found,opening default"},
      {"a;b", "unknown error:  64 "},
      {"nowhere/x", "unknown error:  76 "},
      {"dir", "unknown error:  75 "},
      {"short", "unknown error:  62 "},
      {"padded", "unknown error:  62 "},
  };
  for (const auto& c : cases) {
    Play(std::string("key l\nline ") + c.name + "\nsnap\nkey x\n");
    // The listing above the prompt grows with the number of files, so the row is searched for
    // instead of fixed, and the message is looked for from that row on.
    const int prompt = RowOf(snap(0), std::string("? ") + c.name);
    ASSERT_GT(prompt, 0) << c.name;
    EXPECT_EQ(RowOf(snap(0), c.message, prompt), prompt + 1) << c.name << ": the message follows the prompt";
    EXPECT_EQ(game().play.modeFlag, -1) << c.name;
    EXPECT_EQ(game().openedLevel, "empty") << c.name;
    EXPECT_EQ(CellText(screen(), 20, 54, 14), "Level name:   ") << c.name;
    EXPECT_TRUE(game().targets.Targets().empty()) << c.name;
  }
}

TEST_F(Loading, WhenEmptyFailsTooTheLoadIsGivenUpAndNothingChanges) {
  // The first key ends the wait for "nosuch", the second the wait for "empty". Switching the mode
  // twice returns to game mode, so a fallback to build mode would show.
  Play("right\nmode\nmode\nsnap\nkey l\nline nosuch\nsnap\nkey x\nsnap\nkey y\n",
       [&](Game&) { std::filesystem::remove(dir_.path() / "empty.brd"); });
  const int prompt = RowOf(snap(1), "? nosuch");
  ASSERT_GT(prompt, 0);
  EXPECT_EQ(RowOf(snap(1), "File not found,opening default"), prompt + 1);
  // The search starts two rows below the prompt, or it would find the first message again.
  EXPECT_EQ(RowOf(snap(2), "File not found,opening default", prompt + 2), prompt + 2) << "and for empty";
  EXPECT_EQ(Cursor(), std::make_pair(3.0f, 2.0f));
  EXPECT_EQ(game().board.At(4, 2), kBlock) << "the board of the level played";
  EXPECT_EQ(game().targets.Targets().size(), 1u);
  EXPECT_EQ(game().play.modeFlag, 0);
  EXPECT_EQ(Centre(4, 2), 2) << "nothing was redrawn";
  EXPECT_EQ(CellText(screen(), 20, 54, 19), "Level name:  level1");
}

TEST_F(Loading, NoLevelFileToListSkipsThePrompt) {
  // The files go after level1 has been loaded, so there is still a level to keep. The path line
  // takes row 21 and the failed listing reports below it without asking for a name.
  Play("key l\nsnap\nkey x\nsnap\nkey y\n", [&](Game&) { RemoveLevels(); });
  EXPECT_EQ(Text(snap(0), 22, 30), "File not found,opening default") << "after the path line";
  EXPECT_EQ(Text(snap(1), 23, 30), "File not found,opening default") << "then the open of empty";
  EXPECT_EQ(game().board.At(3, 2), kBlock) << "given up: the level stays";
}

TEST_F(Loading, WithNoLevelAtAllTheProgramEndsWithStatusOne) {
  RemoveLevels();
  // At start-up no earlier level exists to fall back on, so giving up the load ends the program,
  // and the end message names the last file tried.
  Play("key x\nkey y\nkey z\n");
  ASSERT_TRUE(status_.has_value());
  EXPECT_EQ(*status_, 1);
  EXPECT_NE(game_->endMessage().find("empty.brd"), std::string::npos) << game_->endMessage();
  EXPECT_NE(game_->endMessage().find("53"), std::string::npos) << game_->endMessage();
}

// Damaged and hostile level files: each loads (or falls back) cleanly and
// leaves the game's invariants standing.
TEST_F(Loading, DamagedFilesLoadWithoutBreakingTheBoard) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random());
  std::string allTargets = " 10 10\r\n";
  // More than the 400 squares of the field, so each of them can become a target.
  for (int i = 0; i < 420; ++i) allTargets += "3\r\n";
  // A start position far outside the field, followed by one number of 420 digits.
  const std::string huge = "1E38 -1E38\r\n" + std::string(420, '9') + "\r\n";
  std::string values = "5 5\r\n";
  for (const char* v : {"-1", "2.5", "1E30", "-1E30", "nan", "inf", "1E-40", "99999999", "0.5"}) {
    // Nine values, 47 times each, make 423 lines, so odd codes are spread over the board.
    for (int i = 0; i < 47; ++i) values += std::string(v) + "\r\n";
  }
  const std::string cases[] = {noise,
                               allTargets,
                               huge,
                               values,
                               std::string(100000, ' ') + "1 1",
                               std::string(2000, '\xff'),
                               std::string(500, ','),
                               "\r\n"};
  for (const std::string& bytes : cases) {
    WriteBytes(dir_.path() / "level1.brd", bytes);
    // The moves and the space key in both modes send the loaded codes through pushing, editing and
    // the check for a solved level. The last key ends a wait if one is open.
    Play("right\ndown\nmode\nspace\nleft\nup\nspace\nmode\nspace\nkey x\n");
    const Game& g = game();
    for (int i = 0; i < kBoardSize; ++i) {
      // The margin lies at 0 and 21, around the field from 1 to 20; neither a load nor a push may
      // leave anything there.
      for (const auto& [x, y] : {std::pair{0, i}, {21, i}, {i, 0}, {i, 21}}) {
        ASSERT_EQ(g.board.At(x, y), 0) << "margin square " << x << "," << y;
      }
    }
    EXPECT_GE(g.play.cursorX, 1);
    EXPECT_LE(g.play.cursorX, 20);
    EXPECT_GE(g.play.cursorY, 1);
    EXPECT_LE(g.play.cursorY, 20);
    const auto& entries = g.targets.entries();
    // Targets begin at entry 1, so n of them are closed at entry n + 1; an empty list must be
    // closed at entry 1.
    EXPECT_EQ(entries[g.targets.Targets().size() + 1].x, -1) << "the list stays closed";
  }
}

}  // namespace
}  // namespace pw::test
