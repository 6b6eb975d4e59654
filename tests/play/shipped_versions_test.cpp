// The versions of the shipped levels: the digest, the lists' form, and the
// list shipped beside the levels, which must name every version of every
// level the game has shipped, or players keep an old level for ever.

#include "app/play/shipped_versions.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <sstream>

#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

TEST(LevelDigest, IsSixtyFourBitFnv1a) {
  EXPECT_EQ(LevelDigest(""), 0xcbf29ce484222325u);
  EXPECT_EQ(LevelDigest("a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(LevelDigest("foobar"), 0x85944171f73967e8u);
  EXPECT_EQ(LevelDigest("\xff\x80"), LevelDigest(std::string("\xff\x80"))) << "bytes, not signed chars";
  EXPECT_NE(LevelDigest(std::string("\0", 1)), LevelDigest(""));
}

TEST(LevelVersions, ReadWhatTheyWrite) {
  const LevelVersions versions{{"level1.brd", {0x0123456789abcdefu, 1}}, {"my level.brd", {~0ull}}};
  const std::string text = FormatLevelVersions(versions);
  EXPECT_EQ(text,
            "0000000000000001 level1.brd\n"
            "0123456789abcdef level1.brd\n"
            "ffffffffffffffff my level.brd\n");
  EXPECT_EQ(ParseLevelVersions(text), versions);
  EXPECT_EQ(ParseLevelVersions("# a comment\n\n" + text + "# the end\n"), versions);
  EXPECT_EQ(ParseLevelVersions(""), LevelVersions{});
}

TEST(LevelVersions, AnyLineOutOfFormDamagesTheWholeList) {
  const std::string good = "0123456789abcdef level1.brd\n";
  for (const std::string bad : {
           "0123456789abcdef level1.brd",       // cut short: no final newline
           "0123456789ABCDEF level1.brd\n",     // capitals
           "0123456789abcde level1.brd\n",      // fifteen digits
           "0123456789abcdef0 level1.brd\n",    // seventeen
           "0123456789abcdeg level1.brd\n",     // no hexadecimal digit
           "0123456789abcdef  level1.brd\n",    // two spaces
           "0123456789abcdef\tlevel1.brd\n",    // a tab
           "0123456789abcdef level1.brd\r\n",   // a carriage return
           "0123456789abcdef\n",                // no name
           "0123456789abcdef \n",               // an empty name
           "0123456789abcdef level1.txt\n",     // no level
           "0123456789abcdef .hidden.brd\n",    // hidden
           "0123456789abcdef ../level1.brd\n",  // a path
           "0123456789abcdef .brd\n",           // nothing before .brd
           " 0123456789abcdef level1.brd\n",    // indented
           "level1.brd 0123456789abcdef\n",     // the other way round
       }) {
    EXPECT_EQ(ParseLevelVersions(good + bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ParseLevelVersions("0123456789abcdef " + std::string(252, 'x') + ".brd\n"), std::nullopt)
      << "a name longer than a file name can be";
}

// The list shipped beside the levels.
const fs::path kSource = PUSHWRIGHT_SOURCE_DIR;
const fs::path kLevels = kSource / "levels";

LevelVersions ShippedList() {
  const std::optional<LevelVersions> list = ParseLevelVersions(ReadBytes(kLevels / "shipped-versions"));
  EXPECT_TRUE(list) << "levels/shipped-versions is damaged";
  return list.value_or(LevelVersions{});
}

bool Listed(const LevelVersions& list, const std::string& name, uint64_t digest) {
  const auto found = list.find(name);
  return found != list.end() && found->second.contains(digest);
}

TEST(ShippedVersionList, NamesEveryShippedLevelAsItIsNow) {
  const LevelVersions list = ShippedList();
  int levels = 0;
  for (const auto& entry : fs::directory_iterator(kLevels)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".brd")) continue;
    ++levels;
    const uint64_t digest = LevelDigest(ReadBytes(entry.path()));
    EXPECT_TRUE(Listed(list, name, digest))
        << name << " changed: add this line to levels/shipped-versions, and keep the others:\n"
        << VersionLine(digest, name);
  }
  EXPECT_GT(levels, 0);
}

// What `command` prints, or nothing when it fails.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every version that ever stood in levels/ may be in a player's directory,
// copied by a release or by a local build of that commit.
TEST(ShippedVersionList, NamesEveryVersionInTheHistory) {
  const std::string git = "git -C '" + kSource.string() + "' ";
  // Only the tree's own repository: an export inside another one is none.
  if (Output(git + "rev-parse --show-prefix 2>/dev/null") != "\n")
    GTEST_SKIP() << kSource << " is no git work tree";
  const std::optional<std::string> commits = Output(git + "log --format=%H -- levels");
  ASSERT_TRUE(commits);
  const LevelVersions list = ShippedList();
  std::string missing;
  for (const std::string& commit : Lines(*commits)) {
    const std::optional<std::string> files = Output(git + "ls-tree --name-only " + commit + " levels/");
    ASSERT_TRUE(files) << commit;
    for (const std::string& path : Lines(*files)) {
      if (!path.ends_with(".brd")) continue;
      const std::optional<std::string> bytes = Output(git + "show " + commit + ":" + path);
      ASSERT_TRUE(bytes) << commit << ":" << path;
      const std::string name = fs::path(path).filename().string();
      const std::string line = VersionLine(LevelDigest(*bytes), name);
      if (!Listed(list, name, LevelDigest(*bytes)) && missing.find(line) == std::string::npos)
        missing += line;
    }
  }
  EXPECT_EQ(missing, "") << "levels/shipped-versions lacks versions shipped before; add these lines";
}

}  // namespace
}  // namespace pw::test
