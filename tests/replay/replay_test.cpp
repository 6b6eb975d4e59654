// The replay runner end to end: scripts played by the pushwright-replay
// program, their dumps compared with golden pictures that were looked at
// once. Set PUSHWRIGHT_UPDATE_GOLDEN=1 to rewrite the goldens; on a
// mismatch the actual picture is kept in the build tree for review.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/headless/dump.h"
#include "support/golden_picture.h"
#include "support/png_image.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

// Both paths come from the build. kSource holds the scripts and golden folders, and kActual is
// where the picture of a failed comparison goes, in a subfolder per scenario.
const fs::path kSource = PUSHWRIGHT_REPLAY_SOURCE;
const fs::path kActual = PUSHWRIGHT_REPLAY_ACTUAL;

// Runs the replay program; returns its exit status.
std::set<std::string> NamesInDirectory(const fs::path& dir) {
  std::set<std::string> names;
  // The order of a directory iterator is unspecified; the set sorts the names, so a whole listing
  // can be compared with == in one step.
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The shell splits the arguments, so a caller quotes a value that has spaces itself, as in '2r
// 2dL'. Both output streams go to `log`, which each run truncates. A shell that did not exit
// normally gives -1, which matches none of the statuses the tests expect.
int Replay(const std::string& arguments, const fs::path& log) {
  const std::string command =
      std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + arguments + " >" + log.string() + " 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// level1 and level2 each hold one board and "empty" holds none. Solutions and golden pictures
// depend on these exact rows, so changing one means checking both.
void WriteFixtureLevels(const fs::path& dir) {
  WriteLevel(dir, "level1", {{"", "#@$.", "", "#   x"}});
  WriteLevel(dir, "level2", {{"", "", "#  @", "#  $$.", "#    .", "", "#######    ####"}});
  WriteLevel(dir, "empty", {});
}

// The name serves four times: as the script's file name, the golden folder, the folder for
// mismatches and, without its dashes, the test's name.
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
  // A run that failed its ASSERT returned before the removal further down, so the fixed directory
  // may still hold files that would show up in the listing.
  fs::remove_all(levels);
  fs::create_directories(levels);
  WriteFixtureLevels(levels);
  const fs::path out = work.path() / "out";
  const fs::path script = kSource / "scripts" / (std::string(scenario.name) + ".txt");
  // The free byte count is given as a constant, so that no picture can depend on the disk of the
  // machine. A failed run stops the test here with the program's own output, as there would be no
  // dumps to compare.
  ASSERT_EQ(Replay(script.string() + " --dir " + levels.string() + " --out " + out.string() +
                       " --free-bytes 1234567",
                   work.path() / "log"),
            0)
      << ReadBytes(work.path() / "log");
  // The fixed directory lies outside `work` and has to be removed by hand, which is possible only
  // once the program has ended.
  if (scenario.fixedDirectory) fs::remove_all(levels);

  const fs::path golden = kSource / "golden" / scenario.name;
  const bool update = UpdatingGoldens();
  // The folder is emptied first, so that pictures the script no longer produces don't stay behind
  // as goldens.
  if (update) {
    fs::remove_all(golden);
    fs::create_directories(golden);
  }
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    // A dump is written as both .idx and .png. Taking only the .idx counts each picture once;
    // snap-001.idx is compared with the golden snap-001.png.
    if (entry.path().extension() != ".idx") continue;
    ++pictures;
    const std::string stem = entry.path().stem().string();
    EXPECT_TRUE(MatchesGolden(ReadIndexDump(entry.path().string()), golden / (stem + ".png"),
                              kActual / scenario.name / (stem + ".png")))
        << scenario.name << "/" << stem;
  }
  // The loop goes from dumps to goldens and can't notice a golden without a dump. The counts do:
  // four files in the golden folder and three dumps fail here. Anything else put in that folder is
  // counted too.
  if (!update) {
    EXPECT_EQ(pictures, std::distance(fs::directory_iterator(golden), {}))
        << "every golden picture is produced";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenReplay,
                         testing::Values(Scenario{"build-and-push", false}, Scenario{"solve-and-next", false},
                                         Scenario{"load-and-save", true}),
                         [](const auto& scenario) {
                           // GoogleTest doesn't allow dashes in test names, so "build-and-push"
                           // becomes "buildandpush".
                           std::string name = scenario.param.name;
                           std::erase(name, '-');
                           return name;
                         });

// Each test gets its own directory, which is at once the level directory and the place of
// script.txt, the log and the out folder.
class ReplayProgram : public testing::Test {
 protected:
  void SetUp() override { WriteFixtureLevels(work_.path()); }
  // `options` goes last on the command line. The script file is overwritten by each call, but the
  // out folder is kept, so a test that runs twice must remove a dump before it can tell that the
  // second run made it.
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
    // The two formats are decoded separately and must hold the same 307200 values.
    EXPECT_TRUE(std::equal(png.data(), png.data() + 307200, idx.data())) << stem;
  }
  // Two snap commands were given, and the final dump takes no number of its own.
  EXPECT_FALSE(fs::exists(work_.path() / "out" / "snap-003.idx"));
}

TEST_F(ReplayProgram, EndsOnTheEndCommandAndIgnoresTheRest) {
  // The e key ends the run before the snap is reached, yet the final dump is still written.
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
  // The script is empty here, so the refusal can only come from the hour 25.
  EXPECT_EQ(Run("", "--clock 25:00:00"), 2);
  EXPECT_EQ(Replay("--help", work_.path() / "log"), 0);
  EXPECT_NE(Log().find("usage"), std::string::npos);
}

// Status 1 differs from the 2 of a refused command line: here the run did start, so it leaves a
// final dump.
TEST_F(ReplayProgram, EndsWithStatusOneWhenNoLevelCanBeUsed) {
  fs::remove(work_.path() / "level1.brd");
  fs::remove(work_.path() / "empty.brd");
  EXPECT_EQ(Run("key x\nkey y\n"), 1);
  EXPECT_NE(Log().find("empty.brd"), std::string::npos) << Log();
  EXPECT_TRUE(fs::exists(work_.path() / "out" / "final.idx"));
}

TEST_F(ReplayProgram, PlaysASolutionAsTheScriptOfItsKeys) {
  // Reads the file anew at each call, so the same lambda serves the script's run and the
  // solution's run.
  const auto finalDump = [&] { return ReadBytes(work_.path() / "out" / "final.idx"); };
  const std::string options = " --dir " + work_.path().string() + " --out " + (work_.path() / "out").string();
  WriteBytes(work_.path() / "moves.txt", "rr\n2d L\n");
  // A number repeats the move after it, so '2r 2dL' is rrddL. In these cases a capital letter is
  // the move followed by space: L gives left, space. MOVES stands for the path of moves.txt, which
  // is known only at run time.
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
    // Without this, a solution run that wrote nothing would be compared with the script's own dump
    // and pass.
    fs::remove(work_.path() / "out" / "final.idx");
    std::string solution = c.solution;
    if (solution.starts_with("MOVES")) solution = (work_.path() / "moves.txt").string();
    ASSERT_EQ(Replay("--solution " + solution + options, work_.path() / "log"), 0) << c.solution << Log();
    EXPECT_TRUE(finalDump() == expected) << c.solution;
  }
  // Refused before anything runs.
  for (const char* bad : {"--solution rrx", "--solution 'r 2'", "--solution r --level 'a,b'",
                          "--solution r script.txt", "--level level2 script.txt"}) {
    // The cases are an unknown move, a count with no move after it, a comma in the level name, a
    // solution together with a script, and --level without --solution.
    fs::remove(work_.path() / "out" / "final.idx");
    EXPECT_EQ(Replay(std::string(bad) + options, work_.path() / "log"), 2) << bad;
    EXPECT_FALSE(fs::exists(work_.path() / "out" / "final.idx")) << bad;
    // rfind with position 0 matches only at the start, so the log must open with the program's own
    // message.
    EXPECT_EQ(Log().rfind("pushwright-replay: ", 0), 0u) << bad << Log();
  }
}

// Whether any text row of `screen` holds `text`.
bool Shows(const Framebuffer& screen, const std::string& text) {
  // Rows are numbered from 1. Each is searched alone, so text that wraps onto the next row isn't
  // found.
  for (int row = 1; row <= 30; ++row) {
    if (RowText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A script is someone else's file: the names it types at the game's
// prompts reach no file outside --dir. Names that leave it are answered as
// a directory without such a path would answer, and a link that leads out
// of it is not followed; nothing outside is read, made or changed.
TEST_F(ReplayProgram, ReadsAndWritesNothingOutsideTheLevelDirectory) {
  const fs::path levels = work_.path() / "levels";
  const fs::path outside = work_.path() / "outside";
  fs::create_directories(levels / "sub");
  fs::create_directories(outside);
  WriteFixtureLevels(levels);
  WriteLevel(outside, "secret", {{"", "", "#  $$$$"}});
  const std::string secret = ReadBytes(outside / "secret.brd");
  // Two links lead to an existing file outside, one by absolute and one by relative path. The
  // third points outside at a file that doesn't exist, and alias stays inside, to show that links
  // as such are not refused.
  fs::create_symlink(outside / "secret.brd", levels / "link.brd");
  fs::create_symlink("../outside/secret.brd", levels / "relative.brd");
  fs::create_symlink(outside / "fresh.brd", levels / "dangling.brd");
  fs::create_symlink("level2.brd", levels / "alias.brd");
  // The blank that ends each message keeps a longer number with the same first digits from
  // matching.
  const struct {
    const char* keys;  // the command and the name typed
    std::string name;
    const char* shown;  // the message of the load or save, "" for none
  } cases[] = {
      {"key s", (outside / "pwned").string(), "unknown error:  76 "},
      {"key s", "../outside/pwned", "unknown error:  64 "},
      {"key s", "sub/pwned", "unknown error:  76 "},
      {"key s", "link", "unknown error:  75 "},
      {"key s", "relative", "unknown error:  75 "},
      {"key l", (outside / "secret").string(), "unknown error:  76 "},
      {"key l", "../outside/secret", "unknown error:  64 "},
      {"key l", "link", "unknown error:  75 "},
      {"key l", "relative", "unknown error:  75 "},
      {"key l", "alias", ""},
  };
  for (const auto& c : cases) {
    // The snap comes right after the typed name, so that it catches the message of that load or
    // save.
    WriteBytes(work_.path() / "script.txt", std::string(c.keys) + "\nline " + c.name + "\nsnap\nmodifier\n");
    const int status = Replay((work_.path() / "script.txt").string() + " --dir " + levels.string() +
                                  " --out " + (work_.path() / "out").string(),
                              work_.path() / "log");
    EXPECT_EQ(status, 0) << c.name << ": " << Log();
    const Framebuffer snap = ReadIndexDump((work_.path() / "out" / "snap-001.idx").string());
    if (*c.shown != '\0') {
      EXPECT_TRUE(Shows(snap, c.shown)) << c.keys << " " << c.name << " shows no \"" << c.shown << "\"";
    } else {
      EXPECT_FALSE(Shows(snap, "unknown error")) << c.keys << " " << c.name;
    }
    EXPECT_TRUE(ReadBytes(outside / "secret.brd") == secret) << c.keys << " " << c.name;
    // Comparing the whole set catches a file made outside as well as the secret one removed or
    // renamed.
    EXPECT_EQ(NamesInDirectory(outside), std::set<std::string>{"secret.brd"}) << c.keys << " " << c.name;
    EXPECT_TRUE(fs::is_empty(levels / "sub")) << c.keys << " " << c.name;
  }
  // A save through a link that points nowhere makes the file in its place,
  // inside, as saves always have; the link's far end is never made.
  WriteBytes(work_.path() / "script.txt", "key s\nline dangling\nsnap\n");
  EXPECT_EQ(Replay((work_.path() / "script.txt").string() + " --dir " + levels.string() + " --out " +
                       (work_.path() / "out").string(),
                   work_.path() / "log"),
            0)
      << Log();
  EXPECT_FALSE(Shows(ReadIndexDump((work_.path() / "out" / "snap-001.idx").string()), "unknown error"));
  // symlink_status doesn't follow links: had the link been left in place, it would be reported as
  // a link and fail.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(levels / "dangling.brd")));
  EXPECT_EQ(NamesInDirectory(outside), std::set<std::string>{"secret.brd"});
}

}  // namespace
}  // namespace pw::test
