#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"

namespace pw {

// The keys of one script line, in order. A line types either one key of any
// kind or a run of ordinary keys (type, line), so the run is held one byte a
// key and an extended key, if any, comes last: a script of millions of keys
// then takes a few bytes a key instead of a string each.
class ScriptKeys {
 public:
  class const_iterator {
   public:
    using value_type = KeyText;
    using difference_type = std::ptrdiff_t;
    const_iterator(const ScriptKeys* keys, size_t index) : keys_(keys), index_(index) {}
    KeyText operator*() const { return keys_->At(index_); }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const ScriptKeys* keys_;
    size_t index_;
  };
  using iterator = const_iterator;
  using value_type = KeyText;

  ScriptKeys() = default;
  ScriptKeys(std::initializer_list<KeyText> keys) {
    for (const KeyText& key : keys) push_back(key);
  }
  // An extended key ends the line: nothing may follow it.
  void push_back(const KeyText& key);

  size_t size() const { return ordinary_.size() + (extended_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  KeyText At(size_t index) const {
    return index < ordinary_.size() ? KeyText(1, ordinary_[index]) : KeyText{'\0', scan_};
  }
  std::vector<KeyText> ToVector() const {
    std::vector<KeyText> keys;
    for (size_t i = 0; i < size(); ++i) keys.push_back(At(i));
    return keys;
  }
  bool operator==(const std::vector<KeyText>& keys) const { return ToVector() == keys; }

 private:
  std::string ordinary_;  // one byte a key
  bool extended_ = false;
  char scan_ = 0;  // the extended key's scan code, when extended_
};

// One line of a key script (docs/replay.md).
struct ScriptEvent {
  enum class Kind : uint8_t { kKeys, kModifier, kTick, kSnap, kPoll };
  Kind kind = Kind::kKeys;
  int line = 0;           // line number in the script, from 1
  ScriptKeys keys;        // kKeys: queued in order
  long long seconds = 0;  // kTick
};

// The most keys one line types: the game takes a line's keys all at once.
inline constexpr size_t kMaxLineKeys = 65536;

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
