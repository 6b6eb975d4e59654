/*
 * Checks each name before a file is opened for reading or replacing, then passes the call to the
 * wrapped file system. The check compares resolved paths as text, against a root prefix fixed at
 * construction.
 */
#include "platform/headless/confined_file_system.h"

#include "os/files.h"
#include "platform/error.h"

namespace pw {

ConfinedFileSystem::ConfinedFileSystem(const std::string& root, std::optional<int64_t> freeBytes)
    : files_(root, freeBytes), inside_(os::RealPath(root.empty() ? "." : root).value_or(root)) {
  // The closing slash keeps a sibling out: without it, /a/bc would pass as inside /a/b.
  if (inside_.empty() || inside_.back() != '/') inside_ += '/';
}

void ConfinedFileSystem::Confine(std::string_view name) const {
  CheckFileName(name);
  if (name.find('/') != std::string_view::npos) Raise(kPathNotFound);
  // Only the name itself can be a link: the directory is the one the
  // user gave.
  const std::string path = files_.PathOf(name);
  const std::optional<os::FileStatus> entry = os::StatusOf(path, /*followLinks=*/false);
  // A missing entry passes too, so that a save can make a new file.
  if (!entry || !entry->IsLink()) return;
  const std::optional<std::string> target = os::RealPath(path);
  if (target && target->compare(0, inside_.size(), inside_) != 0) Raise(kPathFileAccessError);
}

std::unique_ptr<InputFile> ConfinedFileSystem::OpenRead(std::string_view name) {
  Confine(name);
  return files_.OpenRead(name);
}

std::unique_ptr<OutputFile> ConfinedFileSystem::OpenReplace(std::string_view name) {
  Confine(name);
  return files_.OpenReplace(name);
}

}  // namespace pw
