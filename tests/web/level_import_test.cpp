/*
 * Checks that importing a level file either stores its exact bytes under the given name or reports
 * why not and leaves the directory alone. Each test passes a name and bytes to ImportLevel over an
 * in-memory file system, then compares the result code and what the file system holds afterwards.
 * Two optional arguments steer the call: a reader that counts the items in the bytes, and a flag
 * that, when false, gives the answer without writing. Without a reader the content is not judged,
 * so several tests import text that the game's reader would refuse.
 */
#include "platform/web/level_import.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "board/level_data.h"
#include "board/level_file.h"
#include "platform/error.h"
#include "platform/headless/memory_file_system.h"
#include "support/faulty_file_system.h"

namespace pw {
namespace {

// Has no separators, so it imports only where no reader is passed; with kGameReader the same 2060
// zeros give kDamagedLevel.
const std::string kLevel(2060, '0');

// Holds a byte count rather than content, as these refusals depend on the name and the size alone;
// the test fills the file with that many '0' characters.
struct RefusedCase {
  const char* what;
  std::string fileName;
  size_t bytes;
  int result;
};

class RefusedImport : public testing::TestWithParam<RefusedCase> {};

// Every refusal leaves the directory as it was.
TEST_P(RefusedImport, WritesNothing) {
  const RefusedCase& c = GetParam();
  MemoryFileSystem files;
  files.Put("keep.brd", "kept");
  // Tried first, as a shared level is before the player is asked.
  EXPECT_EQ(ImportLevel(files, c.fileName, std::string(c.bytes, '0'), nullptr, false), c.result) << c.what;
  // The defaults ask for a real write, so this call shows that the refusal itself, not the try
  // flag, keeps the directory unchanged.
  EXPECT_EQ(ImportLevel(files, c.fileName, std::string(c.bytes, '0')), c.result) << c.what;
  EXPECT_EQ(files.FileNames(), std::vector<std::string>{"keep.brd"}) << c.what;
}

// Each case has one thing wrong: the bad names come with an acceptable 2060 bytes, and the bad
// sizes with an acceptable name, so the expected code can have one cause only.
INSTANTIATE_TEST_SUITE_P(LevelImport, RefusedImport,
                         testing::Values(RefusedCase{"no suffix", "level1", 2060, kNotALevelName},
                                         RefusedCase{"another suffix", "level1.txt", 2060, kNotALevelName},
                                         RefusedCase{"the suffix alone", ".brd", 2060, kNotALevelName},
                                         RefusedCase{"a path", "sub/level1.brd", 2060, kNotALevelName},
                                         RefusedCase{"a forbidden character", "a+b.brd", 2060, kBadFileName},
                                         RefusedCase{"a leading dot", ".hidden.brd", 2060, kBadFileName},
                                         RefusedCase{"a second dot", "a.b.brd", 2060, kBadFileName},
                                         RefusedCase{"a control character", "a\tb.brd", 2060, kBadFileName},
                                         RefusedCase{"an empty file", "empty.brd", 0, kEmptyLevel},
                                         RefusedCase{"one byte too many", "big.brd",
                                                     kLargestImportedLevel + 1, kLevelTooLarge}),
                         [](const testing::TestParamInfo<RefusedCase>& param) {
                           // GoogleTest takes only letters, digits and underscores in these names
                           // and needs them to be unique, so "a path" becomes "a_path" and two
                           // descriptions must not differ in punctuation alone.
                           std::string name;
                           for (const char* ch = param.param.what; *ch != '\0'; ++ch)
                             name += std::isalnum(*ch) ? *ch : '_';
                           return name;
                         });

TEST(LevelImport, PutsTheFileUnderItsName) {
  MemoryFileSystem files;
  ASSERT_EQ(ImportLevel(files, "mine.brd", kLevel), kImported);
  EXPECT_EQ(files.Get("mine.brd"), kLevel);
  // The limit is inclusive: this size goes in, while one byte more is kLevelTooLarge in the
  // refused cases.
  ASSERT_EQ(ImportLevel(files, "largest.brd", std::string(kLargestImportedLevel, '1')), kImported);
  EXPECT_EQ(files.Get("largest.brd")->size(), kLargestImportedLevel);
}

TEST(LevelImport, ReplacesALevelWholeOrNotAtAll) {
  MemoryFileSystem memory;
  memory.Put("mine.brd", "old");
  test::FaultyFileSystem files(memory);
  files.FailWritesAt(1000, ENOSPC);
  EXPECT_EQ(ImportLevel(files, "mine.brd", kLevel), kDiskFull);
  // Read from the memory beneath the failing wrapper, so it shows what was really left after the
  // failed write.
  EXPECT_EQ(memory.Get("mine.brd"), "old");
  files.StopFailing();
  EXPECT_EQ(ImportLevel(files, "mine.brd", kLevel), kImported);
  EXPECT_EQ(memory.Get("mine.brd"), kLevel);
}

// The game's reader, as the page hands it in.
const LevelReader kGameReader{[](std::string_view bytes) {
                                MemoryInputFile file(bytes);
                                return CountLevelItems(file);
                              },
                              kLevelFileItems};

// Each item takes four bytes, a zero, a space and a line end, so Items(3) is 12 bytes that the
// reader counts as 3.
std::string Items(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0 \r\n";
  return text;
}

// Carries the bytes themselves, since here the content decides the result and the name stays the
// same.
struct ReadCase {
  const char* what;
  std::string bytes;
  int result;
};

// A file the reader cannot load is refused before anything is written,
// whatever else it holds; one it loads goes in, however odd its values.
TEST(LevelImport, TheGameReaderDecides) {
  // The item count is a minimum: one fewer is refused, while the leading "x" counts as an item and
  // makes one too many, which is accepted. In the Ctrl-Z case a full set follows the mark, but
  // only the 3 items before it count.
  const ReadCase cases[] = {
      {"one item short", Items(kLevelFileItems - 1), kDamagedLevel},
      {"text without separators", std::string(2060, '0'), kDamagedLevel},
      {"the data ends at Ctrl-Z", Items(3) + "\x1a" + Items(kLevelFileItems), kDamagedLevel},
      {"every item", Items(kLevelFileItems), kImported},
      {"words read as 0, and more items than a level", std::string("x ") + Items(kLevelFileItems), kImported},
  };
  for (const ReadCase& c : cases) {
    MemoryFileSystem files;
    files.Put("mine.brd", "old");
    EXPECT_EQ(ImportLevel(files, "mine.brd", c.bytes, &kGameReader), c.result) << c.what;
    // An accepted file is kept byte for byte, with the "x" not rewritten as 0; a refused one
    // leaves the old level in place.
    EXPECT_EQ(files.Get("mine.brd"), c.result == kImported ? c.bytes : "old") << c.what;
  }
}

// A file only tried is the import's answer and writes nothing, a level of
// that name left as it was.
TEST(LevelImport, ATryWritesNothing) {
  MemoryFileSystem files;
  files.Put("mine.brd", "old");
  EXPECT_EQ(ImportLevel(files, "mine.brd", kLevel, nullptr, false), kImported);
  EXPECT_EQ(ImportLevel(files, "new.brd", kLevel, nullptr, false), kImported);
  // A try still consults the reader when one is given: "1 2 3" is far short of a level's items.
  EXPECT_EQ(ImportLevel(files, "short.brd", "1 2 3", &kGameReader, false), kDamagedLevel);
  EXPECT_EQ(files.FileNames(), std::vector<std::string>{"mine.brd"});
  EXPECT_EQ(files.Get("mine.brd"), "old");
}

TEST(LevelImport, ADamagedFileKeptAsItIsOnlyWithoutTheReader) {
  MemoryFileSystem files;
  const std::string damaged = Items(3);
  EXPECT_EQ(kGameReader.countItems(damaged), 3);
  ASSERT_EQ(ImportLevel(files, "bad.brd", damaged, &kGameReader), kDamagedLevel);
  // The refused import left no file, so the bad.brd found below comes from the second call, made
  // without a reader.
  EXPECT_EQ(files.FileNames(), std::vector<std::string>{});
  ASSERT_EQ(ImportLevel(files, "bad.brd", damaged), kImported);
  EXPECT_EQ(files.Get("bad.brd"), damaged);
  // A name is refused before the reader is asked.
  EXPECT_EQ(ImportLevel(files, "a+b.brd", damaged, &kGameReader), kBadFileName);
}

}  // namespace
}  // namespace pw
