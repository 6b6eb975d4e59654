#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"

namespace pw {

// One line of a key script (docs/replay.md).
struct ScriptEvent {
  enum class Kind { kKeys, kModifier, kTick, kSnap, kPoll };
  Kind kind = Kind::kKeys;
  std::vector<KeyText> keys;  // kKeys: queued in order
  long long seconds = 0;      // kTick
  int line = 0;               // line number in the script, from 1
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// What a file operation of the recorded session met (docs/replay.md).
struct FileAnswer {
  enum class Kind { kRead, kWrite, kListing, kFree };
  enum class Stage { kNone, kOpen, kRead, kWrite, kCommit };
  Kind kind = Kind::kRead;
  std::string name;                     // kRead, kWrite: the file's name
  std::optional<std::string> bytes;     // kRead: the bytes read, when given
  std::vector<DirectoryEntry> entries;  // kListing
  int64_t freeBytes = 0;                // kFree
  Stage faultStage = Stage::kNone;      // where it raised `faultCode`
  int faultCode = 0;
  int line = 0;
};

// The lines of a recording that are not fed to the keyboard.
struct Recording {
  std::optional<TimeOfDay> clock;
  std::optional<std::string> directory;
  std::vector<FileAnswer> answers;  // in the order of the script
};

struct ParsedScript {
  std::vector<ScriptEvent> events;
  Recording recording;
};

// Parses a whole script; raises ScriptError naming the first bad line.
ParsedScript ParseScriptText(std::string_view text);
// The events of a whole script, its recording's lines left out.
std::vector<ScriptEvent> ParseScript(std::string_view text);

}  // namespace pw
