#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/level_data.h"
#include "platform/file_system.h"

namespace pw {

// A level file as the tool got it: its bytes and the level name the game
// would load it by (the file name without its directory and ".brd").
struct LevelSource {
  std::string path;
  std::string name;
  std::string bytes;
  // Squares whose target the file cannot hold (--covered-targets): a
  // position in play with a block pushed home, which a save would lose
  // (the writer marks a target over what stands on it). The level has a
  // target under each besides the file's own.
  std::vector<std::pair<int, int>> covered;
};

// The most the tool reads of a level file, far more than the game writes
// (about 3 KB) or a hand-made file needs; and of a collection of levels in
// the notation.
inline constexpr size_t kLevelFileLimit = 1024 * 1024;
inline constexpr size_t kCollectionLimit = 16 * 1024 * 1024;

// Reads a level file; raises os::Error when it cannot be read: not a
// regular file, or larger than kLevelFileLimit.
LevelSource ReadLevelSource(const std::string& path);

// The level name of a path: "levels/level1.brd" gives "level1".
std::string LevelNameOf(const std::string& path);

// The level as the game's loader reads it (ReadLevelFile), with a target
// under each of the source's covered squares, the targets in the reader's
// order (column by column): raises PlatformError 62 when the file runs out
// of items.
LevelData ReadLevel(const LevelSource& source);

// The start position as written in the file, before the loader pulls it
// into the field; raises PlatformError 62 for a file without two items.
struct WrittenStart {
  float x = 0;
  float y = 0;
};
WrittenStart WrittenStartOf(const LevelSource& source);

// How many of the 422 items the game's reader finds before the data ends.
int CountItems(const LevelSource& source);

}  // namespace pw
