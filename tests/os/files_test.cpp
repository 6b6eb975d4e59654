// Bounded reads and directories: what is refused, without waiting, and the
// one sentence each failure makes.

#include "os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "os/directory.h"
#include "os/error.h"
#include "support/faulty_system.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

struct RefusedRead {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool followLinks;
  int err;
  const char* reason;  // nullptr: the errno's text
};

class BoundedRead : public testing::TestWithParam<RefusedRead> {};

TEST_P(BoundedRead, RefusesWithoutWaiting) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  GetParam().make(file);
  try {
    os::ReadBounded(file.string(), 1024, GetParam().followLinks);
    FAIL() << "read";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), GetParam().err);
    const std::string reason = GetParam().reason ? GetParam().reason : os::ErrnoText(GetParam().err);
    EXPECT_EQ(e.reason(), reason);
    EXPECT_EQ(e.what(), "cannot read " + file.string() + ": " + reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BoundedRead,
    testing::Values(
        RefusedRead{"Missing", [](const fs::path&) {}, true, ENOENT, nullptr},
        RefusedRead{"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, true, 0, "it is a FIFO"},
        RefusedRead{"Directory", [](const fs::path& p) { fs::create_directory(p); }, true, EISDIR, nullptr},
        RefusedRead{"TooLarge", [](const fs::path& p) { WriteBytes(p, std::string(1025, 'x')); }, true, EFBIG,
                    "it holds more than 1024 bytes"},
        RefusedRead{"LinkNotFollowed",
                    [](const fs::path& p) {
                      WriteBytes(p.string() + ".real", "x");
                      fs::create_symlink(p.string() + ".real", p);
                    },
                    false, ELOOP, nullptr}),
    [](const testing::TestParamInfo<RefusedRead>& p) { return p.param.name; });

TEST(BoundedRead, ReadsTheWholeFileAndWhatItIs) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  WriteBytes(file, std::string(1024, 'x'));
  const os::ReadFile read = os::ReadBounded(file.string(), 1024);
  EXPECT_EQ(read.bytes, std::string(1024, 'x'));
  EXPECT_TRUE(read.status.IsRegular());
  EXPECT_EQ(read.status.size, 1024);
  EXPECT_TRUE(os::SameVersion(read.status, *os::StatusOf(file.string())));
}

TEST(BoundedRead, AFailingReadRaisesItsErrno) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  WriteBytes(file, "bytes");
  FaultySystem system;
  system.Fail(FaultySystem::Call::kRead, 1, EIO);
  try {
    os::ReadBounded(file.string(), 1024, true, os::kWorkingDirectory, system);
    FAIL() << "read";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), EIO);
  }
}

TEST(Directories, ListsEveryEntryButTheDotsAndClosesTheStream) {
  TempDir dir;
  WriteBytes(dir.path() / "a.brd", "a");
  fs::create_directory(dir.path() / "sub");
  std::set<std::string> names;
  for (int round = 0; round < 2000; ++round) {  // more rounds than a process has descriptors
    names.clear();
    for (const os::Entry& entry : os::ListDirectory(dir.path().string())) names.insert(entry.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.brd", "sub"}));
  try {
    os::ListDirectory((dir.path() / "gone").string());
    FAIL() << "listed";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), ENOENT);
  }
}

TEST(Paths, ParentOfEachKindOfPath) {
  EXPECT_EQ(os::ParentOf("level.brd"), ".");
  EXPECT_EQ(os::ParentOf("/level.brd"), "/");
  EXPECT_EQ(os::ParentOf("/a/b/level.brd"), "/a/b");
  EXPECT_EQ(os::ParentOf("a/level.brd"), "a");
}

}  // namespace
}  // namespace pw::test
