#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace pw {

// One line of a key script (docs/replay.md).
struct ScriptEvent {
  enum class Kind { kKeys, kModifier, kTick, kSnap };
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

// Parses a whole script; raises ScriptError naming the first bad line.
std::vector<ScriptEvent> ParseScript(std::string_view text);

}  // namespace pw
