#include "board/level_data.h"
#include "board/level_file.h"
#include "game/game.h"
#include "game_test.h"

namespace pw::test {
namespace {

class Saving : public GameTest {
 protected:
  void SetUp() override {
    Level("level1", {"", "#@$.", "", "#  x"});
    EmptyLevel();
  }
  std::string Saved(const std::string& name) { return ReadBytes(dir_.path() / (name + ".brd")); }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path() / name); }
  size_t FilesInDirectory() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_.path()), {}));
  }
};

TEST_F(Saving, WritesTheBoardTargetsAndCursorByteForByte) {
  // Push the block onto the target, then wall in (3, 3) in build mode.
  Play("right\nmode\ndown\nspace\nkey s\nline pinned\n");
  const std::string expected = ReadBytes(std::filesystem::path(PUSHWRIGHT_FIXTURES) / "pinned-save.brd");
  EXPECT_EQ(Saved("pinned"), expected);
  EXPECT_EQ(Saved("pinned").size(), 2059u);
}

TEST_F(Saving, PrintsOnlyThePromptAndTheTypedName) {
  Play("right\nsnap\nkey s\nline mine\nsnap\n");
  EXPECT_EQ(CellText(snap(1), 21, 54, 21), "Type name of map:mine");
  Framebuffer before = snap(0);
  Framebuffer after = snap(1);
  for (int y = 320; y < 336; ++y) {
    for (int x = 53 * 8; x < 640; ++x) before.Set(x, y, 0), after.Set(x, y, 0);
  }
  EXPECT_EQ(Differences(before, after), 0) << "nothing else is drawn";
}

TEST_F(Saving, MarksEveryTargetOnTheBoardButLeavesTheScreen) {
  Play("right\nkey s\nline mine\nsnap\n");
  EXPECT_EQ(game().board.At(4, 2), kTargetMark) << "the block on the target became a mark";
  EXPECT_EQ(snap(0).Get(20 * 3 + 10, 20 * 2 + 5), 15) << "the cursor marker is where it was";
  EXPECT_EQ(snap(0).Get(20 * 4 + 1, 20 * 2 + 10), 2) << "the screen still shows the block";
  const LevelData level = ReadLevelFile(*std::make_unique<PosixFileSystem>(dir_.path().string()), "mine");
  EXPECT_EQ(level.field.At(4, 2), kEmpty) << "loading gives a target over an Empty square";
  EXPECT_EQ(level.startX, 3);
  EXPECT_EQ(level.startY, 2);
}

// What the page's Show solution relies on: the board in play is the level
// a save would write (and its check checked) until build mode leaves what
// a save changes, and again once it is saved and loaded.
TEST_F(Saving, PlaysAsSavedUntilASaveWouldChangeTheBoard) {
  const struct {
    const char* keys;
    bool playsAsSaved;
  } cases[] = {
      {"", true},
      {"mode\ndown\nspace\n", true},                 // a wall inside
      {"right\n", false},                            // a block on the target
      {"mode\ndown\nspace\nspace\nspace\n", false},  // a TargetMark, no target yet
      {"mode\nleft\nspace\n", false},                // an edge that is no Wall
      {"mode\ndown\nspace\nspace\nspace\nkey s\nline mine\nkey l\nline mine\n", true},  // saved, loaded
  };
  for (const auto& c : cases) {
    Play(c.keys);
    EXPECT_EQ(PlaysAsSaved(game()), c.playsAsSaved) << c.keys;
  }
}

TEST_F(Saving, TheFieldEdgeIsAlwaysSavedAsWall) {
  // Build mode: the start's square (2, 2) is not on the edge; go to (1, 2)
  // and cycle it to a TargetMark.
  Play("mode\nleft\nspace\nspace\nspace\nspace\nspace\nspace\nspace\nkey s\nline edge\n");
  EXPECT_EQ(game().board.At(1, 2), kTargetMark);
  const LevelData level = ReadLevelFile(*std::make_unique<PosixFileSystem>(dir_.path().string()), "edge");
  EXPECT_EQ(level.field.At(1, 2), kWall);
  EXPECT_EQ(level.targets.size(), 1u) << "only the old target";
}

TEST_F(Saving, TwoSavesInARowGiveTheSameFileAndOverwriteWithoutAsking) {
  Play("key s\nline a\nkey s\nline b\nkey s\nline empty\n");
  EXPECT_EQ(Saved("a"), Saved("b"));
  EXPECT_EQ(Saved("empty"), Saved("a")) << "even the fallback level is overwritten";
}

TEST_F(Saving, ARefusedNameIsReportedAndTheSaveGivenUp) {
  Play("right\nkey s\nline a;b\nsnap\nkey x\n");
  EXPECT_EQ(CellText(snap(0), 22, 1, 19), "unknown error:  64 ");
  EXPECT_EQ(game().board.At(4, 2), kBlock) << "the open failed before the marking";
  EXPECT_EQ(FilesInDirectory(), 2u) << "no file and no temporary file";
}

TEST_F(Saving, AnEmptyNameIsRefusedAsTheFileName) {
  Play("key s\nline\nsnap\nkey x\n");
  EXPECT_EQ(CellText(snap(0), 22, 1, 19), "unknown error:  64 ");
  EXPECT_FALSE(Exists(".brd"));
}

TEST_F(Saving, AMissingDirectoryIsReported) {
  Play("key s\nline nowhere/x\nsnap\nkey x\n");
  EXPECT_EQ(CellText(snap(0), 22, 1, 19), "unknown error:  76 ");
}

TEST_F(Saving, TwoNamesAreRefusedWithRedoFromStart) {
  Play("key s\nline a,b\nsnap\nline c\n");
  EXPECT_EQ(CellText(snap(0), 21, 54, 20), "Type name of map:a,b");
  EXPECT_EQ(CellText(snap(0), 23, 1, 15), "Redo from start");
  EXPECT_EQ(CellText(snap(0), 24, 1, 17), "Type name of map:");
  EXPECT_TRUE(Exists("c.brd"));
  EXPECT_FALSE(Exists("a.brd"));
}

TEST_F(Saving, AfterASaveRestartLoadsTheSequenceLevel) {
  Play("right\nkey s\nline mine\nkey r\n");
  EXPECT_EQ(game().openedLevel, "level1");
  EXPECT_EQ(game().board.At(3, 2), kBlock) << "level1 as it was";
}

TEST_F(Saving, ASavedLevelLoadsBackWithItsEdits) {
  Play("mode\nright\nright\nright\nspace\nspace\nkey s\nline made\nkey l\nline made\n");
  EXPECT_EQ(game().board.At(5, 2), kBlock);
  EXPECT_EQ(Cursor(), std::make_pair(5.0f, 2.0f));
  EXPECT_EQ(game().targets.Targets(), (std::vector<TargetList::Entry>{{4, 2}}));
}

}  // namespace
}  // namespace pw::test

namespace pw::test {
namespace {

// A save turns the target under the cursor into a TargetMark without a
// repaint; the next erase then sees a non-Empty square and leaves the grey
// outer ring where it was.
TEST_F(Saving, TheCursorsOuterRingStaysOnATargetTheSaveMarked) {
  Level("level1", {"", "#+ $ ."});
  Play("right\nleft\nkey s\nline mine\nright\n");
  EXPECT_EQ(game().board.At(2, 2), kTargetMark);
  EXPECT_EQ(screen().Get(20 * 2 + 10, 20 * 2 + 3), 7) << "the grey ring stands";
  EXPECT_EQ(screen().Get(20 * 2 + 10, 20 * 2 + 5), 2) << "the inner ring was erased to the target's colour";
}

}  // namespace
}  // namespace pw::test

namespace pw::test {
namespace {

// The level in play as the page's level tool gets it: in game mode the
// file itself while the level is as loaded, else the board as it stands
// (its edge too) with the targets under blocks pushed home beside it; in
// build mode the file a save would write.
class LevelInPlayTest : public GameTest {
 protected:
  LevelInPlay Now() {
    PosixFileSystem files(dir_.path().string());
    return LevelInPlayOf(game(), files);
  }
  static LevelData Loaded(const std::string& text) {
    MemoryInputFile file(text);
    return ReadLevelData(file);
  }
};

TEST_F(LevelInPlayTest, GameModeHandsTheLevelAsItStands) {
  // A level on its open edge: a target at (5, 20), a block at (5, 19)
  // above it, the start at (5, 18); a file the game's writer never makes.
  Board board;
  for (int x = 1; x <= kFieldSize; ++x) board.At(x, 1) = kWall;
  board.At(5, 20) = kTargetMark;
  board.At(5, 19) = kBlock;
  board.At(8, 19) = kBlock;
  WriteRawLevel(dir_.path(), "level1", 5, 18, board);
  const std::string file = ReadBytes(dir_.path() / "level1.brd");

  Play("");
  LevelInPlay level = Now();
  EXPECT_EQ(level.file, file) << "as loaded: the file byte for byte";
  EXPECT_TRUE(level.covered.empty());
  EXPECT_TRUE(level.playsAsFile);

  // The block pushed home onto the edge's target.
  Play("down\n");
  level = Now();
  EXPECT_EQ(level.covered, (std::vector<TargetList::Entry>{{5, 20}}));
  EXPECT_TRUE(level.playsAsFile);
  LevelData loaded = Loaded(level.file);
  EXPECT_EQ(loaded.field.At(5, 20), kBlock) << "the edge as it stands, the block on it";
  EXPECT_EQ(loaded.field.At(8, 19), kBlock);
  EXPECT_EQ(loaded.field.At(1, 10), kEmpty) << "the open edge stays open";
  EXPECT_TRUE(loaded.targets.empty()) << "the target is under the block, beside the file";
  EXPECT_EQ(std::make_pair(loaded.startX, loaded.startY), std::make_pair(5.0f, 19.0f));
}

TEST_F(LevelInPlayTest, BuildModeHandsWhatASaveWouldWrite) {
  Level("level1", {"", "#@$.", "", "#  x"});
  Play("mode\n");
  LevelInPlay level = Now();
  EXPECT_EQ(level.file, SavedLevelText(game()));
  EXPECT_TRUE(level.playsAsFile) << "level1 is walled and has nothing on its target";
  // A target drawn in build mode is a mark the game pushes as a block,
  // in game mode too, until a save and a load: no file holds that.
  Play("mode\ndown\nspace\nspace\nspace\n");
  EXPECT_EQ(game().board.At(2, 3), kTargetMark);
  EXPECT_FALSE(Now().playsAsFile);
  Play("mode\ndown\nspace\nspace\nspace\nmode\n");
  level = Now();
  EXPECT_EQ(game().play.modeFlag, 0);
  EXPECT_FALSE(level.playsAsFile);
}

}  // namespace
}  // namespace pw::test
