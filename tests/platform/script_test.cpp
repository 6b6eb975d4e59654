/*
 * Checks how script text becomes key, tick, snap and modifier events, and how a recording's lines
 * become the answers a replayed file system gives. ParseScript is used for plain scripts;
 * ParseScriptText also returns the recording, held apart from the events. Refused text must throw
 * a ScriptError that carries the number of the offending line. The last test feeds a parsed
 * recording to RecordedFileSystem and bounds the heap bytes that parsing and replaying take.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/memory_file_system.h"
#include "platform/headless/recorded_file_system.h"
#include "platform/keys.h"
#include "platform/script_format.h"
#include "support/allocation_meter.h"

namespace pw {
namespace {

// Parses a single line and gives the keys of its one event. The size check does not stop the test,
// so a line that yields no event returns an empty list instead of indexing past the end.
std::vector<KeyText> KeysOf(const std::string& line) {
  const auto events = ParseScript(line + "\n");
  EXPECT_EQ(events.size(), 1u) << line;
  return events.empty() ? std::vector<KeyText>{} : events[0].keys.ToVector();
}

// The arrow and ext keys are two characters, a NUL and a scan code, so their literals need the
// explicit length 2; without it the text would end at the NUL. In "key  " the second space is the
// key itself, and in "key #" the # does not start a comment.
TEST(ParseScript, TurnsEachKeyLineIntoItsKeyTexts) {
  const auto ch = [](int code) { return KeyText(1, static_cast<char>(code)); };
  const struct {
    const char* line;
    std::vector<KeyText> keys;
  } cases[] = {
      {"up", {KeyText("\0H", 2)}},
      {"down", {KeyText("\0P", 2)}},
      {"left", {KeyText("\0K", 2)}},
      {"right", {KeyText("\0M", 2)}},
      {"space", {" "}},
      {"enter", {ch(13)}},
      {"backspace", {ch(8)}},
      {"escape", {ch(27)}},
      {"mode", {ch(156)}},
      {"key e", {"e"}},
      {"key  ", {" "}},
      {"key #", {"#"}},
      {"code 0", {ch(0)}},
      {"code 255", {ch(255)}},
      {"ext 59", {KeyText("\0;", 2)}},
      {"type ab c", {"a", "b", " ", "c"}},
      {"line x", {"x", ch(13)}},
      {"line", {ch(13)}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(c.line), c.keys) << c.line;
}

TEST(ParseScript, ReadsTicksSnapsAndModifiersAndSkipsCommentsAndBlanks) {
  const auto events = ParseScript("# a comment\n\n   \ntick\ntick 30\r\nsnap\nmodifier\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, ScriptEvent::Kind::kTick);
  EXPECT_EQ(events[0].seconds, 1);
  EXPECT_EQ(events[0].line, 4);
  EXPECT_EQ(events[1].seconds, 30);
  EXPECT_EQ(events[2].kind, ScriptEvent::Kind::kSnap);
  EXPECT_EQ(events[3].kind, ScriptEvent::Kind::kModifier);
}

TEST(ParseScript, NamesTheLineOfTheFirstMistake) {
  const char* bad[] = {"jump",   "up now",     "key",    "key ab",   "code 256", "code -1",
                       "code x", "ext",        "tick 0", "tick 1.5", "tick x",   "type",
                       "snap 2", "modifier x", "Up",     "space "};
  for (const char* line : bad) {
    try {
      ParseScript(std::string("up\n# fine\n") + line + "\n");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.line(), 3) << line;
      EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos);
    }
  }
}

// The game takes a line's keys all at once, so one line may not type more
// than kMaxLineKeys of them; up to that the keys are all there, in order.
TEST(ParseScript, TypesAtMostTheLimitOfKeysInOneLine) {
  // A "line" also types Enter, which counts towards the limit: 65535 characters and Enter are
  // accepted, 65536 characters and Enter are not. A "type" line has room for all 65536.
  const std::string most(kMaxLineKeys, 'x');
  const struct {
    std::string line;
    bool accepted;
  } cases[] = {
      {"type " + most, true},
      {"type " + most + "y", false},
      {"line " + most.substr(1), true},
      {"line " + most, false},
  };
  for (const auto& c : cases) {
    try {
      const auto events = ParseScript("up\n" + c.line + "\n");
      ASSERT_TRUE(c.accepted) << c.line.size();
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[1].keys.size(), kMaxLineKeys);
      EXPECT_EQ(events[1].keys.At(kMaxLineKeys - 2), "x");
      // The last key tells the two accepted rows apart: Enter for "line", another x for "type".
      EXPECT_EQ(events[1].keys.At(kMaxLineKeys - 1), c.line[0] == 'l' ? kEnterKey : "x");
    } catch (const ScriptError& error) {
      EXPECT_FALSE(c.accepted) << c.line.size();
      EXPECT_EQ(error.line(), 2);
      EXPECT_NE(std::string(error.what()).find("at most 65536 keys"), std::string::npos) << error.what();
    }
  }
}

TEST(ParseScriptText, KeepsARecordingsLinesApartFromTheFeed) {
  const ParsedScript script = ParseScriptText(
      "read level1.brd\n"
      "data TWE=\n"
      "data\n"
      "data YQ==\n"
      "clock 23:59:50\n"
      "key l\n"
      "directory /home/me/my\\x20levels\n"
      "listing\n"
      "entry level1.brd\n"
      "entry source/\n"
      "free 123456\n"
      "read a\\x0ab.brd\n"
      "fault 53\n"
      "tick 2\n"
      "read level2.brd\n"
      "data YQ==\n"
      "fault 57 read\n"
      "write mine.brd\n"
      "fault 61 write\n"
      "listing\n"
      "fault 76\n");
  // Only "key l" and "tick 2" feed the game; the clock, the directory and the file answers go to
  // the recording.
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[0].keys, std::vector<KeyText>{"l"});
  EXPECT_EQ(script.events[1].kind, ScriptEvent::Kind::kTick);
  const Recording& r = script.recording;
  ASSERT_TRUE(r.clock);
  EXPECT_EQ(r.clock->hours * 10000 + r.clock->minutes * 100 + r.clock->seconds, 235950);
  EXPECT_EQ(r.directory, "/home/me/my levels");
  ASSERT_EQ(r.answers.size(), 7u);
  using Kind = FileAnswer::Kind;
  using Stage = FileAnswer::Stage;
  EXPECT_EQ(r.answers[0].kind, Kind::kRead);
  // Each data line is decoded by itself, so padding may occur midway: "TWE=" gives "Ma", the empty
  // line adds nothing and "YQ==" gives "a".
  EXPECT_EQ(r.answers[0].bytes, "Maa");
  EXPECT_EQ(r.answers[1].kind, Kind::kListing);
  ASSERT_EQ(r.answers[1].entries.size(), 2u);
  EXPECT_FALSE(r.answers[1].entries[0].isDirectory);
  // The trailing slash marks a directory and is not kept in the name.
  EXPECT_EQ(r.answers[1].entries[1].name, "source");
  EXPECT_TRUE(r.answers[1].entries[1].isDirectory);
  EXPECT_EQ(r.answers[2].freeBytes, 123456);
  EXPECT_EQ(r.answers[3].name, "a\nb.brd");
  // A fault that names no stage belongs to the open, so this read has no bytes at all, unlike the
  // next one, which keeps the "a" it got before its read failed.
  EXPECT_EQ(r.answers[3].faultStage, Stage::kOpen);
  EXPECT_EQ(r.answers[3].faultCode, 53);
  EXPECT_EQ(r.answers[3].bytes, std::nullopt);
  EXPECT_EQ(r.answers[4].faultStage, Stage::kRead);
  EXPECT_EQ(r.answers[4].bytes, "a");
  EXPECT_EQ(r.answers[5].kind, Kind::kWrite);
  EXPECT_EQ(r.answers[5].faultStage, Stage::kWrite);
  EXPECT_EQ(r.answers[6].faultStage, Stage::kOpen);
}

// In each entry the last line is the mistake and the lines before it are valid, since some lines
// are wrong only for what they follow, such as data after a failed open or a second clock.
TEST(ParseScriptText, NamesTheLineOfAMisplacedOrBadRecordingLine) {
  const char* bad[] = {
      "clock 24:00:00",
      "clock 12:00",
      "directory",
      "read",
      "read bad\\q",
      "data TWE=",
      "listing x",
      "entry a.brd",
      "free -1",
      "free lots",
      "fault 53",
      "read a\nfault 57 write",
      "write a\nfault 61 read",
      "read a\ndata !!!!",
      "read a\ndata TWE=\nfault 57",
      "read a\nfault 53\ndata",
      "read a\nfault 0",
      "read a\nfault 53\nfault 53",
      "clock 12:00:00\nclock 12:00:00",
  };
  for (const char* lines : bad) {
    const std::string text = std::string("up\n") + lines + "\n";
    // Equals the number of newlines, as every line ends with one: "up" and a one-line entry make
    // 2, the line of the mistake.
    const int last = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
    try {
      ParseScriptText(text);
      ADD_FAILURE() << "accepted: " << lines;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.line(), last) << lines;
    }
  }
}

// A recording of a session that read a big level file: its data lines,
// then `reads` more reads of the same file without data (each one "the
// bytes the game last read").
std::string BigRecording(size_t bytes, int reads) {
  std::string text = "read big.brd\n";
  const std::string piece(57, 'x');
  // Writes whole 57-byte pieces, so the file's size is rounded up to a multiple of 57.
  for (size_t at = 0; at < bytes; at += piece.size()) text += "data " + EncodeBase64(piece) + "\n";
  for (int i = 0; i < reads; ++i) text += "read big.brd\n";
  return text;
}

// What replaying a recording costs is measured in heap bytes, not seconds:
// gathering a file's data lines, or opening the file again, must never copy
// everything gathered before.
TEST(ReplayedRecording, CostsMemoryInProportionToItsSize) {
  constexpr size_t kData = 1024 * 1024;
  const std::string text = BigRecording(kData, 200);
  ParsedScript script;
  const size_t parsing = test::BytesAllocatedBy([&] { script = ParseScriptText(text); });
  ASSERT_EQ(script.recording.answers.size(), 201u);
  ASSERT_TRUE(script.recording.answers[0].bytes);
  // 1048576 leaves 4 when divided by 57, so the last piece goes 53 bytes over, to 1048629. The sum
  // holds only while 57 does not divide kData.
  EXPECT_EQ(script.recording.answers[0].bytes->size(), kData + 57 - kData % 57);
  // The text is about 1.5 MB, so the bound is near 24 MB; copying all earlier data again for each
  // of the 18397 data lines would take gigabytes.
  EXPECT_LT(parsing, 16 * text.size()) << "the data lines are copied over and over";

  MemoryFileSystem nothing;
  size_t replaying = 0;
  {
    // Built outside the measured block, so that only the opens and the reads count.
    RecordedFileSystem files(script.recording, nothing, nullptr);
    replaying = test::BytesAllocatedBy([&] {
      for (int i = 0; i < 201; ++i) {
        std::unique_ptr<InputFile> file = files.OpenRead("big.brd");
        char first[8];
        // Eight bytes are enough to show that a read recorded without data still gives the file's
        // content, and they keep the cost to that of opening.
        ASSERT_EQ(file->Read(first, sizeof first), sizeof first);
        EXPECT_EQ(first[0], 'x');
      }
    });
  }
  // A full copy at each of the 201 opens would take about 210 MB, far above the bound.
  EXPECT_LT(replaying, 16 * text.size()) << "each open copies the whole file";
}

}  // namespace
}  // namespace pw
