// Animations as a player gets them from pushwright-replay --animate and
// pushwright-level solve --animate, decoded the way a viewer shows them:
// their frames against the replay's own dumps, their pacing, their size.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "platform/headless/dump.h"
#include "support/gif_frames.h"
#include "support/level_picture.h"
#include "support/png_image.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

int RunCommand(const std::string& command, const fs::path& log) {
  const int raw = std::system((command + " >" + log.string() + " 2>&1").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool Same(const Framebuffer& a, const Framebuffer& b) {
  return std::memcmp(a.data(), b.data(), kScreenWidth * kScreenHeight) == 0;
}

int TotalCs(const std::vector<ShownFrame>& frames) {
  return std::accumulate(frames.begin(), frames.end(), 0,
                         [](int sum, const ShownFrame& frame) { return sum + frame.delayCs; });
}

class Animation : public testing::Test {
 protected:
  void SetUp() override {
    // Open floor around the start, so that every arrow moves the cursor.
    WriteLevel(work_.path(), "level1", {{"", "", "", "#    @   $ ."}});
    WriteLevel(work_.path(), "empty", {});
  }

  // Replays `script` with --animate; the decoded frames.
  std::vector<ShownFrame> Replayed(const std::string& script, const std::string& options = "") {
    WriteBytes(work_.path() / "script.txt", script);
    const fs::path gif = work_.path() / "session.gif";
    const int status = RunCommand(
        std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + (work_.path() / "script.txt").string() + " --dir " +
            work_.path().string() + " --out " + Out().string() + " --animate " + gif.string() + " " + options,
        work_.path() / "log");
    EXPECT_EQ(status, 0) << ReadBytes(work_.path() / "log");
    return DecodeAnimation(ReadBytes(gif));
  }
  Framebuffer Dump(const std::string& stem) { return ReadIndexDump((Out() / (stem + ".idx")).string()); }
  fs::path Out() const { return work_.path() / "out"; }

  TempDir work_;
};

TEST_F(Animation, HasAFrameForEachChangeAndStartsAndEndsOnTheReplaysDumps) {
  const std::vector<ShownFrame> frames = Replayed("snap\nright\ndown\nleft\nup\nleft\nleft\ntick 1\nspace\n");
  // The loaded level, six steps, the report of the completion check.
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_TRUE(Same(frames.front().screen, Dump("snap-001")));
  EXPECT_TRUE(Same(frames.back().screen, Dump("final")));
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_FALSE(Same(frames[i].screen, frames[i - 1].screen)) << "frame " << i << " changes nothing";
  }
}

TEST_F(Animation, IsPacedLikePlayWithLongPausesShortened) {
  // A key a frame; one second of waiting; a minute of it, shown as two.
  const std::vector<ShownFrame> frames = Replayed("right\ntick\ndown\ntick 60\nleft\n");
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].delayCs, 15);
  EXPECT_EQ(frames[1].delayCs, 15 + 100);
  EXPECT_EQ(frames[2].delayCs, 15 + 200);
  EXPECT_EQ(frames[3].delayCs, 300);  // the end, held before the loop

  const std::vector<ShownFrame> faster = Replayed("right\ntick\ndown\ntick 60\nleft\n", "--speed 2.5");
  ASSERT_EQ(faster.size(), 4u);
  EXPECT_EQ(faster[0].delayCs, 6);
  EXPECT_EQ(faster[1].delayCs, 6 + 40);
  EXPECT_EQ(faster[3].delayCs, 300);
}

// Whatever idles after the last change (a pause, keys that change nothing,
// both many times over), the last picture is held the same 3 s.
TEST_F(Animation, HoldsTheLastPictureThreeSecondsWhateverIdlesAfterIt) {
  for (const char* script :
       {"right\n", "right\ntick 60\n", "right\nkey z\ntick\nkey z\ntick\nkey z\ntick 5\n",
        "right\ntick\nkey z\nkey z\nkey z\nkey z\nkey z\nkey z\nkey z\nkey z\ntick 9\n"}) {
    const std::vector<ShownFrame> frames = Replayed(script);
    ASSERT_EQ(frames.size(), 2u) << script;
    EXPECT_EQ(frames[0].delayCs, 15) << script;
    EXPECT_EQ(frames[1].delayCs, 300) << script;
  }
}

TEST_F(Animation, ShowsTheRevealOfABoardAndTypingAtAPrompt) {
  const std::vector<ShownFrame> plain = Replayed("right\n");
  const std::vector<ShownFrame> restarted = Replayed("right\nkey r\n");
  // The restart's reveal: frames through half a second, after the key.
  ASSERT_GT(restarted.size(), plain.size() + 2);
  EXPECT_EQ(TotalCs(restarted), TotalCs(plain) + 15 + 50);
  EXPECT_TRUE(Same(restarted.back().screen, Dump("final")));

  const std::vector<ShownFrame> typed = Replayed("key l\ntype lev\n");
  // The listing and its prompt, then each typed letter echoed.
  EXPECT_EQ(typed.size(), 1 + 1 + 3u);
  EXPECT_GT(TotalCs(typed), 4 * 15);
}

TEST_F(Animation, OfADashGoesToStandardOutput) {
  Replayed("right\nright\nsnap\n");
  const std::string command = "cd " + work_.path().string() + " && " + PUSHWRIGHT_REPLAY_PROGRAM +
                              " script.txt --out out --animate - >stdout.gif 2>log";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadBytes(work_.path() / "log");
  EXPECT_TRUE(ReadBytes(work_.path() / "stdout.gif") == ReadBytes(work_.path() / "session.gif"));
  EXPECT_FALSE(fs::exists(work_.path() / "-"));
}

TEST_F(Animation, OfASolutionStartsOnTheLoadedLevelAndEndsOnItsReport) {
  const fs::path level = work_.path() / "level1.brd";
  const fs::path gif = work_.path() / "solution.gif";
  const fs::path script = work_.path() / "solution.txt";
  const std::string tool = PUSHWRIGHT_LEVEL_PROGRAM;
  ASSERT_EQ(RunCommand(tool + " solve " + level.string() + " --script " + script.string() + " --animate " +
                           gif.string(),
                       work_.path() / "solve.log"),
            0)
      << ReadBytes(work_.path() / "solve.log");
  ASSERT_EQ(RunCommand(tool + " render " + level.string() + " " + (work_.path() / "loaded.png").string(),
                       work_.path() / "log"),
            0);
  ASSERT_EQ(RunCommand(std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + script.string() + " --dir " +
                           work_.path().string() + " --out " + Out().string(),
                       work_.path() / "log"),
            0);
  const std::vector<ShownFrame> frames = DecodeAnimation(ReadBytes(gif));
  // The loaded level, a frame for each move of the solution, the report.
  const std::string log = ReadBytes(work_.path() / "solve.log");
  // "FILE: N pushes (the fewest), M moves (...)".
  const size_t moves = std::stoul(log.substr(log.find("), ") + 3));
  ASSERT_EQ(frames.size(), 1 + moves + 1) << log;
  EXPECT_TRUE(Same(frames.front().screen, ReadIndexedPng((work_.path() / "loaded.png").string())));
  EXPECT_TRUE(Same(frames.back().screen, Dump("final")));
}

TEST(ShippedSolution, AnimatesSmallEnoughForABugReport) {
  TempDir work;
  const fs::path gif = work.path() / "level5.gif";
  ASSERT_EQ(RunCommand(std::string(PUSHWRIGHT_LEVEL_PROGRAM) + " solve " + PUSHWRIGHT_LEVELS_DIR +
                           "/level5.brd --animate " + gif.string(),
                       work.path() / "log"),
            0)
      << ReadBytes(work.path() / "log");
  EXPECT_LT(fs::file_size(gif), 1000000u);
  EXPECT_GT(DecodeAnimation(ReadBytes(gif)).size(), 2u);
}

TEST(AnimationFile, IsLeftAsItWasWhenItCannotBeWritten) {
  TempDir work;
  WriteLevel(work.path(), "level1", {{"", "#@$."}});
  WriteBytes(work.path() / "script.txt", "right\n");
  fs::create_directories(work.path() / "locked");
  WriteBytes(work.path() / "locked" / "old.gif", "old");
  fs::permissions(work.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string command = std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " +
                              (work.path() / "script.txt").string() + " --dir " + work.path().string() +
                              " --out " + (work.path() / "out").string() + " --animate " +
                              (work.path() / "locked" / "old.gif").string();
  const int status = RunCommand(command, work.path() / "log");
  if (::geteuid() != 0) {
    EXPECT_EQ(status, 2);
    EXPECT_NE(ReadBytes(work.path() / "log").find("old.gif"), std::string::npos)
        << ReadBytes(work.path() / "log");
    EXPECT_EQ(ReadBytes(work.path() / "locked" / "old.gif"), "old");
  }
  // Into a missing directory: refused with its reason, as root too.
  const int missing =
      RunCommand(std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + (work.path() / "script.txt").string() +
                     " --dir " + work.path().string() + " --out " + (work.path() / "out").string() +
                     " --animate " + (work.path() / "none" / "a.gif").string(),
                 work.path() / "log");
  EXPECT_EQ(missing, 2);
  EXPECT_NE(ReadBytes(work.path() / "log").find("none/a.gif"), std::string::npos)
      << ReadBytes(work.path() / "log");
  fs::permissions(work.path() / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace pw::test
