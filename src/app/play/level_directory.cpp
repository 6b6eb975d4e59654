#include "app/play/level_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace pw {
namespace {

// A level file is 421 short lines; anything much larger is no level.
constexpr size_t kMaxLevelBytes = 64 * 1024;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && (*path)[0] == '/';
}

std::string Reason(int error) {
  return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The whole of a shipped level, or nothing with `error` set. A FIFO or a
// device is refused without being waited on.
std::optional<std::string> ReadLevel(const std::string& path, std::string& error) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    error = Reason(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxLevelBytes) {
    error = S_ISREG(info.st_mode) ? "too large for a level" : "not a regular file";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = Reason(errno);
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > kMaxLevelBytes) {
      error = "too large for a level";
      return std::nullopt;
    }
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Creates a temporary file in `dirFd` that no listing of levels shows (it
// starts with a dot and does not end in ".brd"). Returns its descriptor.
int CreateTemporary(int dirFd, const std::string& name, std::string& temporary) {
  std::random_device seed;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(seed() % 1000000);
    // Mode 0666 less the umask: what a copy made by hand would get.
    const int fd =
        ::openat(dirFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Puts `temporary` in place as `name` unless `name` exists by then.
// Returns 0, or the errno of the failure (EEXIST when the name was taken).
int PlaceWithoutReplacing(int dirFd, const std::string& temporary, const std::string& name) {
  if (::renameat2(dirFd, temporary.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link never
  // replaces either.
  if (::linkat(dirFd, temporary.c_str(), dirFd, name.c_str(), 0) != 0) return errno;
  ::unlinkat(dirFd, temporary.c_str(), 0);
  return 0;
}

// Writes `bytes` as `name` in `dirFd`. Returns "" or the reason it failed;
// nothing is left behind on failure.
std::string WriteLevel(int dirFd, const std::string& name, const std::string& bytes) {
  std::string temporary;
  Descriptor file(CreateTemporary(dirFd, name, temporary));
  if (file.get() < 0) return Reason(errno);
  int error = 0;
  errno = 0;
  if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0) error = errno != 0 ? errno : EIO;
  if (::close(file.Release()) != 0 && error == 0) error = errno;
  if (error == 0) error = PlaceWithoutReplacing(dirFd, temporary, name);
  if (error == 0) return "";
  ::unlinkat(dirFd, temporary.c_str(), 0);
  return error == EEXIST ? "" : Reason(error);  // made meanwhile: theirs, and kept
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

// Why an entry of `dir` that is in the way of a copy deserves a note, or
// "". A dangling link would be taken for a missing level by a later copy
// (which must not write through it) and by the game alike.
std::string InTheWay(int dirFd, const std::string& name) {
  struct stat target {};
  if (::fstatat(dirFd, name.c_str(), &target, 0) != 0)
    return "a symbolic link to a missing file is in its place";
  return "";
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
void CopyMissingLevels(const std::string& shipped, const std::string& dir, std::ostream& notes) {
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
  bool copied = false;
  for (const std::string& name : *names) {
    struct stat present {};
    error.clear();
    if (::fstatat(dirFd.get(), name.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(present.st_mode)) error = InTheWay(dirFd.get(), name);
    } else if (errno != ENOENT) {
      error = Reason(errno);
    } else if (const std::optional<std::string> bytes = ReadLevel(shipped + "/" + name, error)) {
      error = WriteLevel(dirFd.get(), name, *bytes);
      copied = copied || error.empty();
    }
    if (!error.empty())
      notes << "pushwright: " << name << " not copied into " << dir << ": " << error << "\n";
  }
  if (copied) ::fsync(dirFd.get());  // the new names last, too
}

std::string PreparePlayerDirectory(const UserEnvironment& environment, const std::string& shipped,
                                   std::ostream& notes) {
  const std::optional<std::string> dir = PlayerLevelDirectory(environment);
  std::string error = "HOME is not set, nor is a home directory in the user database";
  if (dir && MakeDirectories(*dir, error)) {
    CopyMissingLevels(shipped, *dir, notes);
    return *dir;
  }
  notes << "pushwright: no level directory of your own";
  if (dir) notes << " (" << *dir << ")";
  notes << ": " << error << "; playing the shipped levels in " << shipped << "\n";
  return shipped;
}

}  // namespace pw
