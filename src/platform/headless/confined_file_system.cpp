#include "platform/headless/confined_file_system.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/error.h"

namespace pw {
namespace {

// The path with every link followed; nullopt when it leads nowhere.
std::optional<std::string> Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

}  // namespace

ConfinedFileSystem::ConfinedFileSystem(const std::string& root, std::optional<int64_t> freeBytes)
    : files_(root, freeBytes), inside_(Resolved(root.empty() ? "." : root).value_or(root)) {
  if (inside_.empty() || inside_.back() != '/') inside_ += '/';
}

void ConfinedFileSystem::Confine(std::string_view name) const {
  CheckFileName(name);
  if (name.find('/') != std::string_view::npos) Raise(kPathNotFound);
  // Only the name itself can be a link: the directory is the one the
  // user gave.
  const std::string path = files_.PathOf(name);
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return;
  const std::optional<std::string> target = Resolved(path);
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
