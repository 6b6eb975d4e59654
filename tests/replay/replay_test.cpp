// The replay runner end to end: scripts played by the pushwright-replay
// program, their dumps compared with golden pictures that were looked at
// once. Set PUSHWRIGHT_UPDATE_GOLDEN=1 to rewrite the goldens; on a
// mismatch the actual picture is kept in the build tree for review.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/headless/dump.h"
#include "support/golden_picture.h"
#include "support/png_image.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = PUSHWRIGHT_REPLAY_SOURCE;
const fs::path kActual = PUSHWRIGHT_REPLAY_ACTUAL;

// Runs the replay program; returns its exit status.
int Replay(const std::string& arguments, const fs::path& log) {
  const std::string command =
      std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + arguments + " >" + log.string() + " 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void WriteFixtureLevels(const fs::path& dir) {
  WriteLevel(dir, "level1", {{"", "#@$.", "", "#   x"}});
  WriteLevel(dir, "level2", {{"", "", "#  @", "#  $$.", "#    .", "", "#######    ####"}});
  WriteLevel(dir, "empty", {});
}

struct Scenario {
  const char* name;
  bool fixedDirectory;  // the listing prints the directory, so it must not vary
};

class GoldenReplay : public testing::TestWithParam<Scenario> {};

TEST_P(GoldenReplay, DumpsMatchTheGoldenPictures) {
  const Scenario& scenario = GetParam();
  TempDir work;
  const fs::path levels =
      scenario.fixedDirectory ? fs::path("/tmp/pushwright-golden-levels") : work.path() / "levels";
  fs::remove_all(levels);
  fs::create_directories(levels);
  WriteFixtureLevels(levels);
  const fs::path out = work.path() / "out";
  const fs::path script = kSource / "scripts" / (std::string(scenario.name) + ".txt");
  ASSERT_EQ(Replay(script.string() + " --dir " + levels.string() + " --out " + out.string() +
                       " --free-bytes 1234567",
                   work.path() / "log"),
            0)
      << ReadBytes(work.path() / "log");
  if (scenario.fixedDirectory) fs::remove_all(levels);

  const fs::path golden = kSource / "golden" / scenario.name;
  const bool update = UpdatingGoldens();
  if (update) {
    fs::remove_all(golden);
    fs::create_directories(golden);
  }
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() != ".idx") continue;
    ++pictures;
    const std::string stem = entry.path().stem().string();
    EXPECT_TRUE(MatchesGolden(ReadIndexDump(entry.path().string()), golden / (stem + ".png"),
                              kActual / scenario.name / (stem + ".png")))
        << scenario.name << "/" << stem;
  }
  if (!update) {
    EXPECT_EQ(pictures, std::distance(fs::directory_iterator(golden), {}))
        << "every golden picture is produced";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenReplay,
                         testing::Values(Scenario{"build-and-push", false}, Scenario{"solve-and-next", false},
                                         Scenario{"load-and-save", true}),
                         [](const auto& scenario) {
                           std::string name = scenario.param.name;
                           std::erase(name, '-');
                           return name;
                         });

class ReplayProgram : public testing::Test {
 protected:
  void SetUp() override { WriteFixtureLevels(work_.path()); }
  int Run(const std::string& script, const std::string& options = "") {
    WriteBytes(work_.path() / "script.txt", script);
    return Replay((work_.path() / "script.txt").string() + " --dir " + work_.path().string() + " --out " +
                      (work_.path() / "out").string() + " " + options,
                  work_.path() / "log");
  }
  std::string Log() { return ReadBytes(work_.path() / "log"); }
  TempDir work_;
};

TEST_F(ReplayProgram, WritesNumberedSnapsAndAFinalDumpOfOneScreenEach) {
  ASSERT_EQ(Run("snap\nright\nsnap\n"), 0) << Log();
  for (const char* stem : {"snap-001", "snap-002", "final"}) {
    EXPECT_EQ(fs::file_size(work_.path() / "out" / (std::string(stem) + ".idx")), 307200u) << stem;
    const Framebuffer png = ReadIndexedPng((work_.path() / "out" / (std::string(stem) + ".png")).string());
    const Framebuffer idx = ReadIndexDump((work_.path() / "out" / (std::string(stem) + ".idx")).string());
    EXPECT_TRUE(std::equal(png.data(), png.data() + 307200, idx.data())) << stem;
  }
  EXPECT_FALSE(fs::exists(work_.path() / "out" / "snap-003.idx"));
}

TEST_F(ReplayProgram, EndsOnTheEndCommandAndIgnoresTheRest) {
  ASSERT_EQ(Run("key e\nsnap\n"), 0) << Log();
  EXPECT_TRUE(fs::exists(work_.path() / "out" / "final.idx"));
  EXPECT_FALSE(fs::exists(work_.path() / "out" / "snap-001.idx"));
}

TEST_F(ReplayProgram, RefusesABadScriptBeforeAnythingRuns) {
  EXPECT_EQ(Run("right\n\njump 3\n"), 2);
  EXPECT_NE(Log().find("line 3"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(work_.path() / "out" / "final.idx"));
  EXPECT_EQ(Replay("/nonexistent/script", work_.path() / "log"), 2);
  EXPECT_EQ(Replay("", work_.path() / "log"), 2);
  EXPECT_EQ(Replay("a b", work_.path() / "log"), 2);
  EXPECT_EQ(Run("", "--clock 25:00:00"), 2);
  EXPECT_EQ(Replay("--help", work_.path() / "log"), 0);
  EXPECT_NE(Log().find("usage"), std::string::npos);
}

TEST_F(ReplayProgram, EndsWithStatusOneWhenNoLevelCanBeUsed) {
  fs::remove(work_.path() / "level1.brd");
  fs::remove(work_.path() / "empty.brd");
  EXPECT_EQ(Run("key x\nkey y\n"), 1);
  EXPECT_NE(Log().find("empty.brd"), std::string::npos) << Log();
  EXPECT_TRUE(fs::exists(work_.path() / "out" / "final.idx"));
}

TEST_F(ReplayProgram, PlaysASolutionAsTheScriptOfItsKeys) {
  const auto finalDump = [&] { return ReadBytes(work_.path() / "out" / "final.idx"); };
  const std::string options = " --dir " + work_.path().string() + " --out " + (work_.path() / "out").string();
  WriteBytes(work_.path() / "moves.txt", "rr\n2d L\n");
  const struct {
    const char* solution;  // the --solution and --level options
    const char* script;    // the script of the same keys
  } cases[] = {
      {"rrddL", "right\nright\ndown\ndown\nleft\nspace\n"},
      {"'2r 2dL'", "right\nright\ndown\ndown\nleft\nspace\n"},
      {"MOVES", "right\nright\ndown\ndown\nleft\nspace\n"},
      {"uL --level level2", "key l\nline level2\nup\nleft\nspace\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.script), 0) << Log();
    const std::string expected = finalDump();
    fs::remove(work_.path() / "out" / "final.idx");
    std::string solution = c.solution;
    if (solution.starts_with("MOVES")) solution = (work_.path() / "moves.txt").string();
    ASSERT_EQ(Replay("--solution " + solution + options, work_.path() / "log"), 0) << c.solution << Log();
    EXPECT_TRUE(finalDump() == expected) << c.solution;
  }
  // Refused before anything runs.
  for (const char* bad : {"--solution rrx", "--solution 'r 2'", "--solution r --level 'a,b'",
                          "--solution r script.txt", "--level level2 script.txt"}) {
    fs::remove(work_.path() / "out" / "final.idx");
    EXPECT_EQ(Replay(std::string(bad) + options, work_.path() / "log"), 2) << bad;
    EXPECT_FALSE(fs::exists(work_.path() / "out" / "final.idx")) << bad;
    EXPECT_EQ(Log().rfind("pushwright-replay: ", 0), 0u) << bad << Log();
  }
}

}  // namespace
}  // namespace pw::test
