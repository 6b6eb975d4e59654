#pragma once

// Files named by a path: what they are, and bounded reads of them. Reads
// refuse anything but a regular file without blocking on it (a FIFO, a
// device, a directory) and stop at a bound. Every failure raises os::Error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "os/descriptor.h"
#include "os/error.h"
#include "os/system.h"

namespace pw::os {

// The directory that relative paths are taken from when no directory
// descriptor is given (AT_FDCWD).
inline constexpr int kWorkingDirectory = -100;

// What the system says of a file.
struct FileStatus {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint32_t mode = 0;  // the type and the permission bits, as st_mode
  uint32_t owner = 0;
  uint32_t group = 0;

  bool IsRegular() const;
  bool IsDirectory() const;
  bool IsLink() const;
  // "a FIFO", "a device", "a socket", "a directory", "not a regular file".
  const char* Kind() const;
};

FileStatus StatusFrom(const struct stat& info);

// The same file: one device and inode (a hard link to it is the same file).
bool SameFile(const FileStatus& a, const FileStatus& b);
// The same file, not written since: a replacement puts a new file in
// place, and a write into the file changes its size or its time of
// modification.
bool SameVersion(const FileStatus& a, const FileStatus& b);

// The file `path` names (relative to `dir`); nothing when there is no such
// entry. `followLinks` false describes a symbolic link itself.
std::optional<FileStatus> StatusOf(const std::string& path, bool followLinks = true,
                                   int dir = kWorkingDirectory);

// What the system says of the open file; nothing when `fd` is not open.
std::optional<FileStatus> StatusOfOpen(int fd);

// The absolute path of the open file, every link followed (as the
// system keeps it for the descriptor); nothing for a pipe, a socket or a
// file no longer in any directory, and where the system does not say.
std::optional<std::string> PathOfOpen(int fd);

// Removes the file `path` of `dir`; raises os::Error.
void RemoveFile(const std::string& path, int dir = kWorkingDirectory);

// Whether two paths name one file, so that writing both would leave only
// the second (or writing one would lose the other, read as input): the
// same file when both exist (other spellings, hard and symbolic links),
// else the same place once the directories on the way are resolved (a
// file neither has made yet).
bool IsSameFile(const std::string& a, const std::string& b);

// IsSameFile for two outputs, where "-" is standard output: the file it
// writes into when that is a regular file ("--animate out.gif > out.gif"),
// never a file when it is a pipe, a terminal or closed.
bool IsSameOutput(const std::string& a, const std::string& b);

// Whether the file's mode refuses the process the writing of the existing
// file `path` of `dir` (EACCES); false when it may be written, and when
// the check fails otherwise, for the write to say why.
bool WriteIsRefused(const std::string& path, int dir = kWorkingDirectory);

// The directory part of a path: "." for a bare name, "/" for one in the root.
std::string ParentOf(const std::string& path);

// The absolute path with every link followed; nothing when it does not exist.
std::optional<std::string> RealPath(const std::string& path);

bool IsDirectory(const std::string& path);
bool IsExecutable(const std::string& path);

// Makes `dir` and each missing parent with `mode`; raises when one cannot
// be made or `dir` is no directory.
void MakeDirectories(const std::string& dir, uint32_t mode);

// Makes a new directory private to the user (0700) in `parent`, named
// `prefix` and six random characters; raises when it cannot.
std::string MakePrivateDirectory(const std::string& parent, const std::string& prefix);

// "1 MiB", or "N bytes" for a size that is no whole number of MiB.
std::string SizeText(size_t bytes);

// The Error of a read that would pass its bound: EFBIG, "cannot read
// NAME: it holds more than SIZE".
Error TooLarge(const std::string& name, size_t limit);

// Opens a regular file of `dir` for reading without ever blocking on it;
// raises for anything else (errno 0, "it is a FIFO"; EISDIR). With
// `followLinks` false a symbolic link is refused (ELOOP).
Descriptor OpenRegularFile(const std::string& path, bool followLinks = true, int dir = kWorkingDirectory,
                           System& system = RealSystem());

// A file read whole, and what the system said of it as it was read.
struct ReadFile {
  std::string bytes;
  FileStatus status;
};

// Reads a regular file whole; raises as OpenRegularFile, and with EFBIG
// ("it holds more than ...") when it holds more than `limit` bytes.
ReadFile ReadBounded(const std::string& path, size_t limit, bool followLinks = true,
                     int dir = kWorkingDirectory, System& system = RealSystem());

// ReadBounded's bytes alone.
std::string ReadRegularFile(const std::string& path, size_t limit);

// Reads an open stream (standard input, a pipe) to its end; raises EFBIG
// when it holds more than `limit` bytes. `name` names it in messages.
std::string ReadStream(int fd, const std::string& name, size_t limit, System& system = RealSystem());

}  // namespace pw::os
