/*
 * Wraps the platform's calls on open descriptors and gives Descriptor its closing and moving.
 * Functions that must succeed raise through Fail, while queries such as PositionOf return nothing
 * instead. OpenToWrite passes a descriptor that landed on 0, 1 or 2 to DuplicateAboveStandard, and
 * the low one closes as its owner goes out of scope.
 */
#include "os/descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/error.h"

namespace pw::os {

bool IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

std::optional<OpenAs> DescribeDescriptor(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat info {};
  if (flags < 0 || ::fstat(fd, &info) != 0) return std::nullopt;
  // The access mode is a field, not one bit per mode, and O_RDONLY is 0, so it has to be masked
  // out and compared.
  return OpenAs{S_ISREG(info.st_mode), (flags & O_ACCMODE) != O_RDONLY, (flags & O_APPEND) != 0};
}

void WriteAll(int fd, std::string_view bytes, const std::string& name, System& system) {
  while (!bytes.empty()) {
    const ssize_t put = system.Write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail(errno, "write", name);
    // A write that takes nothing would otherwise repeat for ever, and it sets no errno to report.
    if (put == 0) Fail(ENOSPC, "write", name);
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

size_t ReadSome(int fd, char* buffer, size_t capacity, const std::string& name, System& system) {
  for (;;) {
    const ssize_t got = system.Read(fd, buffer, capacity);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) Fail(errno, "read", name);
  }
}

std::optional<int64_t> PositionOf(int fd) {
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  return static_cast<int64_t>(at);
}

void CutAt(int fd, int64_t offset, const std::string& name) {
  if (::ftruncate(fd, static_cast<off_t>(offset)) != 0 ||
      ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
    Fail(errno, "write", name);
}

void CloseOnExec(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

Descriptor OpenToWrite(const std::string& path, int dir, bool* made) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY;
  bool creating = false;
  Descriptor fd;
  // An existing file first, then a new one that nobody else made in
  // between (O_EXCL), so that `made` is true of this open alone.
  for (int tries = 0; !fd.valid() && tries < 8; ++tries) {
    fd = Descriptor(::openat(dir, path.c_str(), kFlags));
    if (fd.valid() || errno != ENOENT) break;
    fd = Descriptor(::openat(dir, path.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
    creating = fd.valid();
    // EEXIST means the name appeared after the first open found none, so the next turn opens it as
    // an existing file. A dangling symbolic link meets this on each turn, and after the eighth
    // EEXIST is raised.
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid()) Fail(errno, "write", path);
  if (made) *made = creating;
  if (fd.get() > kStandardError) return fd;
  return DuplicateAboveStandard(fd.get(), path);
}

Descriptor DuplicateAboveStandard(int fd, const std::string& name) {
  // F_DUPFD takes the lowest free number from 3 up. The copy shares the file position and status
  // flags with `fd`, O_NONBLOCK included.
  Descriptor copy(::fcntl(fd, F_DUPFD, kStandardError + 1));
  if (!copy.valid()) Fail(errno, "write", name);
  return copy;
}

bool LockExclusively(int fd, const std::string& name) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  Fail(errno, "lock", name);
}

void SetBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void Descriptor::Close(const std::string& name) {
  if (fd_ < 0) return;
  // Released before the result is known, so that the destructor cannot close the same number again
  // when Fail throws.
  if (::close(Release()) != 0) Fail(errno, "write", name);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Moving onto itself would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

}  // namespace pw::os
