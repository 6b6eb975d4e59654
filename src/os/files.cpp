/*
 * Tells files apart by what stat says of them and reads them within a bound. StatusFrom turns each
 * stat result into a FileStatus, whose device and inode decide whether two names are one file. A
 * read by path runs from ReadBounded through OpenRegularFile, which refuses other kinds of file,
 * to ReadAll, which ReadStream shares for descriptors already open. The other functions resolve,
 * make and remove paths.
 */
#include "os/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "os/error.h"

namespace pw::os {
namespace {

// The header gives the number itself, so the build stops here on a platform whose AT_FDCWD
// differs.
static_assert(kWorkingDirectory == AT_FDCWD);

constexpr size_t kReadPiece = 65536;

// Reads to the end of `fd`, at most `limit` bytes.
std::string ReadAll(System& system, int fd, const std::string& name, size_t limit) {
  std::string bytes;
  char piece[kReadPiece];
  for (;;) {
    const size_t got = ReadSome(fd, piece, sizeof piece, name, system);
    if (got == 0) return bytes;
    // Tested before the append, so `bytes` never passes `limit`, and exactly `limit` bytes are
    // accepted. With a limit of 100000, a first piece of 65536 is kept and a second full one
    // raises, as the sum would be 131072.
    if (bytes.size() + got > limit) throw TooLarge(name, limit);
    bytes.append(piece, got);
  }
}

// What stat says of `path`, its links followed; nothing when it fails.
std::optional<FileStatus> StatusOfQuietly(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StatusFrom(info);
}

}  // namespace

bool FileStatus::IsRegular() const {
  return S_ISREG(mode);
}

bool FileStatus::IsDirectory() const {
  return S_ISDIR(mode);
}

bool FileStatus::IsLink() const {
  return S_ISLNK(mode);
}

// A regular file would also get the last text, so call this once that is ruled out, as
// OpenRegularFile does.
const char* FileStatus::Kind() const {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "not a regular file";
}

FileStatus StatusFrom(const struct stat& info) {
  return FileStatus{static_cast<uint64_t>(info.st_dev),         static_cast<uint64_t>(info.st_ino),
                    static_cast<int64_t>(info.st_size),         static_cast<int64_t>(info.st_mtim.tv_sec),
                    static_cast<int64_t>(info.st_mtim.tv_nsec), static_cast<uint32_t>(info.st_mode),
                    static_cast<uint32_t>(info.st_uid),         static_cast<uint32_t>(info.st_gid)};
}

bool SameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

bool SameVersion(const FileStatus& a, const FileStatus& b) {
  return SameFile(a, b) && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

std::optional<FileStatus> StatusOf(const std::string& path, bool followLinks, int dir) {
  struct stat info {};
  if (::fstatat(dir, path.c_str(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0)
    return StatusFrom(info);
  // Only ENOENT counts as absence; a path that runs through a regular file (ENOTDIR) raises.
  if (errno == ENOENT) return std::nullopt;
  Fail(errno, "read", path);
}

std::optional<FileStatus> StatusOfOpen(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return StatusFrom(info);
}

std::optional<std::string> PathOfOpen(int fd) {
  // On Linux a pipe's link here reads like "pipe:[123]", which names no file, so resolving it
  // fails and nothing is returned.
  std::optional<std::string> path = RealPath("/proc/self/fd/" + std::to_string(fd));
  if (path && !path->starts_with('/')) return std::nullopt;
  return path;
}

void RemoveFile(const std::string& path, int dir) {
  if (::unlinkat(dir, path.c_str(), 0) != 0) Fail(errno, "remove", path);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  const std::optional<FileStatus> first = StatusOfQuietly(a);
  const std::optional<FileStatus> second = StatusOfQuietly(b);
  // When only one can be found they are not the same file; comparing places is left for two that
  // stat cannot reach.
  if (first || second) return first && second && SameFile(*first, *second);
  // Made absolute first: a relative name whose first directory does not
  // exist would keep its spelling ("out/x" against "./out/x").
  std::error_code error;
  // weakly_canonical resolves the part that exists and tidies the rest as text: in /work, "out/x"
  // and "./out/x" both become "/work/out/x".
  const auto place = [&](const std::string& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? absolute : std::filesystem::weakly_canonical(absolute, error);
  };
  const std::filesystem::path placeOfA = place(a);
  // Tested before the second call, which would overwrite `error`.
  if (error) return false;
  const std::filesystem::path placeOfB = place(b);
  return !error && placeOfA == placeOfB;
}

bool IsSameOutput(const std::string& a, const std::string& b) {
  if (a != "-" && b != "-") return IsSameFile(a, b);
  // At least one is "-" here, so equal names mean both are, and they share an output even when it
  // is a pipe.
  if (a == b) return true;
  const std::optional<FileStatus> out = StatusOfOpen(kStandardOutput);
  if (!out || !out->IsRegular()) return false;
  const std::optional<FileStatus> named = StatusOfQuietly(a == "-" ? b : a);
  return named && SameFile(*out, *named);
}

bool WriteIsRefused(const std::string& path, int dir) {
  // With flags 0 the check uses the real user and group, not the effective ones. Other failures,
  // such as a missing file, give false.
  return ::faccessat(dir, path.c_str(), W_OK, 0) != 0 && errno == EACCES;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the slash is at 0, and substr would give an empty string instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be freed once copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string absolute = resolved;
  ::free(resolved);
  return absolute;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExecutable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

void MakeDirectories(const std::string& dir, uint32_t mode) {
  size_t slash = 0;
  do {
    // The search starts at 1, so a leading slash never yields an empty name. "/a/b" makes "/a",
    // then finds no slash, and substr up to npos makes the whole "/a/b".
    slash = dir.find('/', slash + 1);
    if (::mkdir(dir.substr(0, slash).c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
      Fail(errno, "make", dir);
  } while (slash != std::string::npos);
  struct stat info {};
  // EEXIST passes in the loop even when the name belongs to a file, so the final type is checked
  // here.
  if (::stat(dir.c_str(), &info) != 0) Fail(errno, "make", dir);
  if (!S_ISDIR(info.st_mode)) Refuse("make", dir, "not a directory");
}

std::string MakePrivateDirectory(const std::string& parent, const std::string& prefix) {
  std::string pattern = (parent.ends_with('/') ? parent : parent + "/") + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so afterwards `pattern` is the name of the new
  // directory.
  if (::mkdtemp(pattern.data()) == nullptr) Fail(errno, "make a directory in", parent);
  return pattern;
}

std::string SizeText(size_t bytes) {
  // 3145728 gives "3 MiB", while 1572864, one and a half, gives "1572864 bytes".
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

Error TooLarge(const std::string& name, size_t limit) {
  return Error(EFBIG, name, "read", "it holds more than " + SizeText(limit));
}

Descriptor OpenRegularFile(const std::string& path, bool followLinks, int dir, System& system) {
  // Non-blocking, so that opening a FIFO cannot hang; cleared once the file
  // is known to be a regular one.
  const int noFollow = followLinks ? 0 : O_NOFOLLOW;
  // O_NOFOLLOW concerns the last part of the path only; links in the directories before it are
  // still followed.
  Descriptor fd(system.OpenAt(dir, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow, 0));
  if (!fd.valid()) Fail(errno, "read", path);
  struct stat info {};
  // Asked of the descriptor, not the path, so the file checked is the one that will be read, even
  // if the name is replaced meanwhile.
  if (system.StatOf(fd.get(), info) != 0) Fail(errno, "read", path);
  if (!S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) Fail(EISDIR, "read", path);
    Refuse("read", path, std::string("it is ") + StatusFrom(info).Kind());
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

ReadFile ReadBounded(const std::string& path, size_t limit, bool followLinks, int dir, System& system) {
  const Descriptor fd = OpenRegularFile(path, followLinks, dir, system);
  ReadFile file;
  struct stat info {};
  if (system.StatOf(fd.get(), info) != 0) Fail(errno, "read", path);
  file.status = StatusFrom(info);
  // This refuses a large file before reading it. ReadAll still counts, because a file can grow
  // after the stat, and files under /proc may report size 0.
  if (static_cast<uint64_t>(info.st_size) > limit) throw TooLarge(path, limit);
  file.bytes = ReadAll(system, fd.get(), path, limit);
  return file;
}

std::string ReadRegularFile(const std::string& path, size_t limit) {
  return ReadBounded(path, limit).bytes;
}

std::string ReadStream(int fd, const std::string& name, size_t limit, System& system) {
  return ReadAll(system, fd, name, limit);
}

}  // namespace pw::os
