// Saves and recordings onto a real, tiny file system that runs out of space
// or of inodes part way: a tmpfs mounted in a private mount namespace of the
// test process (skipped where the machine does not allow it).

#include <fcntl.h>
#include <gtest/gtest.h>

#include "board/level_file.h"
#include "fault_game.h"
#include "platform/recorder.h"
#include "tiny_disk.h"

namespace pw::test {
namespace {

// A level whose file is longer than one page: every inner square holds a
// value with a long number text.
Board LongBoard() {
  Board board;
  for (int x = 2; x < kFieldSize; ++x) {
    for (int y = 2; y < kFieldSize; ++y) board.At(x, y) = -1.234567e38f;
  }
  board.At(5, 5) = kTargetMark;
  return board;
}

struct DiskCase {
  const char* name;
  const char* options;  // tmpfs mount options
  bool fillSpace;       // fill the disk up to `leave` free bytes
  size_t leave;
};

class FullDisk : public testing::TestWithParam<DiskCase> {};

TEST_P(FullDisk, SaveIsGivenUpAndTheEarlierFileStays) {
  const DiskCase& disk = GetParam();
  TinyDisk tiny(disk.options);
  if (!tiny.mounted()) GTEST_SKIP() << "no private tmpfs here: " << tiny.why();
  WriteBytes(tiny.path() / "level1.brd", FormatLevelFile(4, 4, LongBoard()));
  WriteLevel(tiny.path(), "empty", {});
  WriteLevel(tiny.path(), "keep", {{"", "  $ ."}});
  if (disk.fillSpace) tiny.FillLeaving(disk.leave);
  const std::string earlier = ReadBytes(tiny.path() / "keep.brd");
  const std::set<std::string> namesBefore = NamesIn(tiny.path());
  const size_t freeBefore = tiny.FreeBytes();

  FaultGame run("key s\nline keep\nsnap\nmodifier\n", tiny.path());
  EXPECT_EQ(run.Run(), std::nullopt);
  EXPECT_EQ(run.waits(), 1);
  ASSERT_EQ(run.snaps().size(), 1u);
  EXPECT_EQ(CellText(run.snaps()[0], 22, 1, 19), "unknown error:  61 ");
  EXPECT_TRUE(ReadBytes(tiny.path() / "keep.brd") == earlier) << "keep.brd changed";
  EXPECT_EQ(NamesIn(tiny.path()), namesBefore) << "no temporary file left";
  EXPECT_EQ(tiny.FreeBytes(), freeBefore) << "the space of the given-up file is free again";
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, FullDisk,
                         testing::Values(
                             // One page left: the first write stops part way through the file,
                             // the next one meets the full disk.
                             DiskCase{"SpaceRunsOutPartWay", "size=64k", true, 4096},
                             DiskCase{"NoSpaceAtAll", "size=64k", true, 0},
                             // The temporary file cannot even be created: the root directory and
                             // the three level files take every inode.
                             DiskCase{"NoInodeLeft", "size=64k,nr_inodes=4", false, 0}),
                         [](const testing::TestParamInfo<DiskCase>& p) { return p.param.name; });

TEST(FullDisk, ARecordingCutShortEndsOnItsLastWholeEvent) {
  TinyDisk tiny("size=64k");
  if (!tiny.mounted()) GTEST_SKIP() << "no private tmpfs here: " << tiny.why();
  tiny.FillLeaving(4096);
  const std::string header = "# A session\n";
  std::string event = "read level1.brd\n";
  for (int line = 0; line < 30; ++line) event += "data " + std::string(76, 'A') + "\n";
  {
    const int fd = ::open((tiny.path() / "session.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    DescriptorSink sink(fd);
    sink.Append(header);
    for (int i = 0; i < 3; ++i) sink.Append(event);  // the second one meets the full disk part way
    const std::optional<os::Error> failure = sink.Close();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->err(), ENOSPC) << failure->what();
  }
  // The replay reads every line of it.
  EXPECT_TRUE(ReadBytes(tiny.path() / "session.txt") == header + event)
      << ReadBytes(tiny.path() / "session.txt").size() << " bytes";
}

TEST(FullDisk, OpenFailureLeavesTheBoardUnmarked) {
  TinyDisk tiny("size=64k,nr_inodes=3");  // the root and the two levels
  if (!tiny.mounted()) GTEST_SKIP() << "no private tmpfs here: " << tiny.why();
  WriteLevel(tiny.path(), "level1", {{"", " @ .", "", "   $"}});
  WriteLevel(tiny.path(), "empty", {});
  FaultGame run("key s\nline other\nmodifier\n", tiny.path());
  EXPECT_EQ(run.Run(), std::nullopt);
  EXPECT_EQ(run.waits(), 1);
  EXPECT_EQ(run.game().board.At(4, 2), kEmpty) << "the target square was not marked";
  EXPECT_FALSE(std::filesystem::exists(tiny.path() / "other.brd"));
}

}  // namespace
}  // namespace pw::test
