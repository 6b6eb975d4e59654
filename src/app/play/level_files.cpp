#include "app/play/level_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

namespace pw {
namespace {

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

// Writes `bytes` into a new temporary file of `dirFd`, synced, with `mode`
// when it is given. Returns 0 with `temporary` named, or the errno of the
// failure with nothing left behind.
int WriteTemporary(int dirFd, const std::string& name, const std::string& bytes, std::optional<mode_t> mode,
                   std::string& temporary) {
  Descriptor file(CreateTemporary(dirFd, name, temporary));
  if (file.get() < 0) return errno;
  int error = 0;
  errno = 0;
  if (mode && ::fchmod(file.get(), *mode) != 0) error = errno;
  if (error == 0 && (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0))
    error = errno != 0 ? errno : EIO;
  if (::close(file.Release()) != 0 && error == 0) error = errno;
  if (error != 0) ::unlinkat(dirFd, temporary.c_str(), 0);
  return error;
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

// The same file, not written since: a save by the game puts a new file in
// place, and a write into the file changes its time of modification.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

std::string Reason(int error) {
  return std::strerror(error);
}

bool ReadBounded(int dirFd, const std::string& path, int flags, size_t limit, ReadFile& file,
                 std::string& error) {
  // Non-blocking, so that a FIFO is refused without being waited on.
  Descriptor fd(::openat(dirFd, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags));
  if (fd.get() < 0 || ::fstat(fd.get(), &file.info) != 0) {
    error = errno == ELOOP ? "a symbolic link" : Reason(errno);
    return false;
  }
  const bool regular = S_ISREG(file.info.st_mode);
  if (!regular || static_cast<size_t>(file.info.st_size) > limit) {
    error = regular ? kTooLarge : "not a regular file";
    return false;
  }
  file.bytes.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = Reason(errno);
      return false;
    }
    if (got == 0) return true;
    file.bytes.append(buffer, static_cast<size_t>(got));
    if (file.bytes.size() > limit) {
      error = kTooLarge;
      return false;
    }
  }
}

std::string WriteNew(int dirFd, const std::string& name, const std::string& bytes) {
  std::string temporary;
  int error = WriteTemporary(dirFd, name, bytes, std::nullopt, temporary);
  if (error != 0) return Reason(error);
  error = PlaceWithoutReplacing(dirFd, temporary, name);
  if (error == 0) return "";
  ::unlinkat(dirFd, temporary.c_str(), 0);
  return error == EEXIST ? "" : Reason(error);  // made meanwhile: theirs, and kept
}

std::string WriteOver(int dirFd, const std::string& name, const std::string& bytes) {
  std::string temporary;
  int error = WriteTemporary(dirFd, name, bytes, std::nullopt, temporary);
  if (error != 0) return Reason(error);
  if (::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) == 0) return "";
  error = errno;
  ::unlinkat(dirFd, temporary.c_str(), 0);
  return Reason(error);
}

std::string WriteOverUnchanged(int dirFd, const std::string& name, const std::string& bytes,
                               const struct stat& was) {
  std::string temporary;
  int error = WriteTemporary(dirFd, name, bytes, was.st_mode & 0777, temporary);
  if (error != 0) return Reason(error);
  // Checked last thing before the rename: a save that lands in between is
  // the one moment this cannot see, and it is a moment.
  struct stat now {};
  std::string reason = "it changed meanwhile";
  if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, was)) {
    if (::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) == 0) return "";
    reason = Reason(errno);
  }
  ::unlinkat(dirFd, temporary.c_str(), 0);
  return reason;
}

}  // namespace pw
