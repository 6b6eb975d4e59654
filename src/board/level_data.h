#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "platform/file_system.h"

namespace pw {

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

// How many of the 422 items the reader finds in `file` before its data
// ends: 422 for a file that loads, fewer for one whose load raises 62.
int CountLevelItems(InputFile& file);

}  // namespace pw
