#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace pw {

// A file system held in memory, with the name rules and error codes of the
// real one: 64 for a refused name, 53 for a missing file, 76 for a missing
// directory, 75 for a directory opened as a file. A replacement becomes
// visible only on Commit, as on disk. Fast enough to run a load per fuzz
// input.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  std::string DirectoryPath() override { return "/memory"; }
  std::vector<DirectoryEntry> ListDirectory() override;
  int64_t FreeBytes() override { return 1234567; }

  // Puts a whole file in place (directories of its path included).
  void Put(const std::string& name, std::string bytes);
  void MakeDirectory(const std::string& name) { directories_.insert(name); }
  void Remove(const std::string& name) { files_.erase(name); }
  // The file's bytes; nullopt when there is none.
  std::optional<std::string> Get(const std::string& name) const;
  // Names of every file, in byte order.
  std::vector<std::string> FileNames() const;

 private:
  // Raises the code an open of `name` meets before the file itself.
  void CheckPath(std::string_view name) const;

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
};

}  // namespace pw
