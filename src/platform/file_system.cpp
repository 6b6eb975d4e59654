#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/error.h"

namespace pw {
namespace {

constexpr std::string_view kForbidden = "+,:;<=>[]|*?\"\\";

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

// Writes to a fresh file beside the target and renames it over the target
// on Commit: a reader sees either the old file or the whole new one.
class ReplacingOutputFile : public OutputFile {
 public:
  ReplacingOutputFile(int fd, std::string temp, std::string target)
      : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {}
  ~ReplacingOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) RaiseErrno(errno, target_);
      if (put == 0) Raise(kDiskFull);
      bytes.remove_prefix(static_cast<size_t>(put));
    }
  }

  void Commit() override {
    if (::fsync(fd_) != 0) RaiseErrno(errno, target_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) RaiseErrno(errno, target_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseErrno(errno, target_);
    committed_ = true;
    // Make the rename itself durable; a failure here loses nothing written.
    const int dir = ::open(ParentOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

 private:
  int fd_;
  std::string temp_;
  std::string target_;
  bool committed_ = false;
};

std::string TempNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.find_last_of('/');
  const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  // A leading dot keeps the file out of "*.brd" listings while it exists.
  return target.substr(0, baseStart) + "." + target.substr(baseStart) + ".tmp-" + std::to_string(::getpid()) +
         "-" + std::to_string(counter++);
}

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
  if (!name.empty() && name.front() == '/') return std::string(name);
  if (root_ == ".") return std::string(name);
  return root_ + "/" + std::string(name);
}

std::unique_ptr<InputFile> PosixFileSystem::OpenRead(std::string_view name) {
  CheckFileName(name);
  const std::string path = PathOf(name);
  // Non-blocking, so that a FIFO of that name cannot hang the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RaiseErrno(errno, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    Raise(kPathFileAccessError);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixInputFile>(fd, path);
}

std::unique_ptr<OutputFile> PosixFileSystem::OpenReplace(std::string_view name) {
  CheckFileName(name);
  const std::string path = PathOf(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Raise(kPathFileAccessError);
    // Replacing by rename would get past a read-only file; refuse as an
    // open for writing would.
    if (::access(path.c_str(), W_OK) != 0) RaiseErrno(errno, path);
  }
  const std::string temp = TempNameFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseErrno(errno, path);
  return std::make_unique<ReplacingOutputFile>(fd, temp, path);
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
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) isDirectory = IsDirectory(PathOf(name));
    entries.push_back({name, isDirectory});
  }
  ::closedir(dir);
  return entries;
}

int64_t PosixFileSystem::FreeBytes() {
  if (freeBytes_) return *freeBytes_;
  struct statvfs info {};
  if (::statvfs(root_.c_str(), &info) != 0) return 0;
  const unsigned long long bytes =
      static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
  return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

}  // namespace pw
