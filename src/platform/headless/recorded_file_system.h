#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/headless/script.h"

namespace pw {

// The file system of a replay. Each file operation of the game takes the
// next answer the script's recording lines hold for it: reads and saves of
// a name in the order of that name's lines, listings and free space in
// their own order. A read without data lines meets the bytes the game last
// read from or saved to that name; saves of a recording stay in memory.
// Where the script holds no answer, `fallback` (the level directory)
// answers: for a script without recording lines, every time, as before
// recordings; for a recording, `complain` is told first, once per name.
class RecordedFileSystem : public FileSystem {
 public:
  using Complaint = std::function<void(const std::string&)>;

  RecordedFileSystem(const Recording& recording, FileSystem& fallback, Complaint complain);

  std::unique_ptr<InputFile> OpenRead(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  std::string DirectoryPath() override;
  std::vector<DirectoryEntry> ListDirectory() override;
  int64_t FreeBytes() override;

  // Whether the script holds recording lines for the game's files.
  bool isRecording() const { return isRecording_; }

 private:
  void Complain(const std::string& key, const std::string& message);

  std::map<std::string, std::deque<FileAnswer>> reads_;
  std::map<std::string, std::deque<FileAnswer>> writes_;
  std::deque<FileAnswer> listings_;
  std::deque<int64_t> frees_;
  std::optional<int64_t> lastFree_;
  std::optional<std::string> directory_;
  // What the game last read from or saved to each name, shared with the
  // files open on it.
  std::map<std::string, std::shared_ptr<const std::string>> known_;
  std::set<std::string> complained_;
  bool isRecording_ = false;
  FileSystem& fallback_;
  Complaint complain_;
};

}  // namespace pw
