#include "app/play/level_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/play/level_files.h"
#include "app/play/shipped_versions.h"

namespace pw {
namespace {

// A level file is 421 short lines; anything much larger is no level.
constexpr size_t kMaxLevelBytes = 64 * 1024;

// What the pushwright command put in the player's directory (hidden from
// the game's listings, and a name the game cannot save under).
constexpr char kRecordName[] = ".shipped";

// Beside the shipped levels: every version of them the game has shipped.
constexpr char kVersionsName[] = "shipped-versions";

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && (*path)[0] == '/';
}

bool ReadLevel(int dirFd, const std::string& path, int flags, ReadFile& level, std::string& error) {
  if (ReadBounded(dirFd, path, flags, kMaxLevelBytes, level, error)) return true;
  if (error == kTooLarge) error += " for a level";
  return false;
}

// The names NAME.brd in `shipped` (hidden names left out), sorted.
std::optional<std::vector<std::string>> ShippedNames(const std::string& shipped, std::string& error) {
  DIR* dir = ::opendir(shipped.c_str());
  if (dir == nullptr) {
    error = Reason(errno);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name[0] != '.' && name.ends_with(".brd")) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A list of level versions as read, and whether it may be written over (it
// is a regular file or there is none).
struct VersionsFile {
  LevelVersions versions;
  bool replaceable = true;
};

// Reads the list `path` of `dirFd` (shown as `shown`; `noFollow` is
// O_NOFOLLOW or 0). One that is missing lists nothing; one that cannot be
// read or is damaged lists nothing too, with a note, so that it never gets
// a level replaced.
VersionsFile ReadVersions(int dirFd, const std::string& path, int noFollow, const std::string& shown,
                          std::ostream& notes) {
  VersionsFile file;
  struct stat entry {};
  const int statFlags = noFollow != 0 ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(dirFd, path.c_str(), &entry, statFlags) != 0 && errno == ENOENT) return file;
  file.replaceable = S_ISREG(entry.st_mode);
  ReadFile read;
  std::string error;
  std::optional<LevelVersions> versions;
  if (ReadBounded(dirFd, path, noFollow, kMaxVersionsBytes, read, error)) {
    versions = ParseLevelVersions(read.bytes);
    if (!versions) error = "not a list of level versions";
  }
  if (versions) {
    file.versions = std::move(*versions);
  } else {
    notes << "pushwright: " << shown << " ignored: " << error << "\n";
  }
  return file;
}

// Why an entry of `dir` that is in the way of a copy deserves a note, or
// "". A dangling link would be taken for a missing level by a later copy
// (which must not write through it) and by the game alike.
std::string InTheWay(int dirFd, const std::string& name) {
  struct stat target {};
  if (::fstatat(dirFd, name.c_str(), &target, 0) != 0)
    return "a symbolic link to a missing file is in its place";
  return "";
}

// What became of one shipped level in the player's directory.
struct LevelOutcome {
  bool replacing = false;             // a copy was there to bring up to date
  std::string error;                  // why it was not copied or brought up to date
  std::optional<uint64_t> asShipped;  // the digest of the version the game shipped that is there now
  bool wrote = false;
};

// Brings the player's copy `name` up to date with `shipped` when it is one
// of the `known` versions the game shipped, and leaves it alone otherwise.
void BringUpToDate(int dirFd, const std::string& name, const std::string& shipped,
                   const std::set<uint64_t>& known, LevelOutcome& outcome) {
  ReadFile copy;
  std::string unread;
  if (!ReadLevel(dirFd, name, O_NOFOLLOW, copy, unread)) return;  // no version the game shipped
  const uint64_t digest = LevelDigest(copy.bytes);
  if (copy.bytes != shipped && !known.contains(digest)) return;  // the player's level
  outcome.asShipped = digest;
  if (copy.bytes == shipped) return;  // up to date
  // A level made read-only is kept, as the game's saves keep it.
  if (::faccessat(dirFd, name.c_str(), W_OK, 0) != 0 && errno == EACCES) return;
  outcome.error = WriteOverUnchanged(dirFd, name, shipped, copy.info);
  if (!outcome.error.empty()) return;
  outcome.asShipped = LevelDigest(shipped);
  outcome.wrote = true;
}

LevelOutcome UpdateLevel(const std::string& shippedPath, int dirFd, const std::string& name,
                         const std::set<uint64_t>& known) {
  LevelOutcome outcome;
  struct stat entry {};
  const bool present = ::fstatat(dirFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (!present && errno != ENOENT) {
    outcome.error = Reason(errno);
    return outcome;
  }
  if (present && S_ISLNK(entry.st_mode)) outcome.error = InTheWay(dirFd, name);
  if (present && !S_ISREG(entry.st_mode)) return outcome;  // a link or a folder: never touched
  outcome.replacing = present;
  ReadFile shipped;
  if (!ReadLevel(AT_FDCWD, shippedPath, 0, shipped, outcome.error)) return outcome;
  if (present) {
    BringUpToDate(dirFd, name, shipped.bytes, known, outcome);
    return outcome;
  }
  outcome.error = WriteNew(dirFd, name, shipped.bytes);
  outcome.wrote = outcome.error.empty();
  if (outcome.wrote) outcome.asShipped = LevelDigest(shipped.bytes);
  return outcome;
}

std::set<uint64_t> KnownVersions(const LevelVersions& shipped, const LevelVersions& recorded,
                                 const std::string& name) {
  std::set<uint64_t> known;
  for (const LevelVersions* list : {&shipped, &recorded}) {
    if (const auto found = list->find(name); found != list->end())
      known.insert(found->second.begin(), found->second.end());
  }
  return known;
}

}  // namespace

UserEnvironment CurrentUserEnvironment() {
  UserEnvironment environment{Variable("XDG_DATA_HOME"), Variable("HOME"), std::nullopt};
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    environment.passwordHome = user->pw_dir;
  }
  return environment;
}

std::optional<std::string> PlayerLevelDirectory(const UserEnvironment& environment) {
  // A relative XDG_DATA_HOME is not valid and is ignored, as the XDG base
  // directory rules say; a relative HOME is treated the same way.
  if (IsAbsolute(environment.xdgDataHome)) return *environment.xdgDataHome + "/pushwright";
  std::optional<std::string> home;
  if (IsAbsolute(environment.home)) {
    home = environment.home;
  } else if (IsAbsolute(environment.passwordHome)) {
    home = environment.passwordHome;
  }
  if (!home) return std::nullopt;
  while (home->size() > 1 && home->back() == '/') home->pop_back();
  return (*home == "/" ? "" : *home) + "/.local/share/pushwright";
}

bool MakeDirectories(const std::string& dir, std::string& error) {
  size_t slash = 0;
  do {
    slash = dir.find('/', slash + 1);
    if (::mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason(errno);
      return false;
    }
  } while (slash != std::string::npos);
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    error = Reason(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) error = "not a directory";
  return S_ISDIR(info.st_mode);
}

// Behaviour: Your own level directory
void UpdateShippedLevels(const std::string& shipped, const std::string& dir, std::ostream& notes) {
  std::string error;
  const std::optional<std::vector<std::string>> names = ShippedNames(shipped, error);
  if (!names) {
    notes << "pushwright: no shipped levels copied from " << shipped << ": " << error << "\n";
    return;
  }
  Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) {
    notes << "pushwright: no shipped levels copied into " << dir << ": " << Reason(errno) << "\n";
    return;
  }
  const std::string versionsPath = shipped + "/" + kVersionsName;
  const LevelVersions earlier = ReadVersions(AT_FDCWD, versionsPath, 0, versionsPath, notes).versions;
  const VersionsFile record =
      ReadVersions(dirFd.get(), kRecordName, O_NOFOLLOW, dir + "/" + kRecordName, notes);
  LevelVersions standing;  // the record to be: each level that is there as the game shipped it
  bool wrote = false;
  for (const std::string& name : *names) {
    const LevelOutcome outcome =
        UpdateLevel(shipped + "/" + name, dirFd.get(), name, KnownVersions(earlier, record.versions, name));
    if (!outcome.error.empty()) {
      notes << "pushwright: " << name
            << (outcome.replacing ? " not brought up to date in " : " not copied into ") << dir << ": "
            << outcome.error << "\n";
    }
    if (outcome.asShipped) standing[name].insert(*outcome.asShipped);
    wrote = wrote || outcome.wrote;
  }
  if (wrote) ::fsync(dirFd.get());  // the new names last, too
  if (standing == record.versions || !record.replaceable) return;
  error = WriteOver(dirFd.get(), kRecordName, FormatLevelVersions(standing));
  if (error.empty()) {
    ::fsync(dirFd.get());
  } else if (wrote) {
    // Only then does the record matter now: a directory that took nothing
    // (a read-only one) says nothing more about it.
    notes << "pushwright: the levels copied into " << dir << " are not recorded in " << kRecordName << ": "
          << error << "\n";
  }
}

std::string PreparePlayerDirectory(const UserEnvironment& environment, const std::string& shipped,
                                   std::ostream& notes) {
  const std::optional<std::string> dir = PlayerLevelDirectory(environment);
  std::string error = "HOME is not set, nor is a home directory in the user database";
  if (dir && MakeDirectories(*dir, error)) {
    UpdateShippedLevels(shipped, *dir, notes);
    return *dir;
  }
  notes << "pushwright: no level directory of your own";
  if (dir) notes << " (" << *dir << ")";
  notes << ": " << error << "; playing the shipped levels in " << shipped << "\n";
  return shipped;
}

}  // namespace pw
