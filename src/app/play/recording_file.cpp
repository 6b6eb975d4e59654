#include "app/play/recording_file.h"

#include <vector>

#include "app/play/level_directory.h"
#include "os/directory.h"
#include "os/error.h"
#include "os/shown_text.h"

namespace pw {

std::optional<std::string> GameFileThatIs(const os::FileStatus& recording, const std::string& dir) {
  os::Descriptor directory;
  std::vector<os::Entry> entries;
  try {
    directory = os::OpenDirectory(dir);
    entries = os::ListDirectory(dir);
  } catch (const os::Error&) {
    return std::nullopt;
  }
  for (const os::Entry& entry : entries) {
    const bool level = entry.name.size() > 4 && entry.name.ends_with(".brd");
    if (!level && entry.name != kShippedRecordName) continue;
    try {
      const std::optional<os::FileStatus> status = os::StatusOf(entry.name, true, directory.get());
      if (status && os::SameFile(*status, recording))
        return (level ? "the level file " : "the file ") + os::ShownText(entry.name);
    } catch (const os::Error&) {
      // A link that leads nowhere the game could read either.
    }
  }
  return std::nullopt;
}

}  // namespace pw
