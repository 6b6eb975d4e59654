#pragma once

#include <memory>
#include <string>
#include <string_view>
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
};

// Reads a file whole; false (with `error` set) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);
// Writes a file whole; false (with `error` set) when it cannot be written.
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string& error);

// Reads a level file; false (with `error` set) when it cannot be read.
bool ReadLevelSource(const std::string& path, LevelSource& source, std::string& error);

// The level name of a path: "levels/level1.brd" gives "level1".
std::string LevelNameOf(const std::string& path);

// The level as the game's loader reads it (ReadLevelFile): raises
// PlatformError 62 when the file runs out of items.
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
