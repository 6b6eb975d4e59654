#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace pw {

// The level directory of the browser version: a directory of the in-browser
// file system that is kept in the browser's storage (IndexedDB), which
// every page of the game in the browser shares. Reads and listings are
// those of PosixFileSystem, after taking in what the storage holds (the
// saves of other pages); a committed save is also written through to the
// storage, that file alone, before the save counts as done.
class WebFileSystem : public PosixFileSystem {
 public:
  // `dir` must be an absolute path; a set `freeBytes` replaces the storage
  // estimate in listings.
  WebFileSystem(std::string dir, std::optional<int64_t> freeBytes);

  // Mounts the directory, loads what the storage keeps of it, and copies in
  // each shipped level (the page's levels/index.txt) that it lacks or that
  // the player left as it was shipped (page/shipped_levels.js decides), so
  // a saved level is never overwritten. Waits for the browser's read, not
  // for the copies' write through to the storage, which goes on while the
  // game plays. Returns whether the storage can be used; without it the
  // levels last as long as the page, and the page says so.
  bool Mount();

  // As PosixFileSystem, with the storage's version of the directory.
  std::unique_ptr<InputFile> OpenRead(std::string_view name) override;
  std::vector<DirectoryEntry> ListDirectory() override;
  // As PosixFileSystem; Commit then waits until the storage holds the file
  // and raises 57 when the storage refuses it (or the start's write of the
  // shipped levels failed: the storage is then out of use, as without one).
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  // The fixed figure, else what the browser estimates is left of the
  // site's storage quota, else the in-browser file system's own figure.
  int64_t FreeBytes() override;

 protected:
  // Each byte of the game's names keeps a character of its own in the
  // browser's Unicode file names (browser_file_names.h).
  std::string SystemName(std::string_view name) const override;
  std::string GameName(std::string_view systemName) const override;

 private:
  // Takes in the storage's version of the directory, unless the storage is
  // out of use or found so now.
  void TakeInStorage();
  // The levels are the page's alone from now on, and the page says so.
  void StopUsingStorage();

  std::string dir_;
  std::optional<int64_t> freeBytes_;
  bool storageWorks_ = false;
};

}  // namespace pw
