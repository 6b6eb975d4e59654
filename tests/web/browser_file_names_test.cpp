#include "platform/web/browser_file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

TEST(BrowserFileNames, SpellEachHighByteAsTheCharacterTheScreenShows) {
  const struct {
    std::string game;
    std::string browser;
  } cases[] = {
      {"level1.brd", "level1.brd"},
      {"caf\x82.brd", "caf\xC3\xA9.brd"},  // e-acute
      {"caf\x8a.brd", "caf\xC3\xA8.brd"},  // e-grave
      {"\x9c", "\xC2\xA3"},                // the pound sign, the mode key's character
      {"a\xdb/b", "a\xE2\x96\x88/b"},      // a full block, in a directory's name
      {"\x7f\x01", "\x7f\x01"},            // below 128 the bytes stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowserFileName(c.game), c.browser) << c.game;
    EXPECT_EQ(GameFileName(c.browser), c.game) << c.game;
  }
}

TEST(BrowserFileNames, EveryByteComesBackAndNoTwoShareAName) {
  std::vector<std::string> names;
  for (int byte = 1; byte < 256; ++byte) {
    const std::string game = "x" + std::string(1, static_cast<char>(byte)) + "y";
    names.push_back(BrowserFileName(game));
    EXPECT_EQ(GameFileName(names.back()), game) << byte;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(BrowserFileNames, NamesNoByteIsSpeltAsKeepTheirBytes) {
  for (const std::string foreign : {
           "caf\xEF\xBF\xBD.brd",  // U+FFFD, left by a save before names were spelt
           "\xE2\x98\xBA",         // U+263A, which the screen shows for byte 1
           "\xC3",                 // a cut-off sequence
           "\xC0\xA9",             // an overlong one
       }) {
    EXPECT_EQ(GameFileName(foreign), foreign);
  }
}

// The real file system with the browser's spelling: two names that differ
// only beyond ASCII are two files, and the listing gives the game's names.
class SpeltFileSystem : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;

 protected:
  std::string SystemName(std::string_view name) const override { return BrowserFileName(name); }
  std::string GameName(std::string_view systemName) const override { return GameFileName(systemName); }
};

TEST(BrowserFileNames, TwoLevelsThatDifferBeyondAsciiKeepTwoFiles) {
  test::TempDir dir;
  SpeltFileSystem files(dir.path().string());
  for (const char* name : {"caf\x82.brd", "caf\x8a.brd"}) {
    auto out = files.OpenReplace(name);
    out->Write(name);
    out->Commit();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "caf\xC3\xA9.brd"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "caf\xC3\xA8.brd"));
  std::vector<std::string> listed;
  for (const DirectoryEntry& entry : files.ListDirectory()) listed.push_back(entry.name);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"caf\x82.brd", "caf\x8a.brd"}));
  char buffer[16] = {};
  const size_t got = files.OpenRead("caf\x8a.brd")->Read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got), "caf\x8a.brd");
}

}  // namespace
}  // namespace pw
