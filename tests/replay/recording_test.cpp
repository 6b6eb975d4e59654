// Recorded sessions replayed: a session is played on the headless game with
// the recorder attached, its recording is replayed on nothing but the
// recording (an empty directory behind it), and every snapshot and the
// final screen must come out the same. The sessions stand in for a player:
// their scripts tick where a player would wait, type ahead, mistype, and
// meet a disk that changes or fails under the game.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/dump.h"
#include "platform/headless/script.h"
#include "replay/recorded_session.h"
#include "support/faulty_file_system.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

// There is no level3, which leaves a gap in the numbered sequence for the session that steps
// through it with n.
void WriteLevels(const fs::path& dir) {
  WriteLevel(dir, "level1", {{"", "#@$.", "", "#   x"}});
  WriteLevel(dir, "level2", {{"", "", "#  @", "#  $$.", "#    .", "", "#######    ####"}});
  WriteLevel(dir, "level4", {{"", "#@ $ ."}});
  WriteLevel(dir, "level5", {{"", "", "", "#  .$@"}});
  WriteLevel(dir, "empty", {});
}

// A file system whose free space shrinks with every listing and whose
// level2 changes after the first listing, as another program might do.
class ChangingFiles : public FileSystem {
 public:
  ChangingFiles(FileSystem& inner, fs::path dir) : inner_(inner), dir_(std::move(dir)) {}
  std::unique_ptr<InputFile> OpenRead(std::string_view name) override { return inner_.OpenRead(name); }
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override { return inner_.OpenReplace(name); }
  std::string DirectoryPath() override { return inner_.DirectoryPath(); }
  std::vector<DirectoryEntry> ListDirectory() override {
    std::vector<DirectoryEntry> entries = inner_.ListDirectory();
    // The entries were fetched before this rewrite, so the first listing still describes the old
    // level2 while a later read gets the new one. The counter makes the rewrite happen once.
    if (++listings_ == 1) WriteLevel(dir_, "level2", {{"#@$$$.", "", "#.."}});
    return entries;
  }
  // Depends on the listings so far: 9000000 before the first, 8995904 after it, 8991808 after the
  // second. A replay that mixed up two listings would show the wrong figure.
  int64_t FreeBytes() override { return 9000000 - 4096 * listings_; }

 private:
  FileSystem& inner_;
  fs::path dir_;
  int listings_ = 0;
};

// Reads of `failing` stop with a device error after a few bytes.
class FailingReads : public FileSystem {
 public:
  FailingReads(FileSystem& inner, std::string failing) : inner_(inner), failing_(std::move(failing)) {}
  std::unique_ptr<InputFile> OpenRead(std::string_view name) override {
    std::unique_ptr<InputFile> file = inner_.OpenRead(name);
    // The name has to match exactly, extension included; other files pass through unwrapped.
    if (name != failing_) return file;
    return std::make_unique<Failing>(std::move(file));
  }
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override { return inner_.OpenReplace(name); }
  std::string DirectoryPath() override { return inner_.DirectoryPath(); }
  std::vector<DirectoryEntry> ListDirectory() override { return inner_.ListDirectory(); }
  int64_t FreeBytes() override { return inner_.FreeBytes(); }

 private:
  class Failing : public InputFile {
   public:
    explicit Failing(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
    size_t Read(char* buffer, size_t capacity) override {
      // The first read hands out at most 9 bytes and the next one raises, so the error strikes in
      // the middle of a file. A first read that returns 0 leaves `given_` at 0, so an empty file
      // just ends.
      if (given_ > 0) Raise(kDeviceIoError);
      given_ = inner_->Read(buffer, std::min<size_t>(capacity, 9));
      return given_;
    }

   private:
    std::unique_ptr<InputFile> inner_;
    size_t given_ = 0;
  };
  FileSystem& inner_;
  std::string failing_;
};

// One scripted session with its optional disturbances. The name also becomes part of the test's
// name, cut to 40 characters, so two sessions must already differ within those.
struct Session {
  const char* name;
  const char* script;
  // Wraps the directory's file system for the session; nullptr: as it is.
  std::function<std::unique_ptr<FileSystem>(FileSystem& disk, const fs::path& dir)> breakFiles;
  // Runs after the standard levels are written and before the game starts; nullptr leaves the
  // directory alone.
  std::function<void(const fs::path& dir)> prepare;
};

// Each script is played on both backends. A `poll` line matters to the window-like one, where it
// stands for a poll that finds no key and returns with the clock as it then is.
const Session kSessions[] = {
    {"idle before the first key and between keys, then the solve", R"(poll
poll
tick
poll
poll
tick 2
right
poll
tick
poll
space
snap
)",
     nullptr, nullptr},
    {"pushes, a wait and the solve: the seconds of the report", R"(snap
right
tick 3
tick 4
snap
space
snap
tick 2
key x
snap
)",
     nullptr, nullptr},
    {"build mode edits, a save, a load with a typed name and Backspace", R"(mode
down
space
space
right
space
key s
type mine
snap
enter
snap
key l
snap
type minx
backspace
type e
tick 5
enter
snap
)",
     nullptr, nullptr},
    {"a refused name, the wait for a key, a name in quotes", R"(key s
line a:b
snap
tick 2
modifier
snap
key l
line "level2"
snap
)",
     nullptr, nullptr},
    {"n through the sequence past a missing level, e", R"(mode
key n
snap
key n
snap
key y
snap
key n
key n
snap
key n
key n
snap
key e
)",
     nullptr, [](const fs::path& dir) { fs::remove(dir / "level3.brd"); }},
    {"keys typed ahead of the game", R"(type rrl
snap
mode
type  n
snap
)",
     nullptr, nullptr},
    {"a level file changed between two reads, the free space with it", R"(key l
snap
line level2
snap
key l
snap
line level2
snap
)",
     [](FileSystem& disk, const fs::path& dir) { return std::make_unique<ChangingFiles>(disk, dir); },
     nullptr},
    {"a save that meets a full disk", R"(mode
space
key s
line full
snap
modifier
snap
key l
line full
snap
)",
     [](FileSystem& disk, const fs::path&) {
       auto faulty = std::make_unique<FaultyFileSystem>(disk);
       faulty->FailWritesAt(10, ENOSPC);
       return faulty;
     },
     nullptr},
    {"a level file that fails to read, a missing start level", R"(snap
modifier
snap
key l
line level2
snap
modifier
snap
)",
     [](FileSystem& disk, const fs::path&) { return std::make_unique<FailingReads>(disk, "level2.brd"); },
     [](const fs::path& dir) { fs::remove(dir / "level1.brd"); }},
    // The clock moves while a prompt or a key wait is open: the key loop
    // counts that change at its first poll after it, which in a window is
    // often an empty one, before the next change.
    {"a load prompt held open across a clock change, then idle", R"(key l
type lev
tick
type el1
enter
poll
tick
poll
tick
poll
right
space
snap
)",
     nullptr, nullptr},
    {"an error wait held open across clock changes, then idle", R"(key s
line a:b
tick
tick 2
modifier
poll
tick
poll
right
space
snap
)",
     nullptr, nullptr},
    {"ticks in a finished level's wait and in a load prompt", R"(right
space
snap
poll
tick
poll
tick 3
key x
poll
tick
poll
key l
type lev
tick
line el1
poll
tick
poll
right
space
snap
)",
     nullptr, nullptr},
};

// The parameter pairs a session with the choice of backend: true for the window-like one, false
// for the headless one.
class RecordedSession : public testing::TestWithParam<std::tuple<Session, bool>> {};

TEST_P(RecordedSession, ReplaysToTheSameScreensFromTheRecordingAlone) {
  const auto& [session, windowLike] = GetParam();
  std::string recording;
  Played live;
  {
    // The session's directory is gone before the replay.
    TempDir dir;
    WriteLevels(dir.path());
    if (session.prepare) session.prepare(dir.path());
    PosixFileSystem disk(dir.path().string(), 7654321);
    // The wrappers refer to `disk` without owning it, so `disk` is declared first and destroyed
    // last.
    std::unique_ptr<FileSystem> broken = session.breakFiles ? session.breakFiles(disk, dir.path()) : nullptr;
    live = PlayRecorded(session.script, windowLike, broken ? *broken : disk, {23, 59, 50, 0}, recording);
  }
  // Setting this variable prints the recording even when the test passes.
  if (std::getenv("PUSHWRIGHT_SHOW_RECORDING") != nullptr) std::cout << recording;
  std::vector<std::string> complaints;
  const Played replayed = Replay(recording, complaints);
  // The message after << is evaluated only on failure, and then the list is not empty, so front()
  // is valid.
  EXPECT_TRUE(complaints.empty()) << complaints.front();
  EXPECT_EQ(replayed.endStatus, live.endStatus);
  // Stops here on a mismatch, since the loop below indexes both lists by the live count.
  ASSERT_EQ(replayed.snaps.size(), live.snaps.size()) << recording;
  for (size_t i = 0; i < live.snaps.size(); ++i) {
    EXPECT_TRUE(SameScreen(replayed.snaps[i], live.snaps[i])) << "snap " << i + 1 << " differs\n"
                                                              << recording;
  }
  EXPECT_TRUE(SameScreen(replayed.final, live.final)) << recording;
}

// Combine crosses the sessions with false and true, giving two tests for each session.
INSTANTIATE_TEST_SUITE_P(Sessions, RecordedSession,
                         testing::Combine(testing::ValuesIn(kSessions), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Session, bool>>& param) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name and requires it to be unique. "keys typed ahead of
                           // the game" becomes keys_typed_ahead_of_the_game_window on the
                           // window-like backend.
                           for (const char ch : std::string(std::get<0>(param.param).name).substr(0, 40)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name + (std::get<1>(param.param) ? "_window" : "_headless");
                         });

// A window session made of chance: keys, prompts typed slowly, key waits,
// empty polls and clock changes in any order, on the window-like backend.
std::string RandomWindowSession(std::mt19937& random, int events) {
  // Gives 0 to n - 1. Each choice draws from the one seeded generator, so adding, removing or
  // moving a pick changes what existing seeds produce.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto ticks = [&] {
    std::string lines;
    // Up to two tick lines, possibly none; about one in four lasts 2 to 4 seconds, the rest are
    // plain ticks.
    for (int i = pick(3); i > 0; --i)
      lines += pick(4) == 0 ? "tick " + std::to_string(2 + pick(3)) + "\n" : "tick\n";
    return lines;
  };
  // A name typed a piece at a time, the clock moving between the pieces.
  const auto typed = [&](const std::string& name) {
    std::string lines;
    for (size_t at = 0; at < name.size();) {
      // Pieces are 1 to 3 characters, and substr shortens the last one. With pieces of 3, 2 and 3,
      // "level1" is typed as "lev", "el" and "1"; `at` then stands at 8, past the end, and the
      // loop stops.
      const size_t piece = 1 + static_cast<size_t>(pick(3));
      lines += "type " + name.substr(at, piece) + "\n" + ticks();
      at += piece;
    }
    return lines + "enter\n";
  };
  // The order counts: loads pick from all six names, saves only from the last three, starting at
  // index 3. A name picked for a load may therefore be missing or refused, or may exist only
  // because of an earlier save.
  const char* names[] = {"level1", "level2", "level4", "mine", "nosuch", "a:b"};
  std::string script;
  // An event is a step, not a line: a load or save adds several lines, while case 10 may add none.
  for (int i = 0; i < events; ++i) {
    switch (pick(12)) {
      case 0: script += "poll\n"; break;
      case 1: script += ticks() + "poll\n"; break;
      case 2: script += "right\n"; break;
      case 3: script += pick(2) == 0 ? "left\n" : "down\n"; break;
      case 4: script += "space\n"; break;
      case 5: script += "modifier\n"; break;
      case 6: script += "key x\n"; break;
      case 7: script += "key l\n" + ticks() + typed(names[pick(6)]); break;
      case 8: script += "key s\n" + ticks() + typed(names[3 + pick(3)]); break;
      case 9: script += pick(2) == 0 ? "mode\n" : "key r\n"; break;
      case 10: script += ticks(); break;
      case 11: script += "snap\n"; break;
    }
  }
  // The closing snap puts a picture after the last event, even if chance chose no snap before.
  return script + "snap\n";
}

TEST(RecordedRandomSession, ReplaysToTheSameScreensInEveryInterleaving) {
  const char* seedText = std::getenv("PUSHWRIGHT_RANDOM_SEED");
  // With the variable set only that seed runs, which repeats a reported failure; without it, seeds
  // 1 to 100 run.
  const unsigned first = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 1;
  const unsigned sessions = seedText != nullptr ? 1 : 100;
  for (unsigned seed = first; seed < first + sessions; ++seed) {
    std::mt19937 random(seed);
    const std::string script = RandomWindowSession(random, 120);
    std::string recording;
    Played live;
    {
      TempDir dir;
      WriteLevels(dir.path());
      PosixFileSystem disk(dir.path().string(), 7654321);
      // The clock starts ten seconds before midnight, so a session whose ticks add up to ten or
      // more also carries the clock across the change of day.
      live = PlayRecorded(script, true, disk, {23, 59, 50, 0}, recording);
    }
    std::vector<std::string> complaints;
    const Played replayed = Replay(recording, complaints);
    const std::string again = "seed " + std::to_string(seed) +
                              " (PUSHWRIGHT_RANDOM_SEED=" + std::to_string(seed) + " repeats it)\n";
    EXPECT_TRUE(complaints.empty()) << again << complaints.front();
    ASSERT_EQ(replayed.snaps.size(), live.snaps.size()) << again << script;
    for (size_t i = 0; i < live.snaps.size(); ++i) {
      // An ASSERT ends the whole test at the first difference, so the log holds the script and
      // recording of one seed rather than of many.
      ASSERT_TRUE(SameScreen(replayed.snaps[i], live.snaps[i])) << again << "snap " << i + 1 << " differs\n"
                                                                << script << "---- recorded:\n"
                                                                << recording;
    }
    ASSERT_TRUE(SameScreen(replayed.final, live.final)) << again << script;
  }
}

int RunReplay(const fs::path& script, const fs::path& dir, const fs::path& out, std::string& log) {
  // The log lies beside `out`, not in it. The shell opens it before the program starts, so the
  // parent of `out` must already exist.
  const fs::path logFile = out.parent_path() / "replay.log";
  const std::string command = std::string(PUSHWRIGHT_REPLAY_PROGRAM) + " " + script.string() + " --dir " +
                              dir.string() + " --out " + out.string() + " >" + logFile.string() + " 2>&1";
  const int raw = std::system(command.c_str());
  log = ReadBytes(logFile);
  // std::system returns a wait status, not an exit code. A run that did not exit normally gives
  // -1, which matches none of the codes the tests expect.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Drops the lines from the first that starts with `from` up to the next
// that starts with none of `within`.
std::string WithoutLines(const std::string& text, const std::string& from, std::vector<std::string> within) {
  std::string out;
  bool dropping = false;
  bool dropped = false;
  for (size_t at = 0; at < text.size();) {
    // `end` lies just past the newline and is where the next line starts, so `text` must end with
    // a newline.
    const size_t end = text.find('\n', at) + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    // `dropped` stays set, so only the first match is removed. With "data " and {"data"}, the
    // first block of data lines goes and later blocks stay.
    if (!dropped && line.rfind(from, 0) == 0) {
      dropping = dropped = true;
      continue;
    }
    if (dropping && std::any_of(within.begin(), within.end(),
                                [&](const std::string& w) { return line.rfind(w, 0) == 0; })) {
      continue;
    }
    // The first line outside the block ends the dropping for good. With an empty `within`, that is
    // the line right after the match, so a single line is removed.
    dropping = false;
    out += line;
  }
  return out;
}

// Unlike the tests above, these replay through the replay program itself, run as a separate
// process, and check its exit status and its messages as well as the screen.
class RecordingReplay : public testing::Test {
 protected:
  // Records a session that loads level2 and saves it as "mine".
  void SetUp() override {
    // Deleted when SetUp returns, so afterwards the levels survive only in the recording, and
    // `levels_` starts out empty.
    TempDir dir;
    WriteLevels(dir.path());
    PosixFileSystem disk(dir.path().string(), 7654321);
    live_ = PlayRecorded("key l\nline level2\nmode\nspace\nkey s\nline mine\n", false, disk, {9, 30, 0, 0},
                         recording_);
    fs::create_directories(levels_);
  }
  // Hides the free function Replay within the fixture. Each call writes over the same script, log
  // and output directory, so Final() has to be read before the next call.
  int Replay(const std::string& recording, std::string& log) {
    WriteBytes(work_.path() / "session.txt", recording);
    return RunReplay(work_.path() / "session.txt", levels_, work_.path() / "out", log);
  }
  Framebuffer Final() { return ReadIndexDump((work_.path() / "out" / "final.idx").string()); }

  TempDir work_;
  // Built from `work_`, so it must stay declared after it: members are initialized in the order of
  // their declaration.
  fs::path levels_ = work_.path() / "levels";
  std::string recording_;
  Played live_;
};

TEST_F(RecordingReplay, NeedsNoLevelDirectoryAndWritesNothingIntoIt) {
  std::string log;
  EXPECT_EQ(Replay(recording_, log), 0) << log;
  // A recording that lacks nothing is replayed without a word of output.
  EXPECT_EQ(log, "");
  EXPECT_TRUE(SameScreen(Final(), live_.final));
  EXPECT_TRUE(fs::is_empty(levels_)) << "the replay's save went to the level directory";
}

TEST_F(RecordingReplay, SaysWhatItLacksAndReadsItFromTheLevelDirectory) {
  WriteLevels(levels_);
  // The first case takes away the bytes but leaves the line that announces the read; the second
  // takes away the read of level2 together with its bytes.
  const struct {
    const char* name;
    std::string recording;
    const char* complaint;
  } cases[] = {
      {"bytes", WithoutLines(recording_, "data ", {"data"}), "lacks the bytes of level1.brd (line "},
      {"file", WithoutLines(recording_, "read level2.brd", {"data"}), "lacks the level file level2.brd;"},
  };
  for (const auto& c : cases) {
    std::string log;
    // Status 3 marks a replay that ran to its end but had to do without something from the
    // recording.
    EXPECT_EQ(Replay(c.recording, log), 3) << c.name << "\n" << log;
    EXPECT_NE(log.find(c.complaint), std::string::npos) << c.name << "\n" << log;
    // Counting newlines checks that a gap is reported on exactly one line, with no follow-up
    // complaints.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The directory holds the same levels: the screens are the same.
    EXPECT_TRUE(SameScreen(Final(), live_.final)) << c.name;
  }
}

// A save the recording lacks is kept in memory, never written into the
// level directory; one whose name the rules refuse is refused as the game
// refuses it anywhere, and the line says so.
TEST_F(RecordingReplay, SaysWhatBecameOfASaveItLacks) {
  // The empty list removes the write line alone and keeps whatever follows it.
  const std::string withoutSave = WithoutLines(recording_, "write mine.brd", {});
  // The script gave the name as one `line`, but the recording holds it key by key. The second case
  // swaps these keys for a refused name, and the assertion below fails if the recorded form ever
  // changes.
  const std::string typedName = "key m\nkey i\nkey n\nkey e\nenter\n";
  const size_t typed = withoutSave.find(typedName);
  ASSERT_NE(typed, std::string::npos) << withoutSave;
  const struct {
    const char* name;
    std::string recording;
    const char* complaint;
  } cases[] = {
      {"kept", withoutSave, "the recording has no save of mine.brd here; the replay keeps it in memory\n"},
      {"refused", std::string(withoutSave).replace(typed, typedName.size(), "line ../r6\n"),
       "the recording has no save of ../r6.brd here; the name is refused as in any directory (error 64), "
       "and nothing is kept\n"},
  };
  for (const auto& c : cases) {
    std::string log;
    EXPECT_EQ(Replay(c.recording, log), 3) << c.name << "\n" << log;
    EXPECT_NE(log.find(c.complaint), std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(fs::is_empty(levels_)) << c.name;
    // Joined to `levels_`, "../r6" would land here, one level up, so this catches a save that
    // escapes the level directory.
    EXPECT_FALSE(fs::exists(work_.path() / "r6.brd")) << c.name;
  }
}

}  // namespace
}  // namespace pw::test
