#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/file_system.h"

namespace pw {

// The largest level file the page takes from the device. The game writes
// 2060 bytes; a hand-edited file may carry more space and comments, but a
// file this large is no level.
inline constexpr size_t kLargestImportedLevel = 64 * 1024;

// Why an imported level file was refused; kImported when it was not.
// Beyond these, the file system's error codes (error.h) of the write.
enum ImportResult : int {
  kImported = 0,
  kNotALevelName = 1,  // not "<name>.brd", or a path
  kEmptyLevel = 2,
  kLevelTooLarge = 3,
  kDamagedLevel = 4,  // the game's reader finds too few items: loading it raises 62
};

// How the game's reader takes a file (the platform knows no level format:
// the program hands it in): `countItems` gives how many items it finds in
// the bytes, up to `levelItems`, the number a level holds.
struct LevelReader {
  std::function<int(std::string_view bytes)> countItems;
  int levelItems = 0;
};

// Puts a level file from the player's device into the level directory of
// `files` under `fileName`, as a save does: the file-name rules of the file
// system, a replacement that is whole or absent (an existing level of that
// name stays as it was unless the new one is complete), and a committed
// write. With a `reader`, a file it cannot load is refused as damaged;
// without one (the player chose to keep such a file) it is written as it
// is. Returns kImported, a refusal above, or the error code of the failed
// write. Never raises. With `write` false the file is only tried: the
// result is the refusal the import would give, or kImported when it would
// take the file, and nothing is written (so that the player is asked about
// a file only when it would be taken).
int ImportLevel(FileSystem& files, std::string_view fileName, std::string_view bytes,
                const LevelReader* reader = nullptr, bool write = true);

}  // namespace pw
