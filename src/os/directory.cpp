/*
 * Lists and checks directories through DirectoryStream, which owns the open stream and hands out
 * one entry per Next. ListDirectory drains it into a vector, while CheckUsableDirectory opens one
 * only to learn whether listing is allowed. Syncing a directory and asking for free space are
 * single platform calls beside it.
 */
#include "os/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "os/error.h"

namespace pw::os {
namespace {

Entry::Kind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG: return Entry::Kind::kRegular;
    case DT_DIR: return Entry::Kind::kDirectory;
    case DT_LNK: return Entry::Kind::kLink;
    case DT_UNKNOWN: return Entry::Kind::kUnknown;
    default: return Entry::Kind::kOther;
  }
}

}  // namespace

DirectoryStream::DirectoryStream(const std::string& path, System& system)
    : system_(system), path_(path), dir_(system_.OpenDirectoryStream(path.c_str())) {
  // A constructor that throws runs no destructor, so the null stream never reaches
  // CloseDirectoryStream.
  if (dir_ == nullptr) Fail(errno, "list", path);
}

DirectoryStream::~DirectoryStream() {
  system_.CloseDirectoryStream(dir_);
}

std::optional<Entry> DirectoryStream::Next() {
  for (;;) {
    errno = 0;  // readdir's end and its failure differ only in errno
    const dirent* entry = system_.ReadDirectoryStream(dir_);
    if (entry == nullptr) {
      if (errno != 0) Fail(errno, "list", path_);
      return std::nullopt;
    }
    // Copied at once, since the next read of the stream may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") return Entry{name, KindOf(entry->d_type)};
  }
}

void CheckUsableDirectory(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Fail(errno, "use", path);
  if (!S_ISDIR(info.st_mode)) Fail(ENOTDIR, "use", path);
  // Opening the stream tests the read permission that listing needs; the access call below tests
  // the search permission that opening the entries needs.
  DirectoryStream listing(path);
  if (::access(path.c_str(), X_OK) != 0) Fail(errno, "use", path);
}

std::vector<Entry> ListDirectory(const std::string& path, System& system) {
  DirectoryStream stream(path, system);
  std::vector<Entry> entries;
  while (std::optional<Entry> entry = stream.Next()) entries.push_back(std::move(*entry));
  return entries;
}

Descriptor OpenDirectory(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) Fail(errno, "open", path);
  return fd;
}

bool SyncDirectory(int fd) {
  return ::fsync(fd) == 0;
}

std::optional<int64_t> FreeBytes(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // Blocks open to unprivileged users, counted in units of f_frsize: 1000 blocks of 4096 bytes
  // give 4096000.
  const unsigned long long bytes =
      static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
  return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

}  // namespace pw::os
