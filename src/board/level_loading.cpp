#include "board/level_loading.h"

#include <algorithm>

#include "board/level_file.h"

namespace pw {
namespace {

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
    reader.ReadItem();  // the separator line, whatever it holds
  }
  return level;
}

std::optional<AcquiredLevel> AcquireLevel(Platform& platform, LoadingState& loading,
                                          const std::string& name) {
  loading.currentLevelName = name;
  if (loading.currentLevelName.empty()) {
    // With no level file to list, the handler's "empty" skips the prompt.
    RunStep(
        platform, loading, [&] { platform.ListFiles("*.brd"); }, GiveUp);
    while (loading.currentLevelName.empty()) loading.currentLevelName = platform.ReadLine("", true);
  }
  // Failed loads end (docs/behaviour.md). Open and read as one step, into a staging copy: a failure anywhere
  // (the file closes as the step unwinds) starts again at the open, now
  // for the fallback level, and the game's board is untouched until the
  // whole file has been read.
  std::optional<AcquiredLevel> level;
  std::string tried;
  RunStep(
      platform, loading,
      [&] {
        tried = loading.currentLevelName;
        level = AcquiredLevel{ReadLevelFile(platform.files(), tried), tried};
      },
      [&](int) { return tried == kFallbackLevel ? AfterFailure::kGiveUp : AfterFailure::kRepeat; });
  return level;
}

}  // namespace pw
