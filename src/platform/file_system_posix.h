#pragma once

// Files named by a path, without the game's file-name rules: the reading and
// replacing that PosixFileSystem does for the game, also used directly by
// the programs around it (the level tool's outputs, the replay runner's
// script and dumps).
//
// Reads refuse anything but a regular file without blocking (a FIFO, a
// device, a directory) and stop at a bound. A replacement is written to a
// fresh hidden file beside the target and renamed over it only when all of
// it is on disk: a reader sees the old file or the whole new one, and a
// failure at any point leaves the old file as it was and no temporary file.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pw {

// A failed operation on a file: the errno it met (0 when the file itself
// was refused, such as a FIFO or one too large) and one sentence that
// names the file and the reason.
class FileError : public std::runtime_error {
 public:
  FileError(int err, std::string path, const std::string& message)
      : std::runtime_error(message), err_(err), path_(std::move(path)) {}
  int err() const { return err_; }
  const std::string& path() const { return path_; }

 private:
  int err_;
  std::string path_;
};

// Opens a regular file for reading without ever blocking on it; raises
// FileError for anything else (a FIFO, a device, a directory). The
// descriptor is the caller's to close.
int OpenRegularFile(const std::string& path);

// Reads a regular file whole; raises FileError when it cannot be opened or
// read, is not a regular file, or holds more than `limit` bytes.
std::string ReadRegularFile(const std::string& path, size_t limit);

// Reads an open stream (standard input, a pipe) to its end; raises
// FileError when it holds more than `limit` bytes. `name` names it in
// messages.
std::string ReadStream(int fd, const std::string& name, size_t limit);

// Whether two paths name one file, so that writing both would leave only
// the second: the same file when both exist (other spellings, hard and
// symbolic links), else the same place once the directories on the way
// are resolved (a file neither has made yet).
bool IsSameFile(const std::string& a, const std::string& b);

// "1 MiB", or "N bytes" for a size that is no whole number of MiB.
std::string SizeText(size_t bytes);

// The replacement of the file at `path`. Only a regular file is replaced,
// never a device or a FIFO. A symbolic link is followed: the file it names
// is replaced and the link stays (a dangling link is replaced by the new
// file). The new file keeps the mode bits of the file it replaces, and its
// owner and group where the process may set them; a new file gets 0666 less
// the umask. Hard links to the old file keep the old contents.
class FileReplacement {
 public:
  // Creates the temporary file; raises FileError (EISDIR for a directory,
  // errno 0 for a device or a FIFO, the errno of access() for a file that
  // may not be written).
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes; raises FileError (ENOSPC, EIO, ...).
  void Write(std::string_view bytes);
  // Makes the bytes durable and renames them over the target; raises
  // FileError. After a failure the old file is still there, whole.
  void Commit();

  // The file that is being replaced (the path with its links followed).
  const std::string& target() const { return target_; }

 private:
  [[noreturn]] void Fail(int err, const char* doing) const;

  std::string path_;    // as the caller named it, for messages
  std::string target_;  // the file renamed over
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes a whole file through a FileReplacement.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The temporary name for a replacement in `directory` ("" for the current
// one): a dot, then a random part, then ".tmp"; the same short length for
// every target, so that a target of the longest allowed name still has one.
std::string TemporaryNameIn(const std::string& directory);

// For tests: makes the random parts of this process's temporary names a
// sequence that starts again from `seed`.
void RestartTemporaryNames(uint64_t seed);

}  // namespace pw
