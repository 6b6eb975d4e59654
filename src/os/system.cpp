/*
 * Hands file operations straight to the system and returns the result with errno untouched, so
 * short writes and interrupted calls are the caller's to handle. RenameAt alone chooses between
 * calls. RealSystem gives every caller the same object, which holds no data of its own.
 */
#include "os/system.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace pw::os {

int System::OpenAt(int dir, const char* path, int flags, mode_t mode) {
  return ::openat(dir, path, flags, mode);
}

ssize_t System::Read(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}

ssize_t System::Write(int fd, const void* bytes, size_t size) {
  return ::write(fd, bytes, size);
}

int System::Sync(int fd) {
  return ::fsync(fd);
}

int System::Close(int fd) {
  return ::close(fd);
}

int System::StatAt(int dir, const char* path, struct stat& info, int flags) {
  return ::fstatat(dir, path, &info, flags);
}

int System::StatOf(int fd, struct stat& info) {
  return ::fstat(fd, &info);
}

int System::AccessAt(int dir, const char* path, int how) {
  // With flags 0 the check uses the real user and group ids, not the effective ones.
  return ::faccessat(dir, path, how, 0);
}

int System::ChangeMode(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}

int System::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int System::RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (flags == 0) return ::renameat(fromDir, from, toDir, to);
#if defined(RENAME_NOREPLACE) && defined(RENAME_EXCHANGE)
  // `flags` is passed on unchanged, so the constants must equal the system's.
  static_assert(RENAME_NOREPLACE == kRenameNoReplace && RENAME_EXCHANGE == kRenameExchange);
  return ::renameat2(fromDir, from, toDir, to, flags);
#else
  // EINVAL sends FileReplacement to its fallbacks: a hard link for no-replace, a plain rename for
  // exchange.
  errno = EINVAL;
  return -1;
#endif
}

int System::LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  return ::linkat(fromDir, from, toDir, to, 0);
}

int System::UnlinkAt(int dir, const char* path, int flags) {
  return ::unlinkat(dir, path, flags);
}

DIR* System::OpenDirectoryStream(const char* path) {
  return ::opendir(path);
}

const dirent* System::ReadDirectoryStream(DIR* stream) {
  // The end leaves errno alone, so a caller must clear it first to tell the end from a failure.
  return ::readdir(stream);
}

int System::CloseDirectoryStream(DIR* stream) {
  return ::closedir(stream);
}

System& RealSystem() {
  static System system;
  return system;
}

}  // namespace pw::os
