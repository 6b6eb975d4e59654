#include "app/play/level_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/play/shipped_versions.h"
#include "os/directory.h"
#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "os/shown_text.h"
#include "os/user.h"

namespace pw {
namespace {

// A level file is 421 short lines; anything much larger is no level.
constexpr size_t kMaxLevelBytes = 64 * 1024;

// What the pushwright command put in the player's directory.
constexpr const char* kRecordName = kShippedRecordName;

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

// Why a file was not used, as the notes say it.
std::string Reason(const os::Error& e) {
  switch (e.err()) {
    case 0:
    case EISDIR: return "not a regular file";
    case ELOOP: return "a symbolic link";
    case EFBIG: return "too large";
    default: return e.reason();
  }
}

os::ReadFile ReadLevel(int dirFd, const std::string& path, bool followLinks) {
  return os::ReadBounded(path, kMaxLevelBytes, followLinks, dirFd);
}

// The names NAME.brd in `shipped` (hidden names left out), sorted.
std::vector<std::string> ShippedNames(const std::string& shipped) {
  std::vector<std::string> names;
  for (const os::Entry& entry : os::ListDirectory(shipped)) {
    if (entry.name.size() > 4 && entry.name[0] != '.' && entry.name.ends_with(".brd"))
      names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A list of level versions as read, and whether it may be written over (it
// is a regular file or there is none).
struct VersionsFile {
  LevelVersions versions;
  bool replaceable = true;
};

// Reads the list `path` of `dirFd` (shown as `shown`), following links or
// not. One that is missing lists nothing; one that cannot be read or is
// damaged lists nothing too, with a note, so that it never gets a level
// replaced.
VersionsFile ReadVersions(int dirFd, const std::string& path, bool followLinks, const std::string& shown,
                          std::ostream& notes) {
  VersionsFile file;
  std::string error;
  std::optional<LevelVersions> versions;
  try {
    const std::optional<os::FileStatus> entry = os::StatusOf(path, followLinks, dirFd);
    if (!entry) return file;
    file.replaceable = entry->IsRegular();
    versions = ParseLevelVersions(os::ReadBounded(path, kMaxVersionsBytes, followLinks, dirFd).bytes);
    if (!versions) error = "not a list of level versions";
  } catch (const os::Error& e) {
    error = Reason(e);
  }
  if (versions) {
    file.versions = std::move(*versions);
  } else {
    notes << "pushwright: " << os::ShownText(shown) << " ignored: " << error << "\n";
  }
  return file;
}

// Why an entry of `dir` that is in the way of a copy deserves a note, or
// "". A dangling link would be taken for a missing level by a later copy
// (which must not write through it) and by the game alike.
std::string InTheWay(int dirFd, const std::string& name) {
  constexpr char kDangling[] = "a symbolic link to a missing file is in its place";
  try {
    if (!os::StatusOf(name, true, dirFd)) return kDangling;
  } catch (const os::Error&) {
    return kDangling;
  }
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
// Raises os::Error when it cannot be replaced.
void BringUpToDate(int dirFd, const std::string& name, const std::string& shipped,
                   const std::set<uint64_t>& known, LevelOutcome& outcome, os::System& system) {
  os::ReadFile copy;
  try {
    copy = ReadLevel(dirFd, name, false);
  } catch (const os::Error&) {
    return;  // no version the game shipped
  }
  const uint64_t digest = LevelDigest(copy.bytes);
  if (copy.bytes != shipped && !known.contains(digest)) return;  // the player's level
  outcome.asShipped = digest;
  if (copy.bytes == shipped) return;  // up to date
  // A level made read-only is kept, as the game's saves keep it.
  if (os::WriteIsRefused(name, dirFd)) return;
  // A save by a game playing meanwhile is never lost to the update: the
  // replacement leaves a file that is no longer the version read.
  const os::ReplaceRule rule{os::ReplaceRule::Over::kOnlyIfUnchanged, copy.status, false, dirFd};
  if (!os::ReplaceFile(name, shipped, rule, system)) {
    outcome.error = "it changed meanwhile";
    return;
  }
  outcome.asShipped = LevelDigest(shipped);
  outcome.wrote = true;
}

LevelOutcome UpdateLevel(const std::string& shippedPath, int dirFd, const std::string& name,
                         const std::set<uint64_t>& known, os::System& system) {
  LevelOutcome outcome;
  try {
    const std::optional<os::FileStatus> entry = os::StatusOf(name, false, dirFd);
    if (entry && entry->IsLink()) outcome.error = InTheWay(dirFd, name);
    if (entry && !entry->IsRegular()) return outcome;  // a link or a folder: never touched
    outcome.replacing = entry.has_value();
    const os::ReadFile shipped = ReadLevel(os::kWorkingDirectory, shippedPath, true);
    if (entry) {
      BringUpToDate(dirFd, name, shipped.bytes, known, outcome, system);
      return outcome;
    }
    // Made meanwhile (a save by a game playing already): theirs, and kept.
    const os::ReplaceRule rule{os::ReplaceRule::Over::kOnlyIfAbsent, {}, false, dirFd};
    outcome.wrote = os::ReplaceFile(name, shipped.bytes, rule, system);
    if (outcome.wrote) outcome.asShipped = LevelDigest(shipped.bytes);
  } catch (const os::Error& e) {
    outcome.error = Reason(e);
    if (outcome.error == "too large") outcome.error += " for a level";
  }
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
  return UserEnvironment{Variable("XDG_DATA_HOME"), Variable("HOME"), os::UserDatabaseHome(),
                         Variable("XDG_RUNTIME_DIR"), Variable("TMPDIR")};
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

// Behaviour: Your own level directory
void UpdateShippedLevels(const std::string& shipped, const std::string& dir, std::ostream& notes,
                         os::System& system) {
  std::vector<std::string> names;
  try {
    names = ShippedNames(shipped);
  } catch (const os::Error& e) {
    notes << "pushwright: no shipped levels copied from " << os::ShownText(shipped) << ": " << e.reason()
          << "\n";
    return;
  }
  os::Descriptor dirFd;
  try {
    dirFd = os::OpenDirectory(dir);
  } catch (const os::Error& e) {
    notes << "pushwright: no shipped levels copied into " << os::ShownText(dir) << ": " << e.reason() << "\n";
    return;
  }
  const std::string versionsPath = shipped + "/" + kVersionsName;
  const LevelVersions earlier =
      ReadVersions(os::kWorkingDirectory, versionsPath, true, versionsPath, notes).versions;
  const VersionsFile record = ReadVersions(dirFd.get(), kRecordName, false, dir + "/" + kRecordName, notes);
  LevelVersions standing;  // the record to be: each level that is there as the game shipped it
  bool wrote = false;
  for (const std::string& name : names) {
    const LevelOutcome outcome = UpdateLevel(shipped + "/" + name, dirFd.get(), name,
                                             KnownVersions(earlier, record.versions, name), system);
    if (!outcome.error.empty()) {
      notes << "pushwright: " << os::ShownText(name)
            << (outcome.replacing ? " not brought up to date in " : " not copied into ") << os::ShownText(dir)
            << ": " << outcome.error << "\n";
    }
    if (outcome.asShipped) standing[name].insert(*outcome.asShipped);
    wrote = wrote || outcome.wrote;
  }
  if (standing == record.versions || !record.replaceable) return;
  try {
    os::ReplaceFile(kRecordName, FormatLevelVersions(standing),
                    {os::ReplaceRule::Over::kAny, {}, false, dirFd.get()}, system);
  } catch (const os::Error& e) {
    // Only then does the record matter now: a directory that took nothing
    // (a read-only one) says nothing more about it.
    if (wrote) {
      notes << "pushwright: the levels copied into " << os::ShownText(dir) << " are not recorded in "
            << kRecordName << ": " << e.reason() << "\n";
    }
  }
}

// Why `dir` cannot be the player's directory because it is the folder of
// the shipped levels, or lies inside it, reached through a link or a bind
// mount too (found by identity, each folder on the way up in turn); "" when
// it is neither. A save there would replace the install's own levels. Asked
// before `dir` is made: one still to be made lies where its nearest folder
// that is there lies, and is never made inside the shipped folder.
std::string WithinShipped(const std::string& shipped, const std::string& dir) {
  const std::optional<os::FileStatus> source = os::StatusOf(shipped);
  std::string there = dir;
  std::optional<std::string> resolved = os::RealPath(there);
  while (!resolved && there != "/" && there != ".") {
    there = os::ParentOf(there);
    resolved = os::RealPath(there);
  }
  if (!source || !resolved) return "";
  for (std::string path = *resolved;; path = os::ParentOf(path)) {
    const std::optional<os::FileStatus> here = os::StatusOf(path);
    if (here && os::SameFile(*here, *source)) {
      return path == *resolved && there == dir ? "it is the folder of the shipped levels"
                                               : "it lies inside the folder of the shipped levels";
    }
    if (path == "/") return "";
  }
}

std::optional<std::string> PreparePlayerDirectory(const UserEnvironment& environment,
                                                  const std::string& shipped, std::ostream& notes) {
  const std::optional<std::string> dir = PlayerLevelDirectory(environment);
  std::string error = "HOME is not set, nor is a home directory in the user database";
  if (dir) {
    try {
      error = WithinShipped(shipped, *dir);
      if (error.empty()) {
        os::MakeDirectories(*dir, 0700);
        UpdateShippedLevels(shipped, *dir, notes);
        return *dir;
      }
    } catch (const os::Error& e) {
      error = e.reason();
    }
  }
  notes << "pushwright: no level directory of your own";
  if (dir) notes << " (" << os::ShownText(*dir) << ")";
  notes << ": " << error;
  // Behaviour: Your own level directory
  // (the install's levels are never played in place: a save would replace
  // them, or fail in a read-only install)
  const std::string parent = IsAbsolute(environment.runtimeDir) ? *environment.runtimeDir
                             : IsAbsolute(environment.tmpDir)   ? *environment.tmpDir
                                                                : "/tmp";
  std::string copy;
  try {
    copy = os::MakePrivateDirectory(parent, "pushwright-levels-");
  } catch (const os::Error& e) {
    notes << "; nor can a copy of the shipped levels be made in " << os::ShownText(parent) << ": "
          << e.reason() << "\n";
    return std::nullopt;
  }
  notes << "; playing a copy of the shipped levels in " << os::ShownText(copy) << "\n";
  UpdateShippedLevels(shipped, copy, notes);
  return copy;
}

}  // namespace pw
