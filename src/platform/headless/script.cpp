/*
 * Turns the text of a script into events for the keyboard and clock, and into recorded answers for
 * the file system. ParseScriptText offers each line to RecordingReader first; a keyword it does
 * not know goes to ParseLine, which makes one event of it. The reader carries state from line to
 * line: a read, write or listing line opens an answer, and later data, entry and fault lines add
 * to it, even with key or tick lines in between. Bad lines raise ScriptError with their line
 * number.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "os/shown_text.h"
#include "platform/headless/headless_backend.h"
#include "platform/keys.h"
#include "platform/script_format.h"
#include "platform/text_lines.h"

namespace pw {
namespace {

// Ten years of 365 days, 315360000 seconds: the most one tick may add, far below what the clock's
// long long can hold.
constexpr long long kMaxTick = 10LL * 365 * 24 * 3600;

// An extended key is a zero byte followed by its scan code; an ordinary key is a single byte.
bool IsExtended(const KeyText& key) {
  return key.size() == 2 && key[0] == '\0';
}

}  // namespace

void ScriptKeys::push_back(const KeyText& key) {
  // Tested before the kind of key is looked at, so nothing may follow an extended key, not even
  // another one. This keeps the order of the keys known though the scan code is stored apart from
  // the ordinary bytes.
  if (extended_) throw std::logic_error("a script line's extended key comes last");
  if (IsExtended(key)) {
    extended_ = true;
    scan_ = key[1];
  } else {
    if (key.size() != 1) throw std::logic_error("a key is one byte or an extended key");
    ordinary_.push_back(key[0]);
  }
}

namespace {

// The whole text must be the number: "12x" fails because parsing stops at the x, and a leading
// space or plus sign fails too. `out` may have changed even on false, as with 300 against a limit
// of 255.
bool ParseNumber(std::string_view text, long long low, long long high, long long& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

ScriptEvent ParseLine(std::string_view keyword, std::string_view argument, bool hasArgument, int number) {
  ScriptEvent event;
  event.line = number;
  // It always throws; the return type only lets branches write `return fail(...)`.
  const auto fail = [&](const std::string& why) -> ScriptEvent { throw ScriptError(number, why); };
  const auto noArgument = [&] {
    if (hasArgument) fail("'" + std::string(keyword) + "' takes no argument");
  };
  // Key names are looked up first, so a name in that table wins over a keyword below.
  if (const auto named = ScriptKeyNames().find(keyword); named != ScriptKeyNames().end()) {
    noArgument();
    event.keys = {named->second};
  } else if (keyword == "key") {
    if (argument.size() != 1) return fail("'key' needs exactly one character");
    event.keys = {CharKey(static_cast<unsigned char>(argument[0]))};
  } else if (keyword == "code" || keyword == "ext") {
    long long code = 0;
    if (!ParseNumber(argument, 0, 255, code))
      return fail("'" + std::string(keyword) + "' needs a number 0..255");
    event.keys = {keyword == "code" ? CharKey(static_cast<int>(code)) : ExtendedKey(static_cast<int>(code))};
  } else if (keyword == "type" || keyword == "line") {
    if (keyword == "type" && argument.empty()) return fail("'type' needs a text");
    // The Enter that 'line' adds counts as a key: a text of exactly kMaxLineKeys bytes is accepted
    // by 'type' but not by 'line'.
    if (argument.size() + (keyword == "line") > kMaxLineKeys) {
      return fail("a line types at most " + std::to_string(kMaxLineKeys) + " keys");
    }
    for (const char ch : argument) event.keys.push_back(KeyText(1, ch));
    // With an empty text this is the only key, so a bare 'line' just presses Enter.
    if (keyword == "line") event.keys.push_back(kEnterKey);
  } else if (keyword == "modifier") {
    noArgument();
    event.kind = ScriptEvent::Kind::kModifier;
  } else if (keyword == "tick") {
    event.kind = ScriptEvent::Kind::kTick;
    event.seconds = 1;
    // A bare 'tick' keeps the one second set above. A space with no number after it counts as an
    // argument and is refused.
    if (hasArgument && !ParseNumber(argument, 1, kMaxTick, event.seconds)) {
      return fail("'tick' needs a whole number of seconds from 1");
    }
  } else if (keyword == "snap") {
    noArgument();
    event.kind = ScriptEvent::Kind::kSnap;
  } else if (keyword == "poll") {
    noArgument();
    event.kind = ScriptEvent::Kind::kPoll;
  } else {
    return fail("unknown keyword '" + os::ShownText(keyword) + "'");
  }
  return event;
}

// Reads the lines of a recording into `recording`.
class RecordingReader {
 public:
  RecordingReader(Recording& recording) : recording_(recording) {}

  // False when `keyword` starts no recording line.
  bool Read(std::string_view keyword, std::string_view argument, bool hasArgument, int number) {
    // Stored before any parsing, since Fail and Answer take the line number from here.
    number_ = number;
    if (keyword == "clock") return Clock(argument);
    if (keyword == "directory") {
      recording_.directory = Argument(keyword, argument);
    } else if (keyword == "read" || keyword == "write") {
      Open(keyword == "read" ? FileAnswer::Kind::kRead : FileAnswer::Kind::kWrite,
           Argument(keyword, argument));
    } else if (keyword == "data") {
      Data(argument);
    } else if (keyword == "fault") {
      Fault(argument);
    } else if (keyword == "listing") {
      if (hasArgument) Fail("'listing' takes no argument");
      Open(FileAnswer::Kind::kListing, {});
    } else if (keyword == "entry") {
      Entry(Argument(keyword, argument));
    } else if (keyword == "free") {
      FileAnswer answer = Answer(FileAnswer::Kind::kFree);
      long long bytes = 0;
      if (!ParseNumber(argument, 0, INT64_MAX, bytes)) Fail("'free' needs a whole number of bytes");
      answer.freeBytes = bytes;
      recording_.answers.push_back(answer);
      // Nothing can be added to a free space answer, so a data, entry or fault line right after it
      // is refused.
      open_ = -1;
    } else {
      return false;
    }
    return true;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw ScriptError(number_, why); }

  bool Clock(std::string_view argument) {
    if (recording_.clock) Fail("a second 'clock' line");
    TimeOfDay time;
    if (!ParseClock(std::string(argument), time)) Fail("'clock' needs HH:MM:SS");
    recording_.clock = time;
    return true;
  }

  std::string Argument(std::string_view keyword, std::string_view argument) const {
    const std::optional<std::string> text = UnescapeArgument(argument);
    // An empty name is refused in the same way as one that cannot be unescaped.
    if (!text || text->empty()) Fail("'" + std::string(keyword) + "' needs a name (\\xHH for odd bytes)");
    return *text;
  }

  FileAnswer Answer(FileAnswer::Kind kind) const {
    FileAnswer answer;
    answer.kind = kind;
    answer.line = number_;
    return answer;
  }

  void Open(FileAnswer::Kind kind, std::string name) {
    FileAnswer answer = Answer(kind);
    answer.name = std::move(name);
    recording_.answers.push_back(std::move(answer));
    // Kept as an index, which stays good while the list of answers grows; a reference might not.
    open_ = static_cast<int>(recording_.answers.size()) - 1;
  }

  // The answer that data, fault and entry lines belong to, if it is of `kind`.
  FileAnswer& Current(FileAnswer::Kind kind, const char* what) {
    // A fault closes its answer: a nonzero code refuses further lines, so data and entries have to
    // come before the fault.
    if (open_ < 0 || recording_.answers[open_].kind != kind || recording_.answers[open_].faultCode != 0) {
      Fail(std::string(what));
    }
    return recording_.answers[open_];
  }

  void Data(std::string_view argument) {
    FileAnswer& answer = Current(FileAnswer::Kind::kRead, "'data' belongs after a 'read' line");
    const std::optional<std::string> bytes = DecodeBase64(argument);
    if (!bytes) Fail("'data' needs base64");
    // Appended in place: a file's data lines cost their own length, never a
    // copy of everything gathered before them.
    if (!answer.bytes) answer.bytes.emplace();
    answer.bytes->append(*bytes);
  }

  void Entry(std::string name) {
    FileAnswer& answer = Current(FileAnswer::Kind::kListing, "'entry' belongs after a 'listing' line");
    // A trailing slash marks a directory and is dropped: "sub/" becomes the directory "sub". A
    // lone "/" keeps its slash and counts as a file, so that no name ends up empty.
    const bool isDirectory = name.size() > 1 && name.back() == '/';
    if (isDirectory) name.pop_back();
    answer.entries.push_back({std::move(name), isDirectory});
  }

  void Fault(std::string_view argument) {
    if (open_ < 0 || recording_.answers[open_].faultCode != 0) {
      Fail("'fault' belongs after a 'read', 'write' or 'listing' line");
    }
    FileAnswer& answer = recording_.answers[open_];
    const size_t space = argument.find(' ');
    long long code = 0;
    // Zero is not accepted as a code because a faultCode of 0 means no fault. Without a space the
    // whole argument is the code.
    if (!ParseNumber(argument.substr(0, space), 1, 32767, code)) Fail("'fault' needs an error code");
    const std::string_view stage = space == std::string_view::npos ? "" : argument.substr(space + 1);
    using Kind = FileAnswer::Kind;
    using Stage = FileAnswer::Stage;
    // No stage means the open itself failed, as in "fault 53". A read that already has data must
    // have been opened, so it needs the stage "read"; "write" and "commit" fit only a save, and a
    // listing takes no stage.
    if (stage.empty() && !(answer.kind == Kind::kRead && answer.bytes)) {
      answer.faultStage = Stage::kOpen;
    } else if (stage == "read" && answer.kind == Kind::kRead) {
      answer.faultStage = Stage::kRead;
    } else if ((stage == "write" || stage == "commit") && answer.kind == Kind::kWrite) {
      answer.faultStage = stage == "write" ? Stage::kWrite : Stage::kCommit;
    } else {
      Fail("'fault " + std::to_string(code) + "' names no stage of this file's use");
    }
    // Set last, once the stage is known to fit, since this is what closes the answer.
    answer.faultCode = static_cast<int>(code);
  }

  Recording& recording_;
  int open_ = -1;  // the answer that data, fault and entry lines add to
  int number_ = 0;
};

}  // namespace

ParsedScript ParseScriptText(std::string_view text) {
  ParsedScript script;
  // One event a line at most: reserved once, a long script's events are not
  // copied over and over as they grow, nor held twice while they move.
  script.events.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  RecordingReader recording(script.recording);
  int number = 0;
  while (!text.empty()) {
    // Blank lines and comments are counted too, so that an error names the line as it stands in
    // the text.
    ++number;
    const std::string_view line = TakeLine(text);
    // The blank test comes first, which keeps front() away from an empty line. A comment needs its
    // # as the very first character.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    // Only the first space divides the line: "type  a" with two spaces types a space and then an
    // a.
    const size_t space = line.find(' ');
    const std::string_view keyword = line.substr(0, space);
    const bool hasArgument = space != std::string_view::npos;
    const std::string_view argument = hasArgument ? line.substr(space + 1) : std::string_view{};
    if (recording.Read(keyword, argument, hasArgument, number)) continue;
    script.events.push_back(ParseLine(keyword, argument, hasArgument, number));
  }
  return script;
}

// Recording lines are still checked, and raise if they are bad, but their answers are dropped.
std::vector<ScriptEvent> ParseScript(std::string_view text) {
  return ParseScriptText(text).events;
}

}  // namespace pw
