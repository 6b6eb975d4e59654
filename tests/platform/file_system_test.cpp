#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/error.h"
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

}  // namespace
}  // namespace pw
