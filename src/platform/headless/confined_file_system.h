#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace pw {

// The level directory of a replay: the directory's own files, and nothing
// past them. A key script is someone else's file, and the names it types
// at the game's prompts must not read, make or replace a file anywhere
// else. The game's name rules come first, as in any directory (so ".."
// and a name that starts with a dot are 64); a name with a '/' (an
// absolute one too) names a directory this one does not have (76); and a
// symbolic link in the directory that leads out of it is not followed
// (75). A link that stays inside is followed as usual, and one that leads
// nowhere is replaced by a save, inside, as always.
class ConfinedFileSystem : public FileSystem {
 public:
  ConfinedFileSystem(const std::string& root, std::optional<int64_t> freeBytes);

  std::unique_ptr<InputFile> OpenRead(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  std::string DirectoryPath() override { return files_.DirectoryPath(); }
  std::vector<DirectoryEntry> ListDirectory() override { return files_.ListDirectory(); }
  int64_t FreeBytes() override { return files_.FreeBytes(); }

 private:
  // Raises the code of a name that would leave the directory.
  void Confine(std::string_view name) const;

  PosixFileSystem files_;
  std::string inside_;  // the directory's resolved path and a '/'
};

}  // namespace pw
