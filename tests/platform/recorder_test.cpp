#include "platform/recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "board/level_file.h"
#include "game/game.h"
#include "game/session.h"
#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/script.h"
#include "support/level_picture.h"
#include "support/scripted_game.h"

namespace pw {
namespace {

class TextSink : public RecordingSink {
 public:
  void Append(std::string_view lines) override { text.append(lines); }
  std::string text;
};

size_t Count(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

// Plays `script` in a recorded session on a memory directory holding
// `files`.
std::string Recorded(const std::string& script, MemoryFileSystem& files) {
  TextSink sink;
  HeadlessBackend backend(ParseScript(script), TimeOfDay{12, 0, 0, 0});
  Session session(backend, files, &sink, "pushwright test");
  const SessionEnd end = session.Run();
  EXPECT_EQ(end.failure, nullptr) << end.message;
  return sink.text;
}

// A level file as the game writes it.
std::string LevelBytes() {
  test::TempDir dir;
  test::WriteLevel(dir.path(), "level", {{"", "#@$."}});
  return test::ReadBytes(dir.path() / "level.brd");
}

TEST(SessionRecorder, WritesALevelFileOnlyWhenItIsNewOrChanged) {
  MemoryFileSystem files;
  files.Put("level1.brd", LevelBytes());
  const std::string first = Recorded("key r\nkey r\n", files);
  EXPECT_EQ(Count(first, "read level1.brd\n"), 3u) << first;
  const size_t dataLines = Count(first, "data ");
  EXPECT_EQ(dataLines, (LevelBytes().size() + 56) / 57) << first;  // the first read's only
  EXPECT_EQ(first.rfind("# A session of pushwright test", 0), 0u);

  // Saved by the game, then read: the game knows the bytes, none written.
  const std::string saved = Recorded("mode\nkey s\nline mine\nkey l\nline mine\n", files);
  EXPECT_EQ(Count(saved, "read mine.brd\n"), 1u) << saved;
  EXPECT_EQ(Count(saved, "data "), dataLines) << saved;
}

TEST(SessionRecorder, HoldsOfAHugeLevelFileOnlyTheBytesTheGameRead) {
  MemoryFileSystem files;
  files.Put("level1.brd", LevelBytes() + std::string(8 << 20, ' '));
  files.Put("level2.brd", std::string(8 << 20, ' '));
  const std::string text = Recorded("key l\nline level2\nmodifier\n", files);
  // level1's data: the piece that holds its level; level2's: every byte up
  // to 64 KiB and not one more.
  EXPECT_LE(Count(text, "data "), (kLevelFileBound + 4096) / 56);
  EXPECT_GE(Count(text, "data "), kLevelFileBound / 57);
  EXPECT_LT(text.size(), 200u * 1024) << "the recording of two 8 MiB files";
}

// A file system whose second read of a file crashes the program, as a bug
// in the game might, after the first read gave some bytes.
class CrashingFiles : public MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(std::string_view name) override {
    if (name != "level2.brd") return MemoryFileSystem::OpenRead(name);
    class Crashing : public InputFile {
     public:
      size_t Read(char* buffer, size_t capacity) override {
        if (reads_++ > 0) throw std::runtime_error("crash");
        buffer[0] = ' ';
        buffer[1] = '5';
        return capacity < 2 ? capacity : 2;
      }

     private:
      int reads_ = 0;
    };
    return std::make_unique<Crashing>();
  }
};

TEST(SessionRecorder, HasWrittenEverythingUpToACrash) {
  CrashingFiles files;
  files.Put("level1.brd", LevelBytes());
  TextSink sink;
  // Wired by hand, as Session wires it, but with nothing to catch the
  // crash: the recording holds only what was written before it.
  SessionRecorder recorder(sink, files, "pushwright test");
  HeadlessBackend backend(ParseScript("key l\nline level2\n"), TimeOfDay{12, 0, 0, 0});
  Platform platform(backend, recorder.files());
  platform.SetObserver(&recorder);
  Game game(platform);
  EXPECT_THROW(RunGame(game), std::runtime_error);
  // The key that led to the crash and the bytes the game had read.
  const std::string& text = sink.text;
  const size_t enter = text.rfind("\nenter\n");
  ASSERT_NE(enter, std::string::npos) << text;
  EXPECT_EQ(text.substr(enter), "\nenter\nread level2.brd\ndata IDU=\n");
}

TEST(SessionRecorder, EndsWithTheSessionOrTheFailureAndWritesNothingAfter) {
  MemoryFileSystem files;
  for (const bool failed : {false, true}) {
    TextSink sink;
    SessionRecorder recorder(sink, files, "pushwright test");
    if (failed) {
      recorder.Stopped("bad\nthing");
    } else {
      recorder.Finish();
    }
    recorder.KeyTaken("x");
    recorder.ClockRead("12:00:00");
    const std::string expected =
        failed ? "# The game stopped here: bad\\x0athing\n" : "# The session ended here.\n";
    EXPECT_EQ(sink.text.substr(sink.text.size() - expected.size()), expected);
  }
}

TEST(DescriptorSink, ReportsAWriteThatFailed) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DescriptorSink sink(fd);
  sink.Append("key x\n");
  sink.Append("key y\n");
  const std::optional<os::Error> failure = sink.Close();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->err(), ENOSPC) << failure->what();
}

}  // namespace
}  // namespace pw
