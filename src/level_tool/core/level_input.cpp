#include "level_tool/core/level_input.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/level_file.h"
#include "platform/error.h"

namespace pw {
namespace {

constexpr char kExtension[] = ".brd";

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = path + " is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  bytes = text.str();
  return true;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string LevelNameOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  const size_t length = std::strlen(kExtension);
  if (name.size() > length && name.compare(name.size() - length, length, kExtension) == 0) {
    name.resize(name.size() - length);
  }
  return name;
}

bool ReadLevelSource(const std::string& path, LevelSource& source, std::string& error) {
  source.path = path;
  source.name = LevelNameOf(path);
  return ReadFileBytes(path, source.bytes, error);
}

LevelData ReadLevel(const LevelSource& source) {
  MemoryInputFile file(source.bytes);
  return ReadLevelData(file);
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
  ItemReader reader(file);
  int count = 0;
  try {
    while (count < kLevelFileItems) {
      reader.ReadItem();
      ++count;
    }
  } catch (const PlatformError&) {
  }
  return count;
}

}  // namespace pw
