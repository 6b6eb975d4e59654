#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/error.h"
#include "platform/file_system_posix.h"

namespace pw {
namespace {

constexpr std::string_view kForbidden = "+,:;<=>[]|*?\"\\";

// The longest file or directory name, in bytes, that Linux file systems take.
constexpr size_t kLongestName = 255;

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void RaiseErrno(int err, const std::string& path) {
  Raise(ErrorCodeFromErrno(err, path));
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixInputFile() override { ::close(fd_); }

  size_t Read(char* buffer, size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) RaiseErrno(errno, path_);
    }
  }

 private:
  int fd_;
  std::string path_;
};

// The game's side of a FileReplacement: its failures become error codes.
class ReplacingOutputFile : public OutputFile {
 public:
  explicit ReplacingOutputFile(std::unique_ptr<FileReplacement> file) : file_(std::move(file)) {}

  void Write(std::string_view bytes) override {
    try {
      file_->Write(bytes);
    } catch (const FileError& e) {
      RaiseErrno(e.err(), file_->target());
    }
  }

  void Commit() override {
    try {
      file_->Commit();
    } catch (const FileError& e) {
      RaiseErrno(e.err(), file_->target());
    }
  }

 private:
  std::unique_ptr<FileReplacement> file_;
};

}  // namespace

size_t MemoryInputFile::Read(char* buffer, size_t capacity) {
  const size_t count = std::min({capacity, piece_, bytes_.size() - position_});
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return count;
}

void CheckFileName(std::string_view name) {
  size_t componentStart = 0;
  int dots = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      // Behaviour: Level name rules
      // The length is a rule of its own, so that every platform refuses
      // what a disk would, the browser's file system included.
      if (i - componentStart > kLongestName) Raise(kBadFileName);
      componentStart = i + 1;
      dots = 0;
      continue;
    }
    const auto ch = static_cast<unsigned char>(name[i]);
    if (ch < 32 || ch == 127 || kForbidden.find(static_cast<char>(ch)) != std::string_view::npos) {
      Raise(kBadFileName);
    }
    if (ch == '.' && (i == componentStart || ++dots > 1)) Raise(kBadFileName);
  }
}

int ErrorCodeFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return IsDirectory(ParentOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EIO: return kDeviceIoError;
    case ENAMETOOLONG: return kBadFileName;
    default: return kPathFileAccessError;
  }
}

PosixFileSystem::PosixFileSystem(std::string root, std::optional<int64_t> freeBytes)
    : root_(root.empty() ? "." : std::move(root)), freeBytes_(freeBytes) {}

std::string PosixFileSystem::PathOf(std::string_view name) const {
  return SystemPath(SystemName(name));
}

std::string PosixFileSystem::SystemPath(const std::string& systemName) const {
  if (!systemName.empty() && systemName.front() == '/') return systemName;
  if (root_ == ".") return systemName;
  return root_ + "/" + systemName;
}

std::unique_ptr<InputFile> PosixFileSystem::OpenRead(std::string_view name) {
  CheckFileName(name);
  const std::string path = PathOf(name);
  try {
    // A FIFO, a device or a directory of that name is refused (75).
    return std::make_unique<PosixInputFile>(OpenRegularFile(path), path);
  } catch (const FileError& e) {
    if (e.err() == 0) Raise(kPathFileAccessError);
    RaiseErrno(e.err(), path);
  }
}

std::unique_ptr<OutputFile> PosixFileSystem::OpenReplace(std::string_view name) {
  CheckFileName(name);
  const std::string path = PathOf(name);
  try {
    return std::make_unique<ReplacingOutputFile>(std::make_unique<FileReplacement>(path));
  } catch (const FileError& e) {
    RaiseErrno(e.err(), path);
  }
}

std::string PosixFileSystem::DirectoryPath() {
  char resolved[PATH_MAX];
  if (::realpath(root_.c_str(), resolved) == nullptr) return root_;
  return resolved;
}

std::vector<DirectoryEntry> PosixFileSystem::ListDirectory() {
  std::vector<DirectoryEntry> entries;
  DIR* dir = ::opendir(root_.c_str());
  if (dir == nullptr) RaiseErrno(errno, root_ + "/.");
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) isDirectory = IsDirectory(SystemPath(name));
    entries.push_back({GameName(name), isDirectory});
  }
  ::closedir(dir);
  return entries;
}

int64_t PosixFileSystem::FreeBytes() {
  if (freeBytes_) return *freeBytes_;
  struct statvfs info {};
  if (::statvfs(root_.c_str(), &info) != 0) return 0;
  // Behaviour: Listing order and width
  // The space available to the user.
  const unsigned long long bytes =
      static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
  return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

}  // namespace pw
