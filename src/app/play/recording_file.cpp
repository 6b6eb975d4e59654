/*
 * Tells whether a recording would land on a file the game uses in its level directory, and names
 * that file for a message. Direct entries are compared by file identity, deeper ones by resolved
 * path.
 */
#include "app/play/recording_file.h"

#include <vector>

#include "app/play/level_directory.h"
#include "os/directory.h"
#include "os/error.h"
#include "os/files.h"
#include "os/shown_text.h"

namespace pw {

namespace {

bool IsLevelName(const std::string& name) {
  // The size test keeps the index from wrapping below zero. "sub/.brd" is refused because the
  // character at 8 - 5 = 3 is the slash, leaving no name before the suffix.
  return name.size() > 4 && name.ends_with(".brd") && name[name.size() - 5] != '/';
}

}  // namespace

std::optional<std::string> GameFileThatIs(const os::FileStatus& recording,
                                          const std::optional<std::string>& recordingPath,
                                          const std::string& dir) {
  os::Descriptor directory;
  std::vector<os::Entry> entries;
  try {
    directory = os::OpenDirectory(dir);
    entries = os::ListDirectory(dir);
  } catch (const os::Error&) {
    return std::nullopt;
  }
  for (const os::Entry& entry : entries) {
    const bool level = IsLevelName(entry.name);
    if (!level && entry.name != kShippedRecordName) continue;
    try {
      // Links are followed, so a level that is a link to the recording matches too.
      const std::optional<os::FileStatus> status = os::StatusOf(entry.name, true, directory.get());
      if (status && os::SameFile(*status, recording))
        return (level ? "the level file " : "the file ") + os::ShownText(entry.name);
    } catch (const os::Error&) {
      // A link that leads nowhere the game could read either.
    }
  }
  // Below the directory, where the game reaches by a name with a "/".
  const std::optional<std::string> here = os::RealPath(dir);
  if (here && recordingPath && IsLevelName(*recordingPath)) {
    // The closing slash keeps "/d" from matching "/d2/x.brd". For "/d/sub/x.brd" the search from
    // index 3 finds a slash at 6, giving "sub/x.brd".
    const std::string inside = *here == "/" ? *here : *here + "/";
    if (recordingPath->starts_with(inside) && recordingPath->find('/', inside.size()) != std::string::npos)
      return "the level file " + os::ShownText(recordingPath->substr(inside.size()));
  }
  return std::nullopt;
}

}  // namespace pw
