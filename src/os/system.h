#pragma once

// The system calls the file operations of this layer make, behind one
// interface: the real one for the programs, and doubles for the tests that
// fail a chosen call or act between two of them (tests/support/faulty_system.h).
// Every method is the system call of its name: -1 with errno set on failure.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace pw::os {

// The flags of RenameAt (Linux's values). Where the system has no such
// rename, RenameAt with either fails with EINVAL, as a file system without
// it does, and the callers fall back.
inline constexpr unsigned kRenameNoReplace = 1;
inline constexpr unsigned kRenameExchange = 2;

class System {
 public:
  System() = default;
  virtual ~System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  virtual int OpenAt(int dir, const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* bytes, size_t size);
  // fsync: makes what was written durable.
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int StatAt(int dir, const char* path, struct stat& info, int flags);
  virtual int StatOf(int fd, struct stat& info);
  virtual int AccessAt(int dir, const char* path, int how);
  virtual int ChangeMode(int fd, mode_t mode);
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
  // renameat2: `flags` 0, kRenameNoReplace or kRenameExchange.
  virtual int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  virtual int LinkAt(int fromDir, const char* from, int toDir, const char* to);
  virtual int UnlinkAt(int dir, const char* path, int flags);
  // opendir, readdir (nullptr at the end, and nullptr with errno set when
  // the listing fails part way), closedir.
  virtual DIR* OpenDirectoryStream(const char* path);
  virtual const dirent* ReadDirectoryStream(DIR* stream);
  virtual int CloseDirectoryStream(DIR* stream);
};

// The real system calls.
System& RealSystem();

}  // namespace pw::os
