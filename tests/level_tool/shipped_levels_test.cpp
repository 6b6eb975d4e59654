// The shipped levels: each is exactly what the tool imports from its source,
// passes the checks, is solved, and its solution played by pushwright-replay
// ends on the solved report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "board/level_file.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/commands/commands.h"
#include "level_tool/solver/solution.h"
#include "platform/headless/dump.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = PUSHWRIGHT_LEVELS_DIR;
const char* const kPlayed[] = {"level1", "level2", "level3", "level4", "level5"};

LevelSource Shipped(const std::string& name) {
  LevelSource source;
  std::string error;
  EXPECT_TRUE(ReadLevelSource((kLevels / (name + ".brd")).string(), source, error)) << error;
  return source;
}

// Each shipped level solved once for all tests (the searches take a while
// in a sanitizer build).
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
    ASSERT_EQ(RunLevelTool({"import", source, "--spare", "x", out}, stdOut, stdErr), kToolFine)
        << stdErr.str();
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
    const CheckReport report = CheckLevel(source, false);
    EXPECT_TRUE(report.findings.empty()) << report.findings.front();
    ASSERT_EQ(Solved(name).outcome, SolveOutcome::kSolved);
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
  EXPECT_GE(previous, 60u);  // level5
  EXPECT_TRUE(anySpare);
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

INSTANTIATE_TEST_SUITE_P(Levels, ShippedSolution, testing::ValuesIn(kPlayed),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
}  // namespace pw
