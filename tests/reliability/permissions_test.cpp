// Files and directories the player may not read or write, tried by
// pushwright-replay as an unprivileged user (root passes every permission
// check, so as root the program is started as "nobody"; as anyone else it
// runs as the user who made the files, so every case shuts out the owner as
// well).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "board/level_file.h"
#include "fault_game.h"
#include "platform/headless/dump.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

struct ReplayResult {
  int status = -1;
  std::string errors;  // what the program wrote to stderr
  std::vector<Framebuffer> snaps;
  Framebuffer final;
};

// Runs pushwright-replay on `script` in `levels`, as "nobody" when this
// process is root. Returns nullopt when that cannot be arranged.
std::optional<ReplayResult> ReplayUnprivileged(const TempDir& work, const fs::path& levels,
                                               const std::string& script) {
  std::string prefix;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return std::nullopt;
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const fs::path out = work.path() / "out";
  fs::create_directory(out);
  fs::permissions(out, fs::perms::all);
  fs::permissions(work.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  WriteBytes(work.path() / "script.txt", script);
  const std::string command = prefix + PUSHWRIGHT_REPLAY + " " + (work.path() / "script.txt").string() +
                              " --dir " + levels.string() + " --out " + out.string() +
                              " --free-bytes 1000 2>" + (work.path() / "stderr.txt").string();
  const int raw = std::system(command.c_str());
  ReplayResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.errors = ReadBytes(work.path() / "stderr.txt");
  for (int i = 1; fs::exists(out / ("snap-00" + std::to_string(i) + ".idx")); ++i) {
    result.snaps.push_back(ReadIndexDump((out / ("snap-00" + std::to_string(i) + ".idx")).string()));
  }
  if (fs::exists(out / "final.idx")) result.final = ReadIndexDump((out / "final.idx").string());
  return result;
}

// A level directory inside `work` that the unprivileged user can enter.
fs::path LevelDirectory(const TempDir& work) {
  const fs::path levels = work.path() / "levels";
  fs::create_directory(levels);
  WriteLevel(levels, "level1", {{"", " @ $ ."}});
  WriteLevel(levels, "empty", {{"", "", "   x"}});
  WriteLevel(levels, "secret", {{"", "  $$"}});
  fs::permissions(levels, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(levels)) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
  }
  return levels;
}

#define REPLAY_OR_SKIP(result, work, levels, script)                                   \
  const std::optional<ReplayResult> result = ReplayUnprivileged(work, levels, script); \
  if (!result) GTEST_SKIP() << "no way to run as an unprivileged user here";

TEST(Permissions, UnreadableFirstLevelFallsBackToEmpty) {
  TempDir work;
  const fs::path levels = LevelDirectory(work);
  fs::permissions(levels / "level1.brd", fs::perms::none);
  REPLAY_OR_SKIP(run, work, levels, "snap\nmodifier\nsnap\n");
  EXPECT_EQ(run->status, 0);
  ASSERT_EQ(run->snaps.size(), 2u);
  EXPECT_EQ(CellText(run->snaps[0], 1, 1, 19), "unknown error:  70 ");
  EXPECT_EQ(CellText(run->snaps[1], 20, 54, 19), "Level name:  level1");
  EXPECT_EQ(run->snaps[1].Get(4 * 20 + 10, 3 * 20 + 10), 4) << "the red block of empty.brd at (4, 3)";
}

TEST(Permissions, UnreadableLevelByNameFallsBackToEmpty) {
  TempDir work;
  const fs::path levels = LevelDirectory(work);
  fs::permissions(levels / "secret.brd", fs::perms::none);
  REPLAY_OR_SKIP(run, work, levels, "key l\nline secret\nsnap\nmodifier\nsnap\n");
  ASSERT_EQ(run->snaps.size(), 2u);
  EXPECT_GT(RowShowing(run->snaps[0], "unknown error:  70 "), 21);
  EXPECT_EQ(run->snaps[1].Get(4 * 20 + 10, 3 * 20 + 10), 4) << "empty.brd was loaded";
}

TEST(Permissions, SaveIntoAnUnwritableDirectoryIsGivenUp) {
  TempDir work;
  const fs::path levels = LevelDirectory(work);
  // Writable by nobody, so that the save fails for its owner too (a run
  // as an ordinary user owns the directory).
  fs::permissions(levels, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::set<std::string> before = NamesIn(levels);
  REPLAY_OR_SKIP(run, work, levels, "key s\nline fresh\nsnap\nmodifier\nsnap\n");
  ASSERT_EQ(run->snaps.size(), 2u);
  EXPECT_EQ(CellText(run->snaps[0], 22, 1, 19), "unknown error:  70 ");
  EXPECT_EQ(NamesIn(levels), before);
}

TEST(Permissions, SaveOverAReadOnlyFileLeavesItAsItWas) {
  TempDir work;
  const fs::path levels = LevelDirectory(work);
  fs::permissions(levels / "secret.brd",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string earlier = ReadBytes(levels / "secret.brd");
  const std::set<std::string> before = NamesIn(levels);
  REPLAY_OR_SKIP(run, work, levels, "key s\nline secret\nsnap\nmodifier\n");
  ASSERT_EQ(run->snaps.size(), 1u);
  EXPECT_EQ(CellText(run->snaps[0], 22, 1, 19), "unknown error:  70 ");
  EXPECT_TRUE(ReadBytes(levels / "secret.brd") == earlier);
  EXPECT_EQ(NamesIn(levels), before) << "no temporary file left";
}

TEST(Permissions, UnreadableFallbackAtStartUpEndsWithStatusOne) {
  TempDir work;
  const fs::path levels = LevelDirectory(work);
  fs::remove(levels / "level1.brd");
  fs::permissions(levels / "empty.brd", fs::perms::none);
  REPLAY_OR_SKIP(run, work, levels, "snap\nmodifier\nsnap\nmodifier\nkey e\n");
  EXPECT_EQ(run->status, 1);
  ASSERT_EQ(run->snaps.size(), 2u);
  EXPECT_EQ(CellText(run->snaps[0], 1, 1, 30), "File not found,opening default");
  EXPECT_EQ(CellText(run->snaps[1], 2, 1, 19), "unknown error:  70 ");
  EXPECT_NE(run->errors.find((levels / "empty.brd").string()), std::string::npos) << run->errors;
  EXPECT_EQ(std::count(run->errors.begin(), run->errors.end(), '\n'), 1) << "one line: " << run->errors;
}

// A level directory the player may not list, or may list but not enter:
// the runner says so in one line before anything runs.
TEST(Permissions, UnreadableLevelDirectoryEndsWithStatusTwo) {
  for (const fs::perms perms :
       {fs::perms::none, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    TempDir work;
    const fs::path levels = LevelDirectory(work);
    fs::permissions(levels, perms);
    REPLAY_OR_SKIP(run, work, levels, "snap\n");
    EXPECT_EQ(run->status, 2);
    EXPECT_EQ(run->errors, "pushwright-replay: cannot read the level directory " + levels.string() +
                               ": Permission denied\n");
    EXPECT_TRUE(run->snaps.empty());
  }
}

}  // namespace
}  // namespace pw::test
