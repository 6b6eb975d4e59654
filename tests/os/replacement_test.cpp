// The one replacement of a file: what each rule puts in place, that a
// failure at any step leaves the old file whole and no temporary file,
// that the mode is set once the data is written, and that a save landing
// while a version is being replaced is never lost.

#include "os/replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "os/error.h"
#include "os/files.h"
#include "support/faulty_system.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"
#include "support/unprivileged.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;
using Call = FaultySystem::Call;
using Over = os::ReplaceRule::Over;

// Directory iteration has no fixed order, so a set makes the result comparable. Hidden files and
// dangling links are listed too, so a temporary file left under any name breaks a comparison with
// the expected set.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// lstat reports on a link itself and not on its target. The mask 07777 keeps the set-user-id,
// set-group-id and sticky bits beside the permissions, which the set-group-id test relies on. If
// lstat fails, the expectation is recorded and the zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

// The file must exist, because the result is dereferenced unchecked.
os::FileStatus VersionOf(const fs::path& file) {
  return *os::StatusOf(file.string(), false);
}

// Every test starts with one file holding "old level" in a directory of its own. Its mode is set
// by chmod after the write, since a mode given at creation would be cut by the umask. 0640 also
// differs from the 0644 a new file gets under the common umask 022, so a mode that was not carried
// over shows.
class Replacement : public testing::Test {
 protected:
  Replacement() : file_(dir_.path() / "level.brd") {
    WriteBytes(file_, "old level");
    ::chmod(file_.c_str(), 0640);
  }

  // Declared before file_, whose initializer uses it: members are initialized in the order of
  // declaration.
  TempDir dir_;
  fs::path file_;
  // Faults and hooks take effect only in calls that are handed this object. A replacement called
  // without it neither fails on purpose nor adds to its counts.
  FaultySystem system_;
};

// The step to break: the nth call of its kind, counted from 1, fails with err.
struct StepCase {
  const char* name;
  Call call;
  int nth;
  int err;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one from Replacement.
class FailingStep : public Replacement, public testing::WithParamInterface<StepCase> {};

// The constructor, either Write or Commit may raise, so all of them stand inside the try.
// Unwinding destroys the replacement before the catch body runs, so by the checks at the end its
// temporary file must be gone.
TEST_P(FailingStep, LeavesTheOldFileWholeAndNoTemporaryFile) {
  const StepCase& c = GetParam();
  system_.Fail(c.call, c.nth, c.err);
  try {
    os::FileReplacement file(file_.string(), {}, system_);
    // The data comes in two parts so that LaterWrite has a second write call to break.
    file.Write(std::string(100000, 'n'));
    file.Write("more");
    file.Commit();
    FAIL() << "no failure reported";
  } catch (const os::Error& e) {
    EXPECT_EQ(e.err(), c.err);
    // The error names the file the caller asked for, not the temporary one on which the call
    // failed.
    EXPECT_EQ(e.path(), file_.string());
    EXPECT_EQ(e.what(), "cannot write " + file_.string() + ": " + os::ErrnoText(c.err));
  }
  EXPECT_EQ(ReadBytes(file_), "old level");
  EXPECT_EQ(ModeOf(file_), 0640u);
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

// One case for each step from creating the temporary file to the rename. Close counts as a step
// because some file systems report a failed write, such as a quota passed, only then.
INSTANTIATE_TEST_SUITE_P(EachStep, FailingStep,
                         testing::Values(StepCase{"CreateTemporary", Call::kOpen, 1, EACCES},
                                         StepCase{"FirstWrite", Call::kWrite, 1, ENOSPC},
                                         StepCase{"LaterWrite", Call::kWrite, 2, EIO},
                                         StepCase{"Sync", Call::kSync, 1, EIO},
                                         StepCase{"SetMode", Call::kChangeMode, 1, EPERM},
                                         StepCase{"Close", Call::kClose, 1, EDQUOT},
                                         StepCase{"Rename", Call::kRename, 1, EXDEV}),
                         [](const testing::TestParamInfo<StepCase>& p) { return p.param.name; });

TEST_F(Replacement, TheModeIsSetOnceTheDataIsWrittenAndSynced) {
  os::ReplaceFile(file_.string(), std::string(200000, 'n'), {}, system_);
  const std::vector<Call>& calls = system_.calls();
  // The first mode change splits the recorded calls in two: what must come before it is searched
  // from the beginning to here, what must come after it from here to the end.
  const auto mode = std::find(calls.begin(), calls.end(), Call::kChangeMode);
  ASSERT_NE(mode, calls.end());
  EXPECT_EQ(std::find(mode, calls.end(), Call::kWrite), calls.end()) << "a write after the mode was set";
  // A search that finds nothing returns the end of its range, here mode itself, so a difference
  // means a sync came earlier.
  EXPECT_NE(std::find(calls.begin(), mode, Call::kSync), mode)
      << "the mode was set before the data was synced";
  EXPECT_NE(std::find(mode, calls.end(), Call::kRename), calls.end());
  EXPECT_EQ(ModeOf(file_), 0640u);
  // Syncing the file saves its data, but the rename is a change to the directory, which needs a
  // sync of its own to last through a crash.
  EXPECT_EQ(system_.Count(Call::kSync), 2) << "the file, then its directory";
}

TEST_F(Replacement, ANameOfTheLongestLengthIsReplaced) {
  // 251 characters and the 4 of ".brd" make 255, the longest name common Linux file systems take.
  // A temporary name formed by adding to the target's name would be too long to create.
  const fs::path longest = dir_.path() / (std::string(251, 'x') + ".brd");
  WriteBytes(longest, "old");
  EXPECT_TRUE(os::ReplaceFile(longest.string(), "new"));
  EXPECT_EQ(ReadBytes(longest), "new");
  EXPECT_EQ(Names(dir_.path()).size(), 2u);
}

TEST_F(Replacement, OnlyIfAbsentLeavesAFileMadeMeanwhile) {
  const os::ReplaceRule rule{Over::kOnlyIfAbsent, {}, false};
  EXPECT_FALSE(os::ReplaceFile(file_.string(), "new", rule));
  EXPECT_EQ(ReadBytes(file_), "old level");

  const fs::path fresh = dir_.path() / "fresh.brd";
  // The umask belongs to the whole process, so it is put back right after the call. 027 takes
  // group write and all access for others from 0666, which leaves 0640.
  const mode_t mask = ::umask(027);
  EXPECT_TRUE(os::ReplaceFile(fresh.string(), "new", rule));
  ::umask(mask);
  EXPECT_EQ(ReadBytes(fresh), "new");
  EXPECT_EQ(ModeOf(fresh), 0640u) << "0666 less the umask";

  // A dangling link is an entry too: nothing is written through it.
  fs::create_symlink(dir_.path() / "gone", dir_.path() / "link.brd");
  EXPECT_FALSE(os::ReplaceFile((dir_.path() / "link.brd").string(), "new", rule));
  EXPECT_FALSE(fs::exists(dir_.path() / "gone"));
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"fresh.brd", "level.brd", "link.brd"}));
}

TEST_F(Replacement, OnlyIfAbsentWithoutTheNoReplaceRenameLinks) {
  const os::ReplaceRule rule{Over::kOnlyIfAbsent, {}, false};
  // Each of the two replacements below tries this rename once, so each needs its own fault. EINVAL
  // is what Linux answers when a file system does not support the flag.
  system_.Fail(Call::kRenameNoReplace, 1, EINVAL);
  system_.Fail(Call::kRenameNoReplace, 2, EINVAL);
  EXPECT_FALSE(os::ReplaceFile(file_.string(), "new", rule, system_));
  EXPECT_EQ(ReadBytes(file_), "old level");
  const fs::path fresh = dir_.path() / "fresh.brd";
  EXPECT_TRUE(os::ReplaceFile(fresh.string(), "new", rule, system_));
  EXPECT_EQ(ReadBytes(fresh), "new");
  // However the file got its name, no second name for it may remain.
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"fresh.brd", "level.brd"}));
}

// A game saves over the file (a new file renamed over it) at a chosen
// moment of the replacement.
class UnchangedRule : public Replacement {
 protected:
  // The save goes through the default system and not system_, so it adds nothing to the counts by
  // which the hooks are timed and cannot set one off itself. The bytes are captured by value
  // because the hook runs after this method has returned.
  void SaveBefore(Call call, int nth, const std::string& bytes) {
    system_.Before(call, nth, [this, bytes] { os::ReplaceFile(file_.string(), bytes); });
  }
  // True means the version in `read` was the one replaced, not that "shipped" is still under the
  // name: a save may have landed since.
  bool ReplaceVersion(const os::FileStatus& read) {
    return os::ReplaceFile(file_.string(), "shipped", {Over::kOnlyIfUnchanged, read, false}, system_);
  }
};

TEST_F(UnchangedRule, ReplacesTheVersionReadAndKeepsItsMode) {
  EXPECT_TRUE(ReplaceVersion(VersionOf(file_)));
  EXPECT_EQ(ReadBytes(file_), "shipped");
  EXPECT_EQ(ModeOf(file_), 0640u);
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

TEST_F(UnchangedRule, ASaveBeforeTheCheckIsKept) {
  // The version is taken before the save, so it is out of date when the replacement checks it.
  const os::FileStatus read = VersionOf(file_);
  os::ReplaceFile(file_.string(), "saved");
  EXPECT_FALSE(ReplaceVersion(read));
  EXPECT_EQ(ReadBytes(file_), "saved");
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

// The moments a save can land once the version is checked; in each the
// latest save ends under the name and nothing else is left.
struct RaceCase {
  const char* name;
  std::vector<std::pair<int, std::string>> savesBeforeExchange;  // the n-th exchange, the bytes saved
  const char* kept;
};

class SaveDuringTheUpdate : public UnchangedRule, public testing::WithParamInterface<RaceCase> {};

// An exchange swaps two names in one step, so the file it takes out can still be examined. If that
// is not the version read, it has to be put back, and a save may land before that exchange as
// well. The hooks must be set before ReplaceVersion starts.
TEST_P(SaveDuringTheUpdate, TheLatestSaveIsKept) {
  for (const auto& [nth, bytes] : GetParam().savesBeforeExchange)
    SaveBefore(Call::kRenameExchange, nth, bytes);
  EXPECT_FALSE(ReplaceVersion(VersionOf(file_)));
  EXPECT_EQ(ReadBytes(file_), GetParam().kept);
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

// In ThreeTimes the first exchange takes out "one". Then "two" is saved over "shipped", and the
// second exchange, putting "one" back, takes out "two". Then "three" is saved over "one", and the
// third exchange takes out "three", which must still return to the name.
INSTANTIATE_TEST_SUITE_P(
    Moments, SaveDuringTheUpdate,
    testing::Values(RaceCase{"BetweenCheckAndExchange", {{1, "saved"}}, "saved"},
                    RaceCase{"AgainBeforeItIsPutBack", {{1, "saved"}, {2, "saved again"}}, "saved again"},
                    RaceCase{"ThreeTimes", {{1, "one"}, {2, "two"}, {3, "three"}}, "three"}),
    [](const testing::TestParamInfo<RaceCase>& p) { return p.param.name; });

TEST_F(UnchangedRule, ASaveAfterTheExchangeReplacesTheNewFile) {
  // The unlink removes the old version after the exchange has taken it out. A save at this point
  // lands on "shipped", so the update succeeded and the save simply follows it.
  SaveBefore(Call::kUnlink, 1, "saved");
  EXPECT_TRUE(ReplaceVersion(VersionOf(file_)));
  EXPECT_EQ(ReadBytes(file_), "saved");
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

TEST_F(UnchangedRule, WithoutTheExchangeTheCheckComesRightBeforeTheRename) {
  // A plain rename leaves no old file to examine afterwards, so here the version can only be
  // compared beforehand. No save interferes in this test, and the replacement must succeed as
  // usual.
  system_.Fail(Call::kRenameExchange, 1, EINVAL);
  EXPECT_TRUE(ReplaceVersion(VersionOf(file_)));
  EXPECT_EQ(ReadBytes(file_), "shipped");
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"level.brd"});
}

TEST_F(Replacement, ASetGroupIdFileKeepsItsModeWhenReplacedByItsOwner) {
  // Root may keep the set-group-id bit where the kernel would clear it for others, so the check
  // runs as an ordinary user. The callback returns an empty string for success and otherwise what
  // went wrong; CannotRunHere turns the run into a skip.
  const UnprivilegedRun run = RunUnprivileged(dir_.path(), [&]() -> std::string {
    const fs::path file = dir_.path() / "shared.brd";
    WriteBytes(file, "old");
    // The file's group is the user's own (a set-group-id directory would
    // give it another, and the bit would not be kept by chmod).
    if (::chown(file.c_str(), static_cast<uid_t>(-1), ::getegid()) != 0 ||
        ::chmod(file.c_str(), 02755) != 0 || ModeOf(file) != 02755)
      throw CannotRunHere{"no set-group-id file can be made here"};
    os::ReplaceFile(file.string(), "new");
    const mode_t mode = ModeOf(file);
    // The mode is spelled one octal digit at a time, as to_string writes decimal. If the bit were
    // lost, 0755 would read "00755".
    if (mode != 02755)
      return "the mode became 0" + std::to_string(mode >> 9) + std::to_string((mode >> 6) & 7) +
             std::to_string((mode >> 3) & 7) + std::to_string(mode & 7);
    return ReadBytes(file) == "new" ? "" : "the new bytes are not there";
  });
  if (run.skipped) GTEST_SKIP() << run.failure;
  EXPECT_EQ(run.failure, "");
}

}  // namespace
}  // namespace pw::test
