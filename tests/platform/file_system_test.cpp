#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "os/replacement.h"
#include "platform/error.h"
#include "platform/headless/memory_file_system.h"
#include "support/faulty_system.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.code();
  }
  return 0;
}

TEST(CheckFileName, RefusesWhatTheNameRulesRefuse) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"level1.brd", 0},   {"my level.brd", 0}, {"sub/level.brd", 0},
      {"/tmp/x.brd", 0},   {"a.b/c.brd", 0},    {".brd", 64},
      {".hidden.brd", 64}, {"a.b.brd", 64},     {"../up.brd", 64},
      {"sub/.x.brd", 64},  {"tab\t.brd", 64},   {"del\x7f.brd", 64},
      {"a+b.brd", 64},     {"a,b.brd", 64},     {"a:b.brd", 64},
      {"a;b.brd", 64},     {"a<b.brd", 64},     {"a=b.brd", 64},
      {"a>b.brd", 64},     {"a[b.brd", 64},     {"a]b.brd", 64},
      {"a|b.brd", 64},     {"a*b.brd", 64},     {"a?b.brd", 64},
      {"a\"b.brd", 64},    {"a\\b.brd", 64},    {"\xc3\xa9t\xc3\xa9.brd", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { CheckFileName(c.name); }), c.code) << c.name;
  }
  // The longest name a disk takes, 255 bytes, for every file and directory
  // of a path, on every platform.
  const std::string longest = std::string(251, 'n') + ".brd";
  const struct {
    std::string name;
    int code;
  } lengths[] = {
      {longest, 0},
      {"n" + longest, 64},
      {std::string(255, 'd') + "/" + longest, 0},
      {std::string(256, 'd') + "/x.brd", 64},
      {std::string(300, 'n') + ".brd", 64},
  };
  for (const auto& c : lengths) {
    EXPECT_EQ(CodeOf([&] { CheckFileName(c.name); }), c.code) << c.name.size() << " bytes";
  }
}

// The headless file system has no length limit of its own, like the
// browser's: the name rules alone refuse a long name there.
TEST(MemoryFiles, RefuseANameTheDiskWouldRefuse) {
  MemoryFileSystem files;
  EXPECT_EQ(CodeOf([&] { files.OpenReplace(std::string(300, 'n') + ".brd"); }), 64);
  EXPECT_EQ(CodeOf([&] { files.OpenRead(std::string(300, 'n') + ".brd"); }), 64);
  auto out = files.OpenReplace(std::string(251, 'n') + ".brd");
  out->Write("x");
  out->Commit();
  EXPECT_EQ(files.Get(std::string(251, 'n') + ".brd"), "x");
}

// Only the directory's own files and folders: a name that leads anywhere
// else names a directory it does not have, as on a disk.
TEST(MemoryFiles, ANameOutOfTheDirectoryIsAPathNotFound) {
  MemoryFileSystem files;
  files.Put("sub/inside.brd", "in");
  for (const char* name : {"/x.brd", "/e mine.brd", "//x.brd", "/sub/inside.brd", "nowhere/x.brd"}) {
    EXPECT_EQ(CodeOf([&] { files.OpenReplace(name); }), 76) << name;
    EXPECT_EQ(CodeOf([&] { files.OpenRead(name); }), 76) << name;
  }
  EXPECT_EQ(files.FileNames(), std::vector<std::string>{"sub/inside.brd"});
  EXPECT_NE(files.OpenRead("sub/inside.brd"), nullptr);
}

TEST(ErrorCodeFromErrno, MapsEveryErrorToOneCode) {
  test::TempDir dir;
  const std::string inDir = dir.File("x.brd");
  const std::string inMissingDir = dir.File("nowhere/x.brd");
  EXPECT_EQ(ErrorCodeFromErrno(ENOENT, inDir), 53);
  EXPECT_EQ(ErrorCodeFromErrno(ENOENT, inMissingDir), 76);
  EXPECT_EQ(ErrorCodeFromErrno(ENOTDIR, inDir), 76);
  EXPECT_EQ(ErrorCodeFromErrno(EACCES, inDir), 70);
  EXPECT_EQ(ErrorCodeFromErrno(EPERM, inDir), 70);
  EXPECT_EQ(ErrorCodeFromErrno(EROFS, inDir), 70);
  EXPECT_EQ(ErrorCodeFromErrno(ENOSPC, inDir), 61);
  EXPECT_EQ(ErrorCodeFromErrno(EIO, inDir), 57);
  EXPECT_EQ(ErrorCodeFromErrno(ENAMETOOLONG, inDir), 64);
  EXPECT_EQ(ErrorCodeFromErrno(EISDIR, inDir), 75);
  EXPECT_EQ(ErrorCodeFromErrno(EBUSY, inDir), 75);
}

class PosixFiles : public testing::Test {
 protected:
  std::string ReadAll(const std::string& name) {
    auto file = files_.OpenRead(name);
    std::string text;
    char buffer[7];
    while (const size_t got = file->Read(buffer, sizeof buffer)) text.append(buffer, got);
    return text;
  }
  test::TempDir dir_;
  PosixFileSystem files_{dir_.path().string()};
};

TEST_F(PosixFiles, OpenReadRaisesTheCodeOfEachFailure) {
  std::filesystem::create_directory(dir_.path() / "dir.brd");
  test::WriteBytes(dir_.path() / "plain", "x");
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("missing.brd"); }), 53);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("nowhere/x.brd"); }), 76);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("plain/x.brd"); }), 76);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("dir.brd"); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead(".brd"); }), 64);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead(std::string(300, 'n') + ".brd"); }), 64);
}

TEST_F(PosixFiles, ReadsTheWholeFileInPieces) {
  test::WriteBytes(dir_.path() / "a.brd", "0123456789abcdef");
  EXPECT_EQ(ReadAll("a.brd"), "0123456789abcdef");
}

TEST_F(PosixFiles, AReplacementAppearsOnlyOnCommit) {
  test::WriteBytes(dir_.path() / "a.brd", "old");
  {
    auto out = files_.OpenReplace("a.brd");
    out->Write("new text");
    EXPECT_EQ(ReadAll("a.brd"), "old");
    out->Commit();
  }
  EXPECT_EQ(ReadAll("a.brd"), "new text");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "no temporary file left";
}

TEST_F(PosixFiles, AnAbandonedReplacementLeavesTheOldFileAndNoTrace) {
  test::WriteBytes(dir_.path() / "a.brd", "old");
  {
    auto out = files_.OpenReplace("a.brd");
    out->Write("half");
  }
  EXPECT_EQ(ReadAll("a.brd"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(PosixFiles, OpenReplaceRaisesTheCodeOfEachFailure) {
  std::filesystem::create_directory(dir_.path() / "dir.brd");
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace(".brd"); }), 64);
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("a,b.brd"); }), 64);
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("nowhere/x.brd"); }), 76);
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("dir.brd"); }), 75);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(PosixFiles, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  test::WriteBytes(dir_.path() / "ro.brd", "keep");
  ::chmod((dir_.path() / "ro.brd").c_str(), 0444);
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("ro.brd"); }), 70);
  EXPECT_EQ(ReadAll("ro.brd"), "keep");
}

// Every name the rules allow saves, up to the longest: the temporary file
// beside it has a short name of its own, whatever the level's name.
TEST_F(PosixFiles, EveryAllowedNameLengthSaves) {
  // 239 to 251 bytes once failed: the temporary name grew with the level's.
  for (const size_t length : {1, 200, 238, 239, 240, 245, 250, 251}) {
    const std::string name = std::string(length, 'n') + ".brd";
    auto out = files_.OpenReplace(name);
    out->Write("saved");
    out->Commit();
    ASSERT_EQ(ReadAll(name), "saved") << length;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 8)
      << "no temporary file left";
}

TEST_F(PosixFiles, TemporaryNamesAreShortHiddenAndRandom) {
  const std::string first = os::TemporaryNameIn(dir_.path().string());
  const std::string second = os::TemporaryNameIn(dir_.path().string());
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    const std::string base = std::filesystem::path(name).filename();
    EXPECT_EQ(base.size(), 17u) << base;
    EXPECT_EQ(base.front(), '.');
    EXPECT_EQ(base.substr(13), ".tmp");
  }
  // In the current directory the name has no directory part.
  EXPECT_EQ(os::TemporaryNameIn("").size(), 17u);
  EXPECT_EQ(os::TemporaryNameIn(".").size(), 17u);
}

// A save killed before its rename leaves its temporary file; a later save
// that draws the same name must neither fail nor touch that file.
TEST_F(PosixFiles, ALeftoverTemporaryFileNeverCollides) {
  os::RestartTemporaryNames(12345);
  const std::string drawn = os::TemporaryNameIn(dir_.path().string());
  test::WriteBytes(drawn, "leftover");
  os::RestartTemporaryNames(12345);
  auto out = files_.OpenReplace("level.brd");
  out->Write("saved");
  out->Commit();
  EXPECT_EQ(ReadAll("level.brd"), "saved");
  EXPECT_EQ(test::ReadBytes(drawn), "leftover");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(PosixFiles, AReplacedFileKeepsItsModeBits) {
  for (const mode_t mode : {0600, 0640, 0604, 0660, 0755, 02755}) {
    test::WriteBytes(dir_.path() / "kept.brd", "old");
    ::chmod((dir_.path() / "kept.brd").c_str(), mode);
    auto out = files_.OpenReplace("kept.brd");
    out->Write("new");
    out->Commit();
    struct stat info {};
    ASSERT_EQ(::stat((dir_.path() / "kept.brd").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadAll("kept.brd"), "new");
  }
}

TEST_F(PosixFiles, AReplacedFileKeepsItsOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  test::WriteBytes(dir_.path() / "theirs.brd", "old");
  ASSERT_EQ(::chown((dir_.path() / "theirs.brd").c_str(), 65534, 65534), 0);
  auto out = files_.OpenReplace("theirs.brd");
  out->Write("new");
  out->Commit();
  struct stat info {};
  ASSERT_EQ(::stat((dir_.path() / "theirs.brd").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

// A link stays a link and the file it names gets the new contents; a FIFO
// or a device is never replaced (nor written into, which could block).
TEST_F(PosixFiles, ReplacesWhatALinkNamesAndNeverADeviceOrAFifo) {
  std::filesystem::create_directory(dir_.path() / "real");
  test::WriteBytes(dir_.path() / "real" / "level.brd", "old");
  std::filesystem::create_symlink("real/level.brd", dir_.path() / "link.brd");
  auto out = files_.OpenReplace("link.brd");
  out->Write("new");
  out->Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "link.brd"));
  EXPECT_EQ(test::ReadBytes(dir_.path() / "real" / "level.brd"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "real"), {}), 1);

  ASSERT_EQ(::mkfifo((dir_.path() / "fifo.brd").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", dir_.path() / "null.brd");
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("fifo.brd"); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.OpenReplace("null.brd"); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("fifo.brd"); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.OpenRead("null.brd"); }), 75);
  EXPECT_TRUE(std::filesystem::is_fifo(dir_.path() / "fifo.brd"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// The session's recording, open for writing, is never the target of a
// save, however a name reaches it: a link deep in the directory, a hard
// link, a link made after the recording started, its own path. The save
// fails as for a file that cannot be opened, the recording stays whole
// under its name and goes on.
TEST_F(PosixFiles, NoSaveReplacesTheSessionsRecording) {
  const std::filesystem::path recording = dir_.path() / "rec" / "out.brd";
  std::filesystem::create_directories(recording.parent_path());
  std::filesystem::create_directories(dir_.path() / "sub" / "a" / "b");
  const int fd = ::open(recording.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "line 1\n", 7), 7);
  std::filesystem::create_symlink("../rec/out.brd", dir_.path() / "sub" / "rel.brd");
  std::filesystem::create_symlink(recording, dir_.path() / "sub" / "a" / "b" / "deep.brd");
  std::filesystem::create_hard_link(recording, dir_.path() / "hard.brd");
  std::filesystem::create_symlink("sub/rel.brd", dir_.path() / "chain.brd");
  files_.KeepSavesOff(fd);
  std::filesystem::create_symlink(recording, dir_.path() / "late.brd");
  std::filesystem::create_hard_link(recording, dir_.path() / "late hard.brd");
  for (const std::string& name :
       std::vector<std::string>{"sub/rel.brd", "sub/a/b/deep.brd", "hard.brd", "chain.brd", "late.brd",
                                "late hard.brd", "rec/out.brd", recording.string()}) {
    EXPECT_EQ(CodeOf([&] { files_.OpenReplace(name)->Commit(); }), 75) << name;
  }
  ASSERT_EQ(::write(fd, "line 2\n", 7), 7);
  ::close(fd);
  EXPECT_EQ(test::ReadBytes(recording), "line 1\nline 2\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(recording.parent_path()), {}), 1);

  // Every other file saves as before, a link to one too.
  test::WriteBytes(dir_.path() / "other.brd", "old");
  std::filesystem::create_symlink("../other.brd", dir_.path() / "sub" / "other.brd");
  for (const char* name : {"new.brd", "sub/other.brd"}) {
    auto out = files_.OpenReplace(name);
    out->Write(name);
    out->Commit();
  }
  EXPECT_EQ(test::ReadBytes(dir_.path() / "other.brd"), "sub/other.brd");
  EXPECT_EQ(test::ReadBytes(dir_.path() / "new.brd"), "new.brd");
}

TEST_F(PosixFiles, ListsTheDirectoryWithoutDotEntries) {
  test::WriteBytes(dir_.path() / "a.brd", "");
  std::filesystem::create_directory(dir_.path() / "sub");
  auto entries = files_.ListDirectory();
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a.brd");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].isDirectory);
  EXPECT_EQ(files_.DirectoryPath(), std::filesystem::canonical(dir_.path()).string());
  EXPECT_GT(files_.FreeBytes(), 0);
}

// A listing cut short by the disk is the disk's error, never a directory
// that seems to hold fewer levels.
TEST_F(PosixFiles, AListingThatFailsPartWayRaisesTheDisksError) {
  for (const char* name : {"a.brd", "b.brd", "c.brd"}) test::WriteBytes(dir_.path() / name, "");
  test::FaultySystem system;
  system.Fail(test::FaultySystem::Call::kReadDirectory, 3, EIO);
  PosixFileSystem files(dir_.path().string(), std::nullopt, system);
  EXPECT_EQ(CodeOf([&] { files.ListDirectory(); }), kDeviceIoError);
}

}  // namespace
}  // namespace pw
