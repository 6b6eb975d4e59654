// Bounded reads and directories: what is refused, without waiting, and the
// one sentence each failure makes.

#include "os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "os/directory.h"
#include "os/error.h"
#include "os/replacement.h"
#include "support/faulty_system.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

// Each case names an entry to set up and the refusal it must cause. An errno and a reason of its
// own can come together: TooLarge expects EFBIG with a sentence about the limit. The FIFO expects
// errno 0, which has no useful text, so its sentence must be given.
struct RefusedRead {
  const char* name;
  // Called with a path inside a fresh temporary directory where nothing exists yet, so Missing has
  // nothing to do.
  std::function<void(const fs::path&)> make;
  bool followLinks;
  int err;
  const char* reason;  // nullptr: the errno's text
};

class BoundedRead : public testing::TestWithParam<RefusedRead> {};

// A plain blocking open of a FIFO without a writer would never return, so a mistake there shows as
// a hanging test and not as a failed expectation.
TEST_P(BoundedRead, RefusesWithoutWaiting) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  GetParam().make(file);
  try {
    os::ReadBounded(file.string(), 1024, GetParam().followLinks);
    // Reached only when the read returned. FAIL records the failure and leaves the test, so the
    // catch below sees refusals only.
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
                      // The link's target is a regular file of one byte, well within the limit, so
                      // only the refusal to follow links can make this read fail.
                      WriteBytes(p.string() + ".real", "x");
                      fs::create_symlink(p.string() + ".real", p);
                    },
                    false, ELOOP, nullptr}),
    [](const testing::TestParamInfo<RefusedRead>& p) { return p.param.name; });

// A file of exactly 1024 bytes passes a limit of 1024, while TooLarge is refused with 1025: the
// bound is inclusive.
TEST(BoundedRead, ReadsTheWholeFileAndWhatItIs) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  WriteBytes(file, std::string(1024, 'x'));
  const os::ReadFile read = os::ReadBounded(file.string(), 1024);
  EXPECT_EQ(read.bytes, std::string(1024, 'x'));
  EXPECT_TRUE(read.status.IsRegular());
  EXPECT_EQ(read.status.size, 1024);
  // Nothing writes between the read and this second look by name, so both must describe the same
  // version.
  EXPECT_TRUE(os::SameVersion(read.status, *os::StatusOf(file.string())));
}

TEST(BoundedRead, AFailingReadRaisesItsErrno) {
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  WriteBytes(file, "bytes");
  FaultySystem system;
  // The file exists and is small, so the injected fault on the first read call is the only thing
  // that can raise.
  system.Fail(FaultySystem::Call::kRead, 1, EIO);
  try {
    os::ReadBounded(file.string(), 1024, true, os::kWorkingDirectory, system);
    FAIL() << "read";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), EIO);
  }
}

// A signal that arrives during a read or a write cuts the call short with
// EINTR: the call is made again, and the file is read or written whole.
TEST(SystemCalls, ACallCutShortByASignalIsMadeAgain) {
  // The cases share one file and depend on their order: the read expects "old", which the
  // replacement after it turns into "new".
  TempDir dir;
  const fs::path file = dir.path() / "in.brd";
  WriteBytes(file, "old");
  const struct {
    const char* what;
    FaultySystem::Call call;
    std::function<void(FaultySystem&)> run;
  } cases[] = {
      {"a bounded read", FaultySystem::Call::kRead,
       [&](FaultySystem& system) {
         EXPECT_EQ(os::ReadBounded(file.string(), 1024, true, os::kWorkingDirectory, system).bytes, "old");
       }},
      {"a replacement's write", FaultySystem::Call::kWrite,
       [&](FaultySystem& system) {
         EXPECT_TRUE(os::ReplaceFile(file.string(), "new", {}, system));
         EXPECT_EQ(ReadBytes(file), "new");
       }},
  };
  for (const auto& c : cases) {
    // A new system for each case, so that neither the planned fault nor the call counts carry
    // over.
    FaultySystem system;
    system.Fail(c.call, 1, EINTR);
    try {
      c.run(system);
    } catch (const os::Error& e) {
      // ADD_FAILURE goes on where FAIL would return, so the second case runs even if the first one
      // raised.
      ADD_FAILURE() << c.what << ": " << e.what();
    }
    // The interrupted call and its repeat make two. More are allowed, since a read may need
    // another call to find the end of the file.
    EXPECT_GE(system.Count(c.call), 2) << c.what << ": not made again";
  }
}

// The descriptors this process holds open.
size_t OpenDescriptors() {
  // Walking the directory takes a descriptor itself, which is listed too. Each count includes it
  // in the same way, so two counts can be compared though neither is exact.
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(Directories, ListsEveryEntryButTheDotsAndClosesTheStream) {
  TempDir dir;
  WriteBytes(dir.path() / "a.brd", "a");
  fs::create_directory(dir.path() / "sub");
  std::set<std::string> names;
  // Counted once the directory is filled and before the first listing, so that any growth comes
  // from the listings.
  const size_t open = OpenDescriptors();
  for (int round = 0; round < 2000; ++round) {  // more rounds than a process has descriptors, often
    // Emptied each round, so the check after the loop judges the last listing alone and not the
    // union of all.
    names.clear();
    for (const os::Entry& entry : os::ListDirectory(dir.path().string())) names.insert(entry.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.brd", "sub"}));
  EXPECT_EQ(OpenDescriptors(), open) << "a stream left open";
  // A directory that does not exist must raise and not pass for an empty one.
  try {
    os::ListDirectory((dir.path() / "gone").string());
    FAIL() << "listed";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), ENOENT);
  }
}

// A listing that fails part way (a disk that fails as it is read, say)
// raises instead of passing for the whole directory, and the stream is
// closed either way.
TEST(Directories, AListingThatFailsRaisesItsErrno) {
  TempDir dir;
  for (const char* name : {"a.brd", "b.brd", "c.brd"}) WriteBytes(dir.path() / name, name);
  const struct {
    const char* what;
    FaultySystem::Call call;
    int nth;
    int err;
  } cases[] = {
      {"the open", FaultySystem::Call::kOpenDirectory, 1, EMFILE},
      {"the first read", FaultySystem::Call::kReadDirectory, 1, EIO},
      {"a later read", FaultySystem::Call::kReadDirectory, 3, EIO},
  };
  // One count serves all cases, as each must return to it. When the open itself fails there is no
  // stream to close, and the count must not change either.
  const size_t open = OpenDescriptors();
  for (const auto& c : cases) {
    FaultySystem system;
    system.Fail(c.call, c.nth, c.err);
    try {
      const std::vector<os::Entry> entries = os::ListDirectory(dir.path().string(), system);
      ADD_FAILURE() << c.what << ": listed " << entries.size() << " entries";
    } catch (const os::Error& e) {
      EXPECT_EQ(e.err(), c.err) << c.what;
      EXPECT_EQ(e.what(), "cannot list " + dir.path().string() + ": " + os::ErrnoText(c.err)) << c.what;
    }
    EXPECT_EQ(OpenDescriptors(), open) << c.what << ": a stream left open";
  }
}

// The parent is worked out from the text alone, as none of these paths has to exist. A bare name
// gives "." and a file in the root gives "/", never an empty string.
TEST(Paths, ParentOfEachKindOfPath) {
  EXPECT_EQ(os::ParentOf("level.brd"), ".");
  EXPECT_EQ(os::ParentOf("/level.brd"), "/");
  EXPECT_EQ(os::ParentOf("/a/b/level.brd"), "/a/b");
  EXPECT_EQ(os::ParentOf("a/level.brd"), "a");
}

}  // namespace
}  // namespace pw::test
