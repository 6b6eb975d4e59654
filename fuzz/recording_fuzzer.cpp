// Any bytes as a recording, replayed as pushwright-replay replays one: the
// recording's lines answer the game's file operations, and an in-memory
// level directory behind them answers what they lack. Required: a
// recording never opens a file of that directory for writing (its saves
// stay in the replay's memory), and a plain script's saves land in the
// directory under plain names; no open of a file gives the game more than
// the 64 KiB it reads of a level; and reading the recording costs heap in
// proportion to it (a reader that copied a file's bytes at every data line,
// as one once did, allocates the square of them).

#include <cstdint>
#include <map>
#include <string>

#include "board/level_file.h"
#include "fuzz_game.h"
#include "platform/error.h"
#include "platform/headless/recorded_file_system.h"
#include "support/allocation_meter.h"

namespace {

using pw::fuzz::Require;

// Passes every call on, counting the bytes each opened file gives and
// the names opened for replacing.
class WatchedFiles : public pw::FileSystem {
 public:
  explicit WatchedFiles(pw::FileSystem& inner) : inner_(inner) {}

  std::unique_ptr<pw::InputFile> OpenRead(std::string_view name) override {
    return std::make_unique<Measured>(inner_.OpenRead(name), mostRead);
  }
  std::unique_ptr<pw::OutputFile> OpenReplace(std::string_view name) override {
    replaced.emplace_back(name);
    return inner_.OpenReplace(name);
  }
  std::string DirectoryPath() override { return inner_.DirectoryPath(); }
  std::vector<pw::DirectoryEntry> ListDirectory() override { return inner_.ListDirectory(); }
  int64_t FreeBytes() override { return inner_.FreeBytes(); }

  size_t mostRead = 0;                // the most bytes one open gave
  std::vector<std::string> replaced;  // every name opened for replacing

 private:
  class Measured : public pw::InputFile {
   public:
    Measured(std::unique_ptr<pw::InputFile> inner, size_t& most) : inner_(std::move(inner)), most_(most) {}
    size_t Read(char* buffer, size_t capacity) override {
      const size_t got = inner_->Read(buffer, capacity);
      read_ += got;
      if (read_ > most_) most_ = read_;
      return got;
    }

   private:
    std::unique_ptr<pw::InputFile> inner_;
    size_t& most_;
    size_t read_ = 0;
  };
  pw::FileSystem& inner_;
};

std::map<std::string, std::string> Contents(const pw::MemoryFileSystem& files) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : files.FileNames()) contents[name] = *files.Get(name);
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  pw::MemoryFileSystem directory;
  pw::fuzz::PutSmallLevels(directory);
  const std::map<std::string, std::string> before = Contents(directory);
  WatchedFiles behind(directory);  // what reaches the directory

  pw::ParsedScript script;
  std::unique_ptr<pw::RecordedFileSystem> replayed;
  const size_t reading = pw::test::BytesAllocatedBy([&] {
    try {
      script = pw::ParseScriptText(text);
    } catch (const pw::ScriptError& error) {
      Require(error.line() >= 1, "a refused recording names a line");
      return;
    }
    replayed = std::make_unique<pw::RecordedFileSystem>(script.recording, behind, nullptr);
  });
  // Each line holds a few small parts (an event, an answer and their
  // names); a file's bytes are gathered once.
  Require(reading <= 8 * size + 640 * lines + 65536, "reading a recording costs heap in proportion to it");
  if (!replayed) return 0;

  WatchedFiles files(*replayed);  // what the game meets
  pw::fuzz::FuzzGame fuzz(std::move(script.events), files,
                          script.recording.clock.value_or(pw::TimeOfDay{12, 0, 0, 0}));
  try {
    pw::RunGame(fuzz.game);
  } catch (const pw::ScriptExhausted&) {
  } catch (const pw::ProgramEnd&) {
  }
  pw::fuzz::RequireBoardInvariants(fuzz.game);
  Require(files.mostRead <= pw::kLevelFileBound, "the game reads at most 64 KiB of a file");
  if (replayed->isRecording()) {
    Require(behind.replaced.empty(), "a recording opens nothing for writing in the directory behind it");
    Require(Contents(directory) == before, "a recording writes nothing into the directory behind it");
  }
  // A plain script's saves reach the directory, and only its own files:
  // the name of each is one plain name, never a path.
  for (const std::string& name : directory.FileNames()) {
    Require(name.find('/') == std::string::npos && name != "." && name != "..",
            "a save stays inside the directory");
  }
  return 0;
}
