#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "os/directory.h"
#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "platform/error.h"

namespace pw {
namespace {

constexpr std::string_view kForbidden = "+,:;<=>[]|*?\"\\";

// The longest file or directory name, in bytes, that Linux file systems take.
constexpr size_t kLongestName = 255;

[[noreturn]] void RaiseErrno(int err, const std::string& path) {
  Raise(ErrorCodeFromErrno(err, path));
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(os::Descriptor fd, std::string path, os::System& system)
      : fd_(std::move(fd)), path_(std::move(path)), system_(system) {}

  size_t Read(char* buffer, size_t capacity) override {
    try {
      return os::ReadSome(fd_.get(), buffer, capacity, path_, system_);
    } catch (const os::Error& e) {
      RaiseErrno(e.err(), path_);
    }
  }

 private:
  os::Descriptor fd_;
  std::string path_;
  os::System& system_;
};

// The game's side of a replacement: its failures become error codes.
class ReplacingOutputFile : public OutputFile {
 public:
  explicit ReplacingOutputFile(std::unique_ptr<os::FileReplacement> file) : file_(std::move(file)) {}

  void Write(std::string_view bytes) override {
    try {
      file_->Write(bytes);
    } catch (const os::Error& e) {
      RaiseErrno(e.err(), file_->target());
    }
  }

  void Commit() override {
    try {
      file_->Commit();
    } catch (const os::Error& e) {
      RaiseErrno(e.err(), file_->target());
    }
  }

 private:
  std::unique_ptr<os::FileReplacement> file_;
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
    case ENOENT: return os::IsDirectory(os::ParentOf(path)) ? kFileNotFound : kPathNotFound;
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

PosixFileSystem::PosixFileSystem(std::string root, std::optional<int64_t> freeBytes, os::System& system)
    : root_(root.empty() ? "." : std::move(root)), freeBytes_(freeBytes), system_(system) {}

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
    // Behaviour: Level name rules
    // Only regular files are levels: a FIFO, a device or a directory of
    // that name is refused (75).
    return std::make_unique<PosixInputFile>(os::OpenRegularFile(path, true, os::kWorkingDirectory, system_),
                                            path, system_);
  } catch (const os::Error& e) {
    if (e.err() == 0) Raise(kPathFileAccessError);
    RaiseErrno(e.err(), path);
  }
}

std::unique_ptr<OutputFile> PosixFileSystem::OpenReplace(std::string_view name) {
  CheckFileName(name);
  const std::string path = PathOf(name);
  try {
    // Behaviour: Recording into a file
    // (the target as the replacement finds it, its links followed, at the
    // moment of the save)
    if (kept_) {
      const std::optional<os::FileStatus> target = os::StatusOf(path);
      if (target && os::SameFile(*target, *kept_)) Raise(kPathFileAccessError);
    }
    // Behaviour: Atomic saves
    return std::make_unique<ReplacingOutputFile>(
        std::make_unique<os::FileReplacement>(path, os::ReplaceRule{}, system_));
  } catch (const os::Error& e) {
    RaiseErrno(e.err(), path);
  }
}

void PosixFileSystem::KeepSavesOff(int fd) {
  const std::optional<os::FileStatus> file = os::StatusOfOpen(fd);
  if (file && file->IsRegular()) kept_ = file;
}

std::string PosixFileSystem::DirectoryPath() {
  return os::RealPath(root_).value_or(root_);
}

std::vector<DirectoryEntry> PosixFileSystem::ListDirectory() {
  std::vector<DirectoryEntry> entries;
  try {
    for (const os::Entry& entry : os::ListDirectory(root_, system_)) {
      bool isDirectory = entry.kind == os::Entry::Kind::kDirectory;
      if (entry.kind == os::Entry::Kind::kUnknown || entry.kind == os::Entry::Kind::kLink)
        isDirectory = os::IsDirectory(SystemPath(entry.name));
      entries.push_back({GameName(entry.name), isDirectory});
    }
  } catch (const os::Error& e) {
    RaiseErrno(e.err(), root_ + "/.");
  }
  return entries;
}

int64_t PosixFileSystem::FreeBytes() {
  if (freeBytes_) return *freeBytes_;
  // Behaviour: Listing order and width
  // The space available to the user.
  return os::FreeBytes(root_).value_or(0);
}

}  // namespace pw
