// The shipped levels: each is exactly what the tool imports from its source,
// passes the checks, is solved with the fewest pushes proven, keeps the
// promise of its design, and its solution played by pushwright-replay ends
// on the solved report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "board/level_file.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/commands/commands.h"
#include "level_tool/core/movement.h"
#include "level_tool/solver/pull_search.h"
#include "level_tool/solver/solution.h"
#include "platform/headless/dump.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = PUSHWRIGHT_LEVELS_DIR;
const char* const kPlayed[] = {"level1", "level2", "level3", "level4", "level5"};

LevelSource Shipped(const std::string& name) {
  return ReadLevelSource((kLevels / (name + ".brd")).string());
}

// Each shipped level solved once for all tests.
const SolveResult& Solved(const std::string& name) {
  static std::map<std::string, SolveResult> solved;
  const auto found = solved.find(name);
  if (found != solved.end()) return found->second;
  return solved[name] = SolveLevel(ReadLevel(Shipped(name)));
}

TEST(ShippedLevels, AreWhatImportMakesOfTheirSources) {
  test::TempDir dir;
  for (const char* name : {"level1", "level2", "level3", "level4", "level5", "empty"}) {
    const std::string out = dir.File(std::string(name) + ".brd");
    std::ostringstream stdOut, stdErr;
    const std::string source = (kLevels / "source" / (std::string(name) + ".txt")).string();
    // level4 keeps the field edge it draws.
    std::vector<std::string> args = {"import", source, "--spare", "x", out};
    if (std::string(name) == "level4") args.push_back("--open-edge");
    ASSERT_EQ(RunLevelTool(args, stdOut, stdErr), kToolFine) << stdErr.str();
    EXPECT_EQ(test::ReadBytes(out), Shipped(name).bytes) << name << ".brd differs from its source";
  }
}

TEST(ShippedLevels, EmptyIsTheWalledEmptyFieldStartingInTheMiddle) {
  EXPECT_EQ(Shipped("empty").bytes, FormatLevelFile(10, 10, Board{}));
  EXPECT_TRUE(CheckLevel(Shipped("empty"), false).findings.empty());
}

TEST(ShippedLevels, PassEveryCheckAndGetHarder) {
  size_t previous = 0;
  bool anySpare = false;
  for (const char* name : kPlayed) {
    SCOPED_TRACE(name);
    const LevelSource source = Shipped(name);
    // The edge of level4 is open by design; the check says only that.
    for (const std::string& finding : CheckLevel(source, false).findings) {
      EXPECT_EQ(std::string(name), "level4") << finding;
      EXPECT_NE(finding.find("field edge"), std::string::npos) << finding;
    }
    ASSERT_EQ(Solved(name).outcome, SolveOutcome::kSolved);
    EXPECT_TRUE(Solved(name).optimal);
    const LevelData level = ReadLevel(source);
    EXPECT_LE(level.targets.size(), 19u);
    const size_t pushes = Solved(name).pushes.size();
    EXPECT_GT(pushes, previous);
    previous = pushes;
    for (int x = 1; x <= kFieldSize; ++x) {
      for (int y = 1; y <= kFieldSize; ++y) anySpare = anySpare || level.field.At(x, y) == kSpareBlock;
    }
  }
  EXPECT_EQ(Solved("level1").pushes.size(), 1u);
  EXPECT_GE(previous, 80u);  // level5
  EXPECT_TRUE(anySpare);
}

// The search backwards from the solved level, alone, proves the same
// fewest pushes for every shipped level that suits it (a level with
// SpareBlocks does not: they may end anywhere), and its solution plays.
TEST(ShippedLevels, KeepTheirFewestPushesSearchedBackwards) {
  int searched = 0;
  for (const char* name : kPlayed) {
    SCOPED_TRACE(name);
    const LevelData level = ReadLevel(Shipped(name));
    const SearchLevel search(level);
    if (!PullSearch::Suits(search)) continue;
    PullSearch backward(search, {0, size_t{1} << 30, {}, 0});
    ASSERT_TRUE(backward.Run(SIZE_MAX));
    const SolveResult pulled = backward.Result();
    ASSERT_EQ(pulled.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(pulled.pushes.size(), Solved(name).pushes.size());
    std::vector<Direction> keys;
    for (const Arrow& arrow : ArrowsForPushes(level, pulled.pushes)) keys.push_back(arrow.direction);
    EXPECT_TRUE(PlaysToSolved(level, keys));
    ++searched;
  }
  EXPECT_GE(searched, 3);
}

class ShippedSolution : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSolution, PlaysThroughTheReplayToTheSolvedReport) {
  const std::string name = GetParam();
  const LevelSource source = Shipped(name);
  const LevelData level = ReadLevel(source);
  const SolveResult& result = Solved(name);
  ASSERT_EQ(result.outcome, SolveOutcome::kSolved);
  const std::vector<Arrow> arrows = ArrowsForPushes(level, result.pushes);

  test::TempDir dir;
  for (const fs::directory_entry& entry : fs::directory_iterator(kLevels)) {
    if (entry.path().extension() == ".brd") fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  const fs::path script = dir.path() / "solution.txt";
  test::WriteBytes(script, SolutionScript(name, arrows, result.pushes.size()));
  const fs::path out = dir.path() / "dumps";
  const std::string command = std::string("'") + PUSHWRIGHT_REPLAY_PROGRAM + "' '" + script.string() +
                              "' --dir '" + dir.path().string() + "' --out '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Framebuffer screen = ReadIndexDump((out / "final.idx").string());
  EXPECT_EQ(test::CellText(screen, 22, 55, 16), "Congradulations!");
  EXPECT_EQ(test::CellText(screen, 24, 55, 15 + std::to_string(result.pushes.size()).size() + 1),
            "pushed blocks:  " + std::to_string(result.pushes.size()));
}

// A player who knows the solutions goes from start-up through all five
// levels: each solved report waits for a key, then the next level loads.
TEST(ShippedLevels, PlayInSequenceFromStartUp) {
  std::string script;
  size_t pushes = 0;
  for (const char* name : kPlayed) {
    const LevelData level = ReadLevel(Shipped(name));
    for (const Arrow& arrow : ArrowsForPushes(level, Solved(name).pushes)) {
      script += std::string(ArrowKeyword(arrow.direction)) + "\n";
    }
    script += "space\n";
    if (name != kPlayed[std::size(kPlayed) - 1]) script += "key x\n";
    pushes += Solved(name).pushes.size();
  }
  test::TempDir dir;
  for (const fs::directory_entry& entry : fs::directory_iterator(kLevels)) {
    if (entry.path().extension() == ".brd") fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  test::ScriptedGame game(script, dir.path());
  EXPECT_EQ(game.Run(), std::nullopt);
  EXPECT_EQ(test::CellText(game.screen(), 22, 55, 16), "Congradulations!");
  EXPECT_EQ(test::RowText(game.screen(), 24).substr(54),
            "pushed blocks:  " + std::to_string(pushes) + "  times");
  EXPECT_EQ(test::RowText(game.screen(), 20).substr(53), "Level name:  level5");
}

// Every first push the start allows: the block's square, the arrow, and
// the position after it.
struct FirstPush {
  Position block;
  Direction direction;
  LevelData after;
};

std::vector<FirstPush> FirstPushes(const LevelData& level) {
  std::vector<FirstPush> pushes;
  const Position start{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  for (int x = 2; x < kFieldSize; ++x) {
    for (int y = 2; y < kFieldSize; ++y) {
      for (const Direction d : kDirections) {
        const std::optional<std::vector<Direction>> walk =
            WalkPath(level.field, start, {x - Dx(d), y - Dy(d)});
        if (!walk) continue;
        LevelData after = level;
        Position cursor = start;
        for (const Direction step : *walk) StepCursor(after.field, cursor, step);
        if (!StepCursor(after.field, cursor, d)) continue;
        after.startX = static_cast<float>(cursor.x);
        after.startY = static_cast<float>(cursor.y);
        pushes.push_back({{x, y}, d, after});
      }
    }
  }
  return pushes;
}

// level2: three blocks queue at one gap; of the four first pushes, the top
// block up and the bottom one left lose the level.
TEST(ShippedLevels, Level2IsLostByTheWrongFirstPush) {
  std::vector<std::string> lost, kept;
  for (const FirstPush& push : FirstPushes(ReadLevel(Shipped("level2")))) {
    const std::string name = std::string(ArrowKeyword(push.direction)) + " " + std::to_string(push.block.x) +
                             "," + std::to_string(push.block.y);
    const SolveOutcome outcome = SolveLevel(push.after).outcome;
    ASSERT_TRUE(outcome == SolveOutcome::kSolved || outcome == SolveOutcome::kUnsolvable) << name;
    (outcome == SolveOutcome::kSolved ? kept : lost).push_back(name);
  }
  EXPECT_EQ(lost, (std::vector<std::string>{"up 7,9", "left 7,12"}));
  EXPECT_EQ(kept, (std::vector<std::string>{"down 7,9", "right 7,12"}));
}

// level3: the red SpareBlock in the door must be pushed out of the way.
TEST(ShippedLevels, Level3NeedsItsRedBlockMovedOutOfTheDoor) {
  const LevelData level = ReadLevel(Shipped("level3"));
  Board board = level.field;
  int sparePushes = 0;
  for (const BlockPush& push : Solved("level3").pushes) {
    sparePushes += board.At(push.block.x, push.block.y) == kSpareBlock;
    const Position to{push.block.x + Dx(push.direction), push.block.y + Dy(push.direction)};
    board.At(to.x, to.y) = board.At(push.block.x, push.block.y);
    board.At(push.block.x, push.block.y) = kEmpty;
  }
  EXPECT_GT(sparePushes, 0);
  // As a Wall it shuts the store.
  LevelData walled = level;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      if (walled.field.At(x, y) == kSpareBlock) walled.field.At(x, y) = kWall;
    }
  }
  EXPECT_EQ(SolveLevel(walled).outcome, SolveOutcome::kUnsolvable);
}

// level4: the bottom row is the field's edge. The same level one row up,
// where that row is an ordinary one above a row of walls, lets blocks slide
// along it, and the two blocks standing there then count: fewer pushes.
TEST(ShippedLevels, Level4TurnsOnTheRuleOfTheFieldEdge) {
  const LevelData level = ReadLevel(Shipped("level4"));
  LevelData up;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y < kFieldSize; ++y) up.field.At(x, y) = level.field.At(x, y + 1);
    up.field.At(x, kFieldSize) = kWall;
  }
  for (const TargetList::Entry& t : level.targets) up.targets.push_back({t.x, t.y - 1});
  up.startX = level.startX;
  up.startY = level.startY - 1;
  const SolveResult moved = SolveLevel(up);
  ASSERT_EQ(moved.outcome, SolveOutcome::kSolved);
  EXPECT_EQ(Solved("level4").pushes.size(), 66u);
  EXPECT_EQ(moved.pushes.size(), 40u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedSolution, testing::ValuesIn(kPlayed),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
}  // namespace pw
