/*
 * Turns a level file into a LevelData by pulling items from one ItemReader in strict file order,
 * and counts items with the same reader.
 */
#include "board/level_data.h"

#include <algorithm>

#include "board/level_file.h"
#include "platform/error.h"

namespace pw {
namespace {

// Keeps a start off the margin: 0 becomes 1 and 25 becomes 20.
float PullIntoField(float coordinate) {
  return std::clamp<float>(coordinate, 1, kFieldSize);
}

}  // namespace

LevelData ReadLevelFile(FileSystem& files, const std::string& name) {
  return ReadLevelData(*files.OpenRead(name + ".brd"));
}

LevelData ReadLevelData(InputFile& file) {
  ItemReader reader(file);
  LevelData level;
  // Behaviour: Start position clamped
  level.startX = PullIntoField(reader.ReadItem());
  level.startY = PullIntoField(reader.ReadItem());
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const float value = reader.ReadItem();
      if (value == kTargetMark) {
        level.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
        level.field.At(x, y) = kEmpty;
      } else {
        level.field.At(x, y) = value;
      }
    }
    // Without this read each later column would shift by one item.
    reader.ReadItem();  // the separator line, whatever it holds
  }
  return level;
}

int CountLevelItems(InputFile& file) {
  ItemReader reader(file);
  int count = 0;
  try {
    for (; count < kLevelFileItems; ++count) reader.ReadItem();
  } catch (const PlatformError& error) {
    // Running out of data ends the count normally, and the failed read is not counted; other
    // errors reach the caller.
    if (error.code() != kInputPastEnd) throw;
  }
  return count;
}

}  // namespace pw
