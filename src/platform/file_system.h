#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/files.h"
#include "os/system.h"

namespace pw {

// A file open for reading, front to back.
class InputFile {
 public:
  InputFile() = default;
  virtual ~InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // Up to `capacity` bytes into `buffer`; 0 at the end of the file.
  // Raises 57 when the device refuses the read.
  virtual size_t Read(char* buffer, size_t capacity) = 0;
};

// A file whose bytes are held in memory (which must outlive it), read in
// pieces of at most `piece` bytes.
class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string_view bytes, size_t piece = SIZE_MAX) : bytes_(bytes), piece_(piece) {}
  size_t Read(char* buffer, size_t capacity) override;

 private:
  std::string_view bytes_;
  size_t piece_;
  size_t position_ = 0;
};

// A file being written in place of an existing one. Nothing is visible
// under the file's name until Commit succeeds; destroying an uncommitted
// file removes every trace of it, so the old file stays as it was.
class OutputFile {
 public:
  OutputFile() = default;
  virtual ~OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Appends bytes; raises 61 (disk full) or 57 (device error).
  virtual void Write(std::string_view bytes) = 0;
  // Makes the written bytes durable and puts them under the file's name;
  // raises 61, 57 or the open codes.
  virtual void Commit() = 0;
};

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

// Every effect on files goes through this seam. Names are relative to the
// working directory of the file system; "/" separates directories. All
// operations raise the error codes of error.h instead of returning errors.
class FileSystem {
 public:
  FileSystem() = default;
  virtual ~FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  // Opens a file for reading: 64 bad name, 53 missing, 76 missing
  // directory, 70 no permission, 75 anything else (a directory, say).
  virtual std::unique_ptr<InputFile> OpenRead(std::string_view name) = 0;
  // Starts writing a replacement of a file; the same codes as OpenRead
  // (a read-only existing file gives 70).
  virtual std::unique_ptr<OutputFile> OpenReplace(std::string_view name) = 0;
  // The absolute path of the working directory, as the listing shows it.
  virtual std::string DirectoryPath() = 0;
  // The entries of the working directory, "." and ".." left out, in no order.
  virtual std::vector<DirectoryEntry> ListDirectory() = 0;
  // Free bytes of the disk that holds the working directory.
  virtual int64_t FreeBytes() = 0;
};

// Raises 64 when a file name breaks the name rules: a control character or
// one of + , : ; < = > [ ] | * ? " \ anywhere, or a path component that
// starts with a dot, holds a second dot or is longer than 255 bytes.
void CheckFileName(std::string_view name);

// The error code of a failed system call on `path` (ENOENT becomes 76 when
// a directory of the path is missing, else 53).
int ErrorCodeFromErrno(int err, const std::string& path);

// The real file system, rooted at a working directory.
class PosixFileSystem : public FileSystem {
 public:
  // `root` is the working directory (""/"." the current one); a set
  // `freeBytes` replaces the real free space in listings. Files are read
  // and replaced through `system` (a backend's own, or a test's double).
  explicit PosixFileSystem(std::string root = ".", std::optional<int64_t> freeBytes = std::nullopt,
                           os::System& system = os::RealSystem());

  std::unique_ptr<InputFile> OpenRead(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenReplace(std::string_view name) override;
  std::string DirectoryPath() override;
  std::vector<DirectoryEntry> ListDirectory() override;
  int64_t FreeBytes() override;

  // The path of a name inside the working directory.
  std::string PathOf(std::string_view name) const;

  // Keeps every save off the open file `fd` (the session's own recording):
  // a replacement whose target is that file, by a link at any depth, a
  // hard link or a link made at any time, raises 75 as for a file that
  // cannot be opened, and the file is left as it is. Nothing for a pipe or
  // a terminal, which no save can reach.
  void KeepSavesOff(int fd);

 protected:
  // How the game's name (bytes) is spelt in the system's own file names,
  // and back: the same bytes here. Both must be exact inverses, so that two
  // names never share a file and every listed name opens its own file.
  virtual std::string SystemName(std::string_view name) const { return std::string(name); }
  virtual std::string GameName(std::string_view systemName) const { return std::string(systemName); }

 private:
  std::string SystemPath(const std::string& systemName) const;

  std::string root_;
  std::optional<int64_t> freeBytes_;
  os::System& system_;
  std::optional<os::FileStatus> kept_;  // the file no save may replace
};

}  // namespace pw
