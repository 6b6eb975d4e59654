#include "platform/web/level_import.h"

#include "platform/error.h"

namespace pw {

// Behaviour: Opened level files
int ImportLevel(FileSystem& files, std::string_view fileName, std::string_view bytes,
                const LevelReader* reader, bool write) {
  constexpr std::string_view kSuffix = ".brd";
  // A level is loaded by its name from the directory itself: a name with a
  // directory in it, or without the suffix, could never be loaded.
  if (fileName.size() <= kSuffix.size() || !fileName.ends_with(kSuffix) ||
      fileName.find('/') != std::string_view::npos) {
    return kNotALevelName;
  }
  if (bytes.empty()) return kEmptyLevel;
  if (bytes.size() > kLargestImportedLevel) return kLevelTooLarge;
  try {
    std::unique_ptr<OutputFile> file = files.OpenReplace(fileName);
    // After the name rules, so that a name is refused before its contents;
    // the uncommitted replacement leaves no trace.
    if (reader != nullptr && reader->countItems(bytes) < reader->levelItems) return kDamagedLevel;
    if (!write) return kImported;
    file->Write(bytes);
    file->Commit();
  } catch (const PlatformError& error) {
    return error.code();
  }
  return kImported;
}

}  // namespace pw
