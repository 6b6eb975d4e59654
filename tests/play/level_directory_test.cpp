// The player's level directory: where it is, and how the shipped levels get
// there without ever replacing what the player has.

#include "app/play/level_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "support/level_picture.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

struct DirectoryCase {
  const char* name;
  UserEnvironment environment;
  std::optional<std::string> expected;
};

class LevelDirectoryPlace : public testing::TestWithParam<DirectoryCase> {};

TEST_P(LevelDirectoryPlace, FollowsTheDataDirectoryRules) {
  EXPECT_EQ(PlayerLevelDirectory(GetParam().environment), GetParam().expected);
}

const std::string kShare = "/.local/share/pushwright";

INSTANTIATE_TEST_SUITE_P(
    Environments, LevelDirectoryPlace,
    testing::Values(
        DirectoryCase{"DataHome", {"/data", "/home/a", "/home/p"}, "/data/pushwright"},
        DirectoryCase{"DataHomeWithoutHome", {"/data", std::nullopt, std::nullopt}, "/data/pushwright"},
        DirectoryCase{"RelativeDataHomeIgnored", {"data", "/home/a", "/home/p"}, "/home/a" + kShare},
        DirectoryCase{"EmptyDataHomeIgnored", {"", "/home/a", "/home/p"}, "/home/a" + kShare},
        DirectoryCase{"Home", {std::nullopt, "/home/a", "/home/p"}, "/home/a" + kShare},
        DirectoryCase{"HomeWithTrailingSlash", {std::nullopt, "/home/a/", "/home/p"}, "/home/a" + kShare},
        DirectoryCase{"RootHome", {std::nullopt, "/", "/home/p"}, kShare},
        DirectoryCase{
            "HomeUnsetUsesUserDatabase", {std::nullopt, std::nullopt, "/home/p"}, "/home/p" + kShare},
        DirectoryCase{"EmptyHomeUsesUserDatabase", {std::nullopt, "", "/home/p"}, "/home/p" + kShare},
        DirectoryCase{"RelativeHomeUsesUserDatabase", {std::nullopt, "home", "/home/p"}, "/home/p" + kShare},
        DirectoryCase{"NoHomeAtAll", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
        DirectoryCase{"NoUsableHome", {"rel", "rel", ""}, std::nullopt}),
    [](const testing::TestParamInfo<DirectoryCase>& p) { return p.param.name; });

// A shipped directory and a player's directory side by side.
class CopyLevels : public testing::Test {
 protected:
  CopyLevels() : shipped_(work_.path() / "shipped"), player_(work_.path() / "player") {
    fs::create_directory(shipped_);
    fs::create_directory(player_);
    for (const char* name : {"level1", "level2", "level3", "empty"}) {
      WriteBytes(shipped_ / (std::string(name) + ".brd"), std::string("shipped ") + name + "\r\n");
    }
  }

  std::string Copy() {
    std::ostringstream notes;
    CopyMissingLevels(shipped_.string(), player_.string(), notes);
    return notes.str();
  }

  std::set<std::string> PlayerNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(player_)) names.insert(entry.path().filename().string());
    return names;
  }

  TempDir work_;
  fs::path shipped_;
  fs::path player_;
};

TEST_F(CopyLevels, FirstStartCopiesEveryShippedLevelAsItIs) {
  WriteBytes(shipped_ / "README", "not a level");
  WriteBytes(shipped_ / ".hidden.brd", "not shipped");
  const mode_t mask = ::umask(0027);
  const std::string notes = Copy();
  ::umask(mask);

  EXPECT_EQ(notes, "");
  EXPECT_EQ(PlayerNames(), (std::set<std::string>{"empty.brd", "level1.brd", "level2.brd", "level3.brd"}));
  for (const std::string name : {"empty.brd", "level1.brd", "level3.brd"}) {
    EXPECT_EQ(ReadBytes(player_ / name), ReadBytes(shipped_ / name)) << name;
    EXPECT_EQ(fs::status(player_ / name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << name << ": mode 0666 less the umask";
  }
}

TEST_F(CopyLevels, WhatThePlayerHasIsNeverReplaced) {
  WriteBytes(player_ / "level1.brd", "the player's own level1");
  WriteBytes(player_ / "elsewhere.brd", "linked to");
  fs::create_symlink("elsewhere.brd", player_ / "level2.brd");
  fs::create_directory(player_ / "empty.brd");

  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / "level1.brd"), "the player's own level1");
  EXPECT_EQ(ReadBytes(player_ / "elsewhere.brd"), "linked to") << "a copy wrote through a link";
  EXPECT_TRUE(fs::is_symlink(player_ / "level2.brd"));
  EXPECT_TRUE(fs::is_directory(player_ / "empty.brd"));
  EXPECT_EQ(ReadBytes(player_ / "level3.brd"), ReadBytes(shipped_ / "level3.brd")) << "the missing one comes";
}

TEST_F(CopyLevels, DeletedLevelComesBackOnTheNextStart) {
  Copy();
  WriteBytes(player_ / "level2.brd", "saved over level2");
  fs::remove(player_ / "level3.brd");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / "level3.brd"), ReadBytes(shipped_ / "level3.brd"));
  EXPECT_EQ(ReadBytes(player_ / "level2.brd"), "saved over level2");
}

TEST_F(CopyLevels, DanglingLinkIsLeftWithANote) {
  fs::create_symlink(work_.path() / "gone" / "level1.brd", player_ / "level1.brd");
  const std::string notes = Copy();
  EXPECT_EQ(notes, "pushwright: level1.brd not copied into " + player_.string() +
                       ": a symbolic link to a missing file is in its place\n");
  EXPECT_TRUE(fs::is_symlink(player_ / "level1.brd"));
  EXPECT_FALSE(fs::exists(work_.path() / "gone")) << "nothing was written through the link";
  EXPECT_TRUE(fs::exists(player_ / "level2.brd")) << "the other levels are copied all the same";
}

TEST_F(CopyLevels, ShippedEntriesThatAreNoLevelAreSkippedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((shipped_ / "pipe.brd").c_str(), 0644), 0);  // opening it for reading would block
  fs::create_directory(shipped_ / "folder.brd");
  WriteBytes(shipped_ / "huge.brd", std::string(200 * 1024, 'x'));

  const std::string notes = Copy();
  const std::string into = " not copied into " + player_.string() + ": ";
  EXPECT_EQ(notes, "pushwright: folder.brd" + into + "not a regular file\n" +  //
                       "pushwright: huge.brd" + into + "too large for a level\n" + "pushwright: pipe.brd" +
                       into + "not a regular file\n");
  EXPECT_EQ(PlayerNames(), (std::set<std::string>{"empty.brd", "level1.brd", "level2.brd", "level3.brd"}))
      << "no partial or temporary file is left";
}

TEST_F(CopyLevels, MissingShippedDirectoryIsOneNote) {
  fs::remove_all(shipped_);
  EXPECT_EQ(Copy(), "pushwright: no shipped levels copied from " + shipped_.string() +
                        ": No such file or directory\n");
  EXPECT_TRUE(PlayerNames().empty());
}

TEST(PrepareDirectory, MakesThePlayersDirectoryPrivateAndFillsIt) {
  TempDir work;
  const fs::path shipped = work.path() / "shipped";
  fs::create_directory(shipped);
  WriteBytes(shipped / "level1.brd", "one");
  std::ostringstream notes;
  const std::string dir =
      PreparePlayerDirectory({std::nullopt, (work.path() / "home").string(), "/nowhere"}, shipped, notes);

  EXPECT_EQ(dir, (work.path() / "home" / ".local/share/pushwright").string());
  EXPECT_EQ(notes.str(), "");
  EXPECT_EQ(ReadBytes(fs::path(dir) / "level1.brd"), "one");
  for (fs::path made = dir; made != work.path(); made = made.parent_path()) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
}

TEST(PrepareDirectory, WithoutADirectoryOfTheirOwnThePlayerGetsTheShippedLevels) {
  TempDir work;
  WriteBytes(work.path() / "file", "in the way of the directory");
  struct Case {
    UserEnvironment environment;
    std::string why;
  } cases[] = {
      {{std::nullopt, std::nullopt, std::nullopt},
       "no level directory of your own: HOME is not set, nor is a home directory in the user database"},
      {{(work.path() / "file").string(), std::nullopt, std::nullopt},
       "no level directory of your own (" + work.File("file") + "/pushwright): Not a directory"},
  };
  for (const Case& c : cases) {
    std::ostringstream notes;
    EXPECT_EQ(PreparePlayerDirectory(c.environment, "/shipped/levels", notes), "/shipped/levels");
    EXPECT_EQ(notes.str(), "pushwright: " + c.why + "; playing the shipped levels in /shipped/levels\n");
  }
}

}  // namespace
}  // namespace pw::test
