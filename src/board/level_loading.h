#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/error_handler.h"
#include "platform/file_system.h"
#include "platform/platform.h"

namespace pw {

// The name of the level that opens in build mode and that a failed load
// falls back to.
inline constexpr char kFallbackLevel[] = "empty";

// A level file's contents as a load takes them: the field (every TargetMark
// read becomes Empty) and its targets in reading order, column by column.
struct LevelData {
  float startX = 0;
  float startY = 0;
  Board field;  // only squares 1..20 are filled
  std::vector<TargetList::Entry> targets;
};

// Reads the file "<name>.brd": 422 items. Start coordinates are pulled into
// 1..20. Raises the open codes and 62 for a file too short.
LevelData ReadLevelFile(FileSystem& files, const std::string& name);

// Reads the 422 items of a level file already open; raises 62.
LevelData ReadLevelData(InputFile& file);

// The file part of a load, with its prompt and the error handler: the
// current level name becomes `name`; an empty name lists "*.brd" and asks
// for one. A file that cannot be opened or read is reported and replaced by
// the level "empty"; if "empty" itself fails the load is given up (nothing
// returned). On success `openedName` is the level whose file was read.
struct AcquiredLevel {
  LevelData data;
  std::string openedName;
};
std::optional<AcquiredLevel> AcquireLevel(Platform& platform, LoadingState& loading, const std::string& name);

}  // namespace pw
