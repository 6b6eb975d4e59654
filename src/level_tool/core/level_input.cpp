/*
 * Turns a level file's bytes into the level, its written start or its item count. ReadLevelSource
 * fills a LevelSource and leaves `covered` empty for the caller to set. The three parsers each
 * open a new MemoryInputFile on its bytes, so they can be called in any order.
 */
#include "level_tool/core/level_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "board/level_file.h"
#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "platform/error.h"

namespace pw {
namespace {

constexpr char kExtension[] = ".brd";

}  // namespace

std::string LevelNameOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  const size_t length = std::strlen(kExtension);
  // The strict > keeps a file named just ".brd" from ending up with an empty name.
  if (name.size() > length && name.compare(name.size() - length, length, kExtension) == 0) {
    name.resize(name.size() - length);
  }
  return name;
}

LevelSource ReadLevelSource(const std::string& path) {
  return LevelSource{path, LevelNameOf(path), os::ReadRegularFile(path, kLevelFileLimit), {}};
}

LevelData ReadLevel(const LevelSource& source) {
  MemoryInputFile file(source.bytes);
  LevelData level = ReadLevelData(file);
  if (source.covered.empty()) return level;
  for (const auto& [x, y] : source.covered) {
    const TargetList::Entry target{static_cast<float>(x), static_cast<float>(y)};
    // A square that already has a target gets no second one, so listing (3, 4) twice adds it once.
    if (std::find(level.targets.begin(), level.targets.end(), target) == level.targets.end())
      level.targets.push_back(target);
  }
  std::sort(level.targets.begin(), level.targets.end(),
            [](const auto& a, const auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return level;
}

WrittenStart WrittenStartOf(const LevelSource& source) {
  MemoryInputFile file(source.bytes);
  ItemReader reader(file);
  WrittenStart start;
  start.x = reader.ReadItem();
  start.y = reader.ReadItem();
  return start;
}

int CountItems(const LevelSource& source) {
  MemoryInputFile file(source.bytes);
  return CountLevelItems(file);
}

}  // namespace pw
