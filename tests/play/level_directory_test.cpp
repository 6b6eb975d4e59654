// The player's level directory: where it is, and how the shipped levels get
// there and follow updates without ever replacing what the player has.

#include "app/play/level_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "app/play/shipped_versions.h"
#include "os/replacement.h"
#include "support/faulty_system.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"
#include "support/unprivileged.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

// One environment and the directory it must lead to; an empty `expected` means that no usable
// place can be derived from it.
struct DirectoryCase {
  const char* name;
  UserEnvironment environment;
  std::optional<std::string> expected;
};

class LevelDirectoryPlace : public testing::TestWithParam<DirectoryCase> {};

TEST_P(LevelDirectoryPlace, FollowsTheDataDirectoryRules) {
  EXPECT_EQ(PlayerLevelDirectory(GetParam().environment), GetParam().expected);
}

// What is appended to a home directory. A home of "/" or one ending in a slash must not give a
// double slash, so for "/" the result is this string itself.
const std::string kShare = "/.local/share/pushwright";

// The three values are the data directory, the home directory and the home from the user database,
// tried in that order. One that is unset, empty or relative gives way to the next, so {"rel",
// "rel", ""} leaves nothing. A data directory gets only "/pushwright" appended, a home the longer
// kShare.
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
    // Each level holds its own name, so a copy that landed under the wrong name would differ from
    // its source.
    for (const char* name : {"level1", "level2", "level3", "empty"}) {
      WriteBytes(shipped_ / (std::string(name) + ".brd"), std::string("shipped ") + name + "\r\n");
    }
  }

  // Plays the part of one start of the game and returns the notes it wrote, where an empty string
  // means that there was nothing to tell. Tests call it repeatedly for successive starts, or pass
  // a FaultySystem to step in halfway.
  std::string Copy(os::System& system = os::RealSystem()) {
    std::ostringstream notes;
    UpdateShippedLevels(shipped_.string(), player_.string(), notes, system);
    return notes.str();
  }

  // Includes hidden names, so the record and any temporary file left behind show up. A set makes
  // the comparison independent of the order in which the directory is listed.
  std::set<std::string> PlayerNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(player_)) names.insert(entry.path().filename().string());
    return names;
  }

  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both paths are built from this one.
  TempDir work_;
  fs::path shipped_;
  fs::path player_;
};

// A level is a name that ends in .brd and does not begin with a dot; README and .hidden.brd are
// passed over without a note. The extra .shipped in the player's directory is the record that the
// update itself writes.
TEST_F(CopyLevels, FirstStartCopiesEveryShippedLevelAsItIs) {
  WriteBytes(shipped_ / "README", "not a level");
  WriteBytes(shipped_ / ".hidden.brd", "not shipped");
  // 0666 less 0027 is 0640, the mode checked below. The mask belongs to the whole process, so it
  // is put back right after the copy.
  const mode_t mask = ::umask(0027);
  const std::string notes = Copy();
  ::umask(mask);

  EXPECT_EQ(notes, "");
  EXPECT_EQ(PlayerNames(),
            (std::set<std::string>{".shipped", "empty.brd", "level1.brd", "level2.brd", "level3.brd"}));
  for (const std::string name : {"empty.brd", "level1.brd", "level3.brd"}) {
    EXPECT_EQ(ReadBytes(player_ / name), ReadBytes(shipped_ / name)) << name;
    EXPECT_EQ(fs::status(player_ / name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << name << ": mode 0666 less the umask";
  }
}

// Whatever stands under a level's name counts as the player's: a file, a link to an existing file,
// even a folder. None of these is worth a note.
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

// Being absent is enough for a level to be copied again, although the record from the first start
// still names it. The saved level2 is named there too, but its bytes no longer match what was
// shipped, so it stays.
TEST_F(CopyLevels, DeletedLevelComesBackOnTheNextStart) {
  Copy();
  WriteBytes(player_ / "level2.brd", "saved over level2");
  fs::remove(player_ / "level3.brd");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / "level3.brd"), ReadBytes(shipped_ / "level3.brd"));
  EXPECT_EQ(ReadBytes(player_ / "level2.brd"), "saved over level2");
}

TEST_F(CopyLevels, DanglingLinkIsLeftWithANote) {
  // The link's own directory is missing as well, so finding "gone" afterwards would mean that the
  // update had followed the link and made it.
  fs::create_symlink(work_.path() / "gone" / "level1.brd", player_ / "level1.brd");
  const std::string notes = Copy();
  EXPECT_EQ(notes, "pushwright: level1.brd not copied into " + player_.string() +
                       ": a symbolic link to a missing file is in its place\n");
  // is_symlink looks at the link itself; exists would follow it and report a dangling link as
  // absent.
  EXPECT_TRUE(fs::is_symlink(player_ / "level1.brd"));
  EXPECT_FALSE(fs::exists(work_.path() / "gone")) << "nothing was written through the link";
  EXPECT_TRUE(fs::exists(player_ / "level2.brd")) << "the other levels are copied all the same";
}

TEST_F(CopyLevels, ShippedEntriesThatAreNoLevelAreSkippedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((shipped_ / "pipe.brd").c_str(), 0644), 0);  // opening it for reading would block
  fs::create_directory(shipped_ / "folder.brd");
  WriteBytes(shipped_ / "huge.brd", std::string(200 * 1024, 'x'));

  // The notes are expected in order of name, although the pipe was made first: a directory listing
  // by itself promises no order, and the text has to be the same on each run.
  const std::string notes = Copy();
  const std::string into = " not copied into " + player_.string() + ": ";
  EXPECT_EQ(notes, "pushwright: folder.brd" + into + "not a regular file\n" +  //
                       "pushwright: huge.brd" + into + "too large for a level\n" + "pushwright: pipe.brd" +
                       into + "not a regular file\n");
  EXPECT_EQ(PlayerNames(),
            (std::set<std::string>{".shipped", "empty.brd", "level1.brd", "level2.brd", "level3.brd"}))
      << "no partial or temporary file is left";
}

// With nothing to copy from, not even an empty record is written to the player's directory.
TEST_F(CopyLevels, MissingShippedDirectoryIsOneNote) {
  fs::remove_all(shipped_);
  EXPECT_EQ(Copy(), "pushwright: no shipped levels copied from " + shipped_.string() +
                        ": No such file or directory\n");
  EXPECT_TRUE(PlayerNames().empty());
}

// The same, with the list of every version shipped beside the levels: the
// ones shipped now and one from the release before each.
class UpdateLevels : public CopyLevels {
 protected:
  // The base class has already written the four levels, which Shipped() reads back here. Each name
  // gets two lines, the digest of its earlier text and that of its present one. The comment and
  // the blank line at the top belong to the format and must not make the list count as damaged.
  UpdateLevels() {
    std::string list = "# shipped so far\n\n";
    for (const std::string name : {"empty.brd", "level1.brd", "level2.brd", "level3.brd"}) {
      list += VersionLine(LevelDigest(Earlier(name)), name) + VersionLine(LevelDigest(Shipped(name)), name);
    }
    WriteBytes(shipped_ / "shipped-versions", list);
  }

  // Differs from the text the base class writes, so the two digests of a name differ too.
  static std::string Earlier(const std::string& name) {
    return "shipped " + name + " the release before\r\n";
  }
  std::string Shipped(const std::string& name) const { return ReadBytes(shipped_ / name); }
  std::string Record() const { return ReadBytes(player_ / ".shipped"); }
  // The record's line for a level whose copy equals the one shipped now. Joining these lines in
  // order of name gives the whole expected record, so its order is checked along with its content.
  std::string Line(const std::string& name) const { return VersionLine(LevelDigest(Shipped(name)), name); }
  // Putting a new file in place by renaming gives the name another inode, so an unchanged number
  // shows that the file was not replaced. lstat reports on the name itself, even if it is a link.
  ino_t Inode(const std::string& name) const {
    struct stat info {};
    EXPECT_EQ(::lstat((player_ / name).c_str(), &info), 0) << name;
    return info.st_ino;
  }
};

// Versions count per name and by their whole content. level1 equals its earlier version and is
// updated; level2 only begins with one, and level3 holds bytes that were shipped under another
// name, so both are taken for the player's own.
TEST_F(UpdateLevels, CopiesLeftAsShippedBeforeAreBroughtUpToDate) {
  WriteBytes(player_ / "level1.brd", Earlier("level1.brd"));
  // Mode 0600, so that the check below can tell a mode carried over from the old copy from the
  // 0666 less the umask that a new file gets.
  fs::permissions(player_ / "level1.brd", fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(player_ / "level2.brd", Earlier("level2.brd") + "and the player's change\r\n");
  WriteBytes(player_ / "level3.brd", Earlier("level2.brd"));  // shipped, but never as level3

  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / "level1.brd"), Shipped("level1.brd"));
  EXPECT_EQ(fs::status(player_ / "level1.brd").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write)
      << "the replaced copy keeps its mode";
  EXPECT_EQ(ReadBytes(player_ / "level2.brd"), Earlier("level2.brd") + "and the player's change\r\n");
  EXPECT_EQ(ReadBytes(player_ / "level3.brd"), Earlier("level2.brd"));
  EXPECT_EQ(ReadBytes(player_ / "empty.brd"), Shipped("empty.brd"));
  EXPECT_EQ(PlayerNames(),
            (std::set<std::string>{".shipped", "empty.brd", "level1.brd", "level2.brd", "level3.brd"}))
      << "no temporary file is left";
  // level2 and level3 are left out because their content is not what was shipped under those
  // names; naming them would let a later start replace them.
  EXPECT_EQ(Record(), Line("empty.brd") + Line("level1.brd")) << "the record names what is there as shipped";

  // Up to date now: the next start writes nothing.
  const ino_t level1 = Inode("level1.brd"), record = Inode(".shipped");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(Inode("level1.brd"), level1);
  EXPECT_EQ(Inode(".shipped"), record);
}

// A copy left as shipped that the player made read-only is kept as it is,
// as the game's saves keep it, without a note. Root may write any file, so
// the copy is made and updated as a user without root's rights.
TEST_F(UpdateLevels, ACopyMadeReadOnlyIsKept) {
  // The function given here reports through its string: empty for success, otherwise what went
  // wrong. It makes its own directory, so that the user it runs as owns it, unlike player_, which
  // the fixture made.
  const UnprivilegedRun run = RunUnprivileged(work_.path(), [&]() -> std::string {
    const fs::path mine = work_.path() / "mine";
    fs::create_directory(mine);
    WriteBytes(mine / "level1.brd", Earlier("level1.brd"));
    fs::permissions(mine / "level1.brd", fs::perms::owner_read | fs::perms::group_read);
    std::ostringstream notes;
    UpdateShippedLevels(shipped_.string(), mine.string(), notes, os::RealSystem());
    if (!notes.str().empty()) return "notes: " + notes.str();
    if (ReadBytes(mine / "level1.brd") != Earlier("level1.brd")) return "the read-only copy was replaced";
    // level2 arriving in the same directory shows that the update ran and could write there, so
    // level1 was kept for its mode and not because everything failed.
    return ReadBytes(mine / "level2.brd") == Shipped("level2.brd") ? "" : "level2 was not copied";
  });
  if (run.skipped) GTEST_SKIP() << run.failure;
  EXPECT_EQ(run.failure, "");
}

// The longest name a file may have leaves the temporary name no room to
// be built from it.
TEST_F(UpdateLevels, ALevelOfTheLongestNameIsCopiedAndBroughtUpToDate) {
  // 251 + 4 = 255 characters, the usual limit for one name, so adding even one character to it
  // would make the name invalid.
  const std::string longest = std::string(251, 'x') + ".brd";
  WriteBytes(shipped_ / longest, "shipped, with a long name\r\n");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / longest), Shipped(longest));

  // The list of versions does not name this level. Only the record written by the first start can
  // tell that the player's copy is an untouched one.
  WriteBytes(shipped_ / longest, "shipped again, with a long name\r\n");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(ReadBytes(player_ / longest), Shipped(longest)) << "the copy left as shipped follows";
  // The four levels of the fixture, the long one and the record.
  EXPECT_EQ(PlayerNames().size(), 6u) << "no temporary file is left";
}

// A game playing in the directory saves level1 just as the update has
// found it as shipped, before the new copy is put in place or just after:
// the save is kept either way.
TEST_F(UpdateLevels, ASaveThatLandsDuringTheUpdateIsKept) {
  // At the exchange the save is what stands under level1's name and gets swapped out, so it has to
  // be put back, with a note. At the unlink the new copy is already in place and the save simply
  // replaces it, which needs no note.
  const std::string save = "the player's save\r\n";
  const struct {
    FaultySystem::Call before;
    std::string notes;
  } moments[] = {
      {FaultySystem::Call::kRenameExchange,
       "pushwright: level1.brd not brought up to date in " + player_.string() + ": it changed meanwhile\n"},
      {FaultySystem::Call::kUnlink, ""},
  };
  for (const auto& moment : moments) {
    // The round before left the save here; without the earlier version back in place the update
    // would find nothing to replace.
    WriteBytes(player_ / "level1.brd", Earlier("level1.brd"));
    FaultySystem system;
    system.Before(moment.before, 1, [&] { os::ReplaceFile((player_ / "level1.brd").string(), save); });
    EXPECT_EQ(Copy(system), moment.notes);
    EXPECT_EQ(ReadBytes(player_ / "level1.brd"), save);
    EXPECT_EQ(PlayerNames(),
              (std::set<std::string>{".shipped", "empty.brd", "level1.brd", "level2.brd", "level3.brd"}))
        << "no temporary file is left";
  }
}

// Without a list, a copy is known as shipped only through the digest that the previous start
// recorded for it.
TEST_F(UpdateLevels, WhatAnEarlierStartCopiedFollowsALocalBuild) {
  fs::remove(shipped_ / "shipped-versions");  // the record alone tells what was shipped
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(Record(), Line("empty.brd") + Line("level1.brd") + Line("level2.brd") + Line("level3.brd"));
  WriteBytes(player_ / "level2.brd", "the player's level2\r\n");

  // Two builds in a row, because the second shows that the record was renewed. If it still held
  // the first digest, the copy made from the rebuilt level1 would pass for the player's own and
  // stop following.
  for (const char* build : {"a rebuilt", "a third build's"}) {
    WriteBytes(shipped_ / "level1.brd", std::string(build) + " level1\r\n");
    WriteBytes(shipped_ / "level2.brd", std::string(build) + " level2\r\n");
    EXPECT_EQ(Copy(), "") << build;
    EXPECT_EQ(ReadBytes(player_ / "level1.brd"), Shipped("level1.brd")) << build;
    EXPECT_EQ(ReadBytes(player_ / "level2.brd"), "the player's level2\r\n") << build;
    // level2 drops out of the record once the player has changed it, and stays out.
    EXPECT_EQ(Record(), Line("empty.brd") + Line("level1.brd") + Line("level3.brd")) << build;
  }
}

// The file behind level1's link holds exactly an earlier shipped version, so an update that judged
// by content alone would replace it. Only the dangling link gets a note, since the other two names
// do lead to something.
TEST_F(UpdateLevels, LinksAndFoldersAreNeverTouched) {
  WriteBytes(player_ / "mine.brd", Earlier("level1.brd"));
  fs::create_symlink("mine.brd", player_ / "level1.brd");
  fs::create_symlink(work_.path() / "gone.brd", player_ / "level2.brd");
  fs::create_directory(player_ / "level3.brd");

  EXPECT_EQ(Copy(), "pushwright: level2.brd not copied into " + player_.string() +
                        ": a symbolic link to a missing file is in its place\n");
  EXPECT_TRUE(fs::is_symlink(player_ / "level1.brd"));
  EXPECT_EQ(ReadBytes(player_ / "mine.brd"), Earlier("level1.brd")) << "replaced through a link";
  EXPECT_TRUE(fs::is_symlink(player_ / "level2.brd"));
  EXPECT_FALSE(fs::exists(work_.path() / "gone.brd"));
  EXPECT_TRUE(fs::is_directory(player_ / "level3.brd"));
  // The one name that holds a regular file as shipped; links and folders are not recorded,
  // whatever they lead to.
  EXPECT_EQ(Record(), Line("empty.brd"));
}

// A record that cannot be trusted gets nothing replaced: a level only it
// knows as shipped (a local build's) stays, with one note. A damaged file
// is then written anew; a link or a folder in its place is left alone.
TEST_F(UpdateLevels, DamagedRecordReplacesNothing) {
  // With the list gone, nothing but the record could mark level1 as a shipped copy.
  fs::remove(shipped_ / "shipped-versions");
  const std::string local = "a local build's level1\r\n";
  // A valid line that would allow level1 to be replaced. The damaged files below all begin with
  // it, so using just the readable part of a record would show as a lost level. In the oversize
  // case the rest is a mere comment line, which leaves the size as the only objection.
  const std::string good = VersionLine(LevelDigest(local), "level1.brd");
  struct Case {
    const char* what;
    // Puts the damaged record, or what stands in its place, at the given path.
    std::function<void(const fs::path&)> make;
    std::string reason;
    // Whether the update leaves a regular file there afterwards. It also decides whether the
    // second start is silent or repeats the note.
    bool rewritten;
  } cases[] = {
      {"cut short", [&](const fs::path& p) { WriteBytes(p, good + "0123"); }, "not a list of level versions",
       true},
      {"a line of no list", [&](const fs::path& p) { WriteBytes(p, good + "level2.brd 0123\n"); },
       "not a list of level versions", true},
      {"oversize",
       [&](const fs::path& p) { WriteBytes(p, good + "#" + std::string(kMaxVersionsBytes, ' ') + "\n"); },
       "too large", true},
      {"a link",
       [&](const fs::path& p) {
         // The record behind the link is a valid one, so it is the link itself that gets it
         // ignored.
         WriteBytes(work_.path() / "record", good);
         fs::create_symlink(work_.path() / "record", p);
       },
       "a symbolic link", false},
      {"a folder", [&](const fs::path& p) { fs::create_directory(p); }, "not a regular file", false},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link and not its target, so the record outside this directory survives
    // for the check after the loop.
    fs::remove_all(player_);
    fs::create_directory(player_);
    WriteBytes(player_ / "level1.brd", local);
    c.make(player_ / ".shipped");
    // Has to differ from `local`; with equal contents a wrong replacement could not be seen.
    WriteBytes(shipped_ / "level1.brd", "the next build's level1\r\n");

    EXPECT_EQ(Copy(), "pushwright: " + player_.string() + "/.shipped ignored: " + c.reason + "\n") << c.what;
    EXPECT_EQ(ReadBytes(player_ / "level1.brd"), local) << c.what;
    // symlink_status does not follow links; otherwise the link to a good record would count as a
    // regular file.
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(player_ / ".shipped")), c.rewritten) << c.what;
    EXPECT_EQ(Copy(),
              c.rewritten ? "" : "pushwright: " + player_.string() + "/.shipped ignored: " + c.reason + "\n")
        << c.what;
    // By now a damaged record has been written anew and is read without complaint. The level still
    // stays, because the new record does not name it: nothing trustworthy said that it was
    // shipped.
    EXPECT_EQ(ReadBytes(player_ / "level1.brd"), local) << c.what;
  }
  EXPECT_EQ(ReadBytes(work_.path() / "record"), good) << "written through a link";
}

// One bad line discards the whole list. The line that knows this level1 as an earlier version is
// still in it and must not be used, while copying missing levels needs no list.
TEST_F(UpdateLevels, DamagedListOfVersionsReplacesNothing) {
  const fs::path list = shipped_ / "shipped-versions";
  WriteBytes(list, ReadBytes(list) + "not a version\n");
  WriteBytes(player_ / "level1.brd", Earlier("level1.brd"));
  EXPECT_EQ(Copy(), "pushwright: " + list.string() + " ignored: not a list of level versions\n");
  EXPECT_EQ(ReadBytes(player_ / "level1.brd"), Earlier("level1.brd"));
  EXPECT_EQ(ReadBytes(player_ / "level2.brd"), Shipped("level2.brd"))
      << "missing levels are copied all the same";
}

// The home directory does not exist yet either, so the whole chain of directories is made here.
TEST(PrepareDirectory, MakesThePlayersDirectoryPrivateAndFillsIt) {
  TempDir work;
  const fs::path shipped = work.path() / "shipped";
  fs::create_directory(shipped);
  WriteBytes(shipped / "level1.brd", "one");
  std::ostringstream notes;
  const std::string dir =
      PreparePlayerDirectory({std::nullopt, (work.path() / "home").string(), "/nowhere"}, shipped, notes)
          .value_or("");

  EXPECT_EQ(dir, (work.path() / "home" / ".local/share/pushwright").string());
  EXPECT_EQ(notes.str(), "");
  EXPECT_EQ(ReadBytes(fs::path(dir) / "level1.brd"), "one");
  // Walks up from the level directory through share and .local to home: each of the four must have
  // mode 0700, not only the last.
  for (fs::path made = dir; made != work.path(); made = made.parent_path()) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
}

// Saves go to a private copy: the install's levels are never written, nor
// played in place (where every save would fail in a read-only install).
TEST(PrepareDirectory, WithoutADirectoryOfTheirOwnThePlayerGetsAPrivateCopy) {
  TempDir work;
  const fs::path shipped = work.path() / "shipped";
  fs::create_directory(shipped);
  WriteBytes(shipped / "level1.brd", "one");
  WriteBytes(work.path() / "file", "in the way of the directory");
  fs::create_directory(work.path() / "runtime");
  fs::create_directory(work.path() / "tmp");
  const std::string runtime = work.File("runtime"), tmp = work.File("tmp");
  // The fourth and fifth values of the environment are the runtime and the temporary directory,
  // where a private copy may go. The first case has no home to derive a directory from, the next
  // two have a plain file where the data directory should be. A relative runtime directory is
  // ignored, so the third copy lands in tmp.
  struct Case {
    UserEnvironment environment;
    std::string why;
    // The directory in which the private copy must be made.
    std::string parent;
  } cases[] = {
      {{std::nullopt, std::nullopt, std::nullopt, runtime, tmp},
       "no level directory of your own: HOME is not set, nor is a home directory in the user database",
       runtime},
      {{work.File("file"), std::nullopt, std::nullopt, runtime, tmp},
       "no level directory of your own (" + work.File("file") + "/pushwright): Not a directory",
       runtime},
      {{work.File("file"), std::nullopt, std::nullopt, "relative", tmp},
       "no level directory of your own (" + work.File("file") + "/pushwright): Not a directory",
       tmp},
  };
  for (const Case& c : cases) {
    std::ostringstream notes;
    const std::optional<std::string> dir = PreparePlayerDirectory(c.environment, shipped.string(), notes);
    ASSERT_TRUE(dir) << notes.str();
    EXPECT_EQ(fs::path(*dir).parent_path(), c.parent);
    // rfind with position 0 finds the prefix only at the start of the name. What follows it is
    // left open, since it differs from one copy to the next.
    EXPECT_EQ(fs::path(*dir).filename().string().rfind("pushwright-levels-", 0), 0u) << *dir;
    EXPECT_EQ(notes.str(),
              "pushwright: " + c.why + "; playing a copy of the shipped levels in " + *dir + "\n");
    EXPECT_EQ(ReadBytes(fs::path(*dir) / "level1.brd"), "one");
    EXPECT_EQ(fs::status(*dir).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  // Still just level1.brd: neither a record nor any other file was added to the install.
  EXPECT_EQ(std::distance(fs::directory_iterator(shipped), fs::directory_iterator()), 1)
      << "the shipped ones written";
  // The first two cases both use the runtime directory, and the second must not take over the copy
  // made by the first.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path() / "runtime"), fs::directory_iterator()), 2)
      << "each start a fresh copy";
}

// A plain file stands in for both the data and the runtime directory, so each attempt fails with
// "Not a directory". Both reasons are joined into a single note, and the empty result tells the
// caller that there is no directory to play in.
TEST(PrepareDirectory, WithNoPlaceForACopyTheCommandSaysSoInOneLine) {
  TempDir work;
  WriteBytes(work.path() / "file", "in the way");
  std::ostringstream notes;
  EXPECT_EQ(
      PreparePlayerDirectory({work.File("file"), std::nullopt, std::nullopt, work.File("file"), std::nullopt},
                             "/shipped/levels", notes),
      std::nullopt);
  EXPECT_EQ(notes.str(),
            "pushwright: no level directory of your own (" + work.File("file") +
                "/pushwright): Not a directory; nor can a copy of the shipped levels be made in " +
                work.File("file") + ": Not a directory\n");
}

}  // namespace
}  // namespace pw::test
