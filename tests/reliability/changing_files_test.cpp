// Level files that change under the game: between the listing and the
// open, a directory named like a level, a fallback level that cannot be
// used. Each gives its message and one key wait, then the bounded ending:
// the load falls back to "empty", or is given up with nothing changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "board/level_data.h"
#include "board/level_file.h"
#include "fault_game.h"

namespace pw::test {
namespace {

const LevelPicture kLevel1{{"", " @ $ .", "", "   .  $"}};
const LevelPicture kLevel2{{"", "", "  @  $$ ..", "", "  x"}};

constexpr char kFallbackLine[] = "Level name:                ";  // loaded through the prompt

struct Change {
  const char* name;
  // Done to the directory right after the listing.
  std::function<void(const std::filesystem::path&)> change;
  const char* message;  // "" when the load must go through
};

class ChangedAfterListing : public testing::TestWithParam<Change> {};

TEST_P(ChangedAfterListing, GivesItsMessageAndFallsBack) {
  const Change& change = GetParam();
  TempDir dir;
  WriteLevel(dir.path(), "level1", kLevel1);
  WriteLevel(dir.path(), "level2", kLevel2);
  WriteLevel(dir.path(), "empty", {});
  WriteLevel(dir.path(), "other", {{"", "", "", "      $.@"}});

  FaultGame run("key l\nline level2\nsnap\nmodifier\n", dir.path());
  run.files().AfterListing([&] { change.change(dir.path()); });
  EXPECT_EQ(run.Run(), std::nullopt);
  const Game& game = run.game();
  const std::string message = change.message;
  if (message.empty()) {
    EXPECT_EQ(run.waits(), 0);
    EXPECT_EQ(game.play.modeFlag, 0);
    EXPECT_EQ(game.board, ReadLevelFile(run.files(), "level2").field) << "the file as it is at the open";
    return;
  }
  EXPECT_EQ(run.waits(), 1);
  ASSERT_EQ(run.snaps().size(), 1u);
  EXPECT_GT(RowShowing(run.snaps()[0], message), 21) << "shown below the listing and the prompt";
  EXPECT_EQ(game.openedLevel, "empty");
  EXPECT_EQ(game.play.modeFlag, -1);
  EXPECT_EQ(game.board, ReadLevelFile(run.files(), "empty").field);
  EXPECT_TRUE(game.targets.Targets().empty());
  EXPECT_EQ(CellText(run.screen(), 20, 54, 27), kFallbackLine);
}

void Replace(const std::filesystem::path& file, const std::string& bytes) {
  WriteBytes(file, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Listing, ChangedAfterListing,
    testing::Values(
        Change{"Vanished", [](const auto& dir) { std::filesystem::remove(dir / "level2.brd"); },
               "File not found,opening default"},
        Change{"TurnedIntoADirectory",
               [](const auto& dir) {
                 std::filesystem::remove(dir / "level2.brd");
                 std::filesystem::create_directory(dir / "level2.brd");
               },
               "unknown error:  75 "},
        Change{"TurnedIntoAPipe",
               [](const auto& dir) {
                 std::filesystem::remove(dir / "level2.brd");
                 ASSERT_EQ(::mkfifo((dir / "level2.brd").c_str(), 0644), 0);
               },
               "unknown error:  75 "},
        Change{"TurnedIntoADanglingLink",
               [](const auto& dir) {
                 std::filesystem::remove(dir / "level2.brd");
                 std::filesystem::create_symlink(dir / "nowhere.brd", dir / "level2.brd");
               },
               "File not found,opening default"},
        Change{"CutShort",
               [](const auto& dir) {
                 Replace(dir / "level2.brd", ReadBytes(dir / "level2.brd").substr(0, 700));
               },
               "unknown error:  62 "},
        Change{"EmptiedOut", [](const auto& dir) { Replace(dir / "level2.brd", ""); }, "unknown error:  62 "},
        Change{"ReplacedByAnotherLevel",
               [](const auto& dir) { std::filesystem::rename(dir / "other.brd", dir / "level2.brd"); }, ""}),
    [](const testing::TestParamInfo<Change>& p) { return p.param.name; });

TEST(DirectoryNamedLikeALevel, IsListedAsADirectoryAndFallsBack) {
  TempDir dir;
  WriteLevel(dir.path(), "level1", kLevel1);
  WriteLevel(dir.path(), "empty", {});
  std::filesystem::create_directory(dir.path() / "maze.brd");
  FaultGame run("key l\nsnap\nline maze\nsnap\nmodifier\n", dir.path());
  EXPECT_EQ(run.Run(), std::nullopt);
  ASSERT_EQ(run.snaps().size(), 2u);
  // Row 21 holds the directory path, row 22 the entries in byte order.
  EXPECT_EQ(CellText(run.snaps()[0], 22, 1, 54), "empty   .brd      level1  .brd      maze    .brd<DIR> ");
  EXPECT_GT(RowShowing(run.snaps()[1], "unknown error:  75 "), 22);
  EXPECT_EQ(run.waits(), 1);
  EXPECT_EQ(run.game().play.modeFlag, -1);
  EXPECT_EQ(run.game().board, ReadLevelFile(run.files(), "empty").field);
}

TEST(DirectoryNamedLikeALevel, AtStartUpFallsBackAtTheTopLeft) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "level1.brd");
  WriteLevel(dir.path(), "empty", {{"", "  $ ."}});
  FaultGame run("snap\nmodifier\n", dir.path());
  EXPECT_EQ(run.Run(), std::nullopt);
  ASSERT_EQ(run.snaps().size(), 1u);
  EXPECT_EQ(RowShowing(run.snaps()[0], "unknown error:  75 "), 1);
  EXPECT_EQ(run.game().play.modeFlag, -1);
  EXPECT_EQ(CellText(run.screen(), 20, 54, 19), "Level name:  level1");
}

// The fallback level itself unusable after a level was played: both
// messages, a key wait after each, and the load is given up: Board,
// targets, cursor and mode stay, and nothing is redrawn.
TEST(UnusableFallback, GivesUpTheLoadAndKeepsTheLevel) {
  TempDir dir;
  WriteLevel(dir.path(), "level1", kLevel1);
  std::filesystem::create_directory(dir.path() / "empty.brd");
  FaultGame run("right\nsnap\nkey l\nline gone\nmodifier\nmodifier\nsnap\n", dir.path());
  EXPECT_EQ(run.Run(), std::nullopt);
  const Game& game = run.game();
  EXPECT_EQ(run.waits(), 2);
  EXPECT_EQ(game.board, ReadLevelFile(run.files(), "level1").field);
  EXPECT_EQ(game.targets.Targets().size(), 2u);
  EXPECT_EQ(game.play.cursorX, 3);
  EXPECT_EQ(game.play.cursorY, 2);
  EXPECT_EQ(game.play.modeFlag, 0);
  ASSERT_EQ(run.snaps().size(), 2u);
  const int notFound = RowShowing(run.snaps()[1], "File not found,opening default");
  EXPECT_GT(notFound, 21);
  EXPECT_EQ(CellText(run.snaps()[1], notFound + 1, 1, 19), "unknown error:  75 ");
  // Nothing was redrawn: the board's rows above the texts are as before.
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(run.snaps()[1].Get(x, y), run.snaps()[0].Get(x, y)) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace pw::test
