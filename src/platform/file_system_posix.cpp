#include "platform/file_system_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

namespace pw {
namespace {

constexpr int kMostNameAttempts = 100;  // temporary names tried before giving up
constexpr size_t kReadPiece = 65536;

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Reason(int err) {
  return std::strerror(err);
}

[[noreturn]] void FailRead(int err, const std::string& path) {
  throw FileError(err, path, "cannot read " + path + ": " + Reason(err));
}

[[noreturn]] void FailTooLarge(const std::string& path, size_t limit) {
  throw FileError(EFBIG, path, "cannot read " + path + ": it holds more than " + SizeText(limit));
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads to the end of `fd`, at most `limit` bytes.
std::string ReadAll(int fd, const std::string& name, size_t limit) {
  std::string bytes;
  char piece[kReadPiece];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailRead(errno, name);
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(got) > limit) FailTooLarge(name, limit);
    bytes.append(piece, static_cast<size_t>(got));
  }
}

// The file that an existing path names, its symbolic links followed.
std::string Resolved(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

std::mt19937_64& Engine() {
  static std::mt19937_64 engine = [] {
    std::seed_seq::result_type device[2] = {0, 0};
    try {
      std::random_device source;
      device[0] = source();
      device[1] = source();
    } catch (const std::exception&) {
      // No random device: the clock, the process and O_EXCL must do.
    }
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device[0], device[1], static_cast<std::seed_seq::result_type>(now),
                       static_cast<std::seed_seq::result_type>(now >> 32),
                       static_cast<std::seed_seq::result_type>(::getpid())};
    return std::mt19937_64(seed);
  }();
  return engine;
}

uint64_t RandomBits() {
  const std::lock_guard<std::mutex> lock(EngineMutex());
  // The process id keeps a forked child, which shares the engine's state,
  // from drawing its parent's names.
  return Engine()() ^ (static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull);
}

// Makes what was written to `fd` durable. The browser's file system is
// memory, and its fsync would write the whole level directory through to
// the browser's storage, over what the game's other pages saved since; the
// web file system writes each saved file through itself.
int SyncFile(int fd) {
#if defined(__EMSCRIPTEN__)
  static_cast<void>(fd);
  return 0;
#else
  return ::fsync(fd);
#endif
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists || secondExists) {
    return firstExists && secondExists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code error;
  const std::filesystem::path placeOfA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path placeOfB = std::filesystem::weakly_canonical(b, error);
  return !error && placeOfA == placeOfB;
}

std::string SizeText(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

int OpenRegularFile(const std::string& path) {
  // Non-blocking, so that opening a FIFO cannot hang; cleared once the file
  // is known to be a regular one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) FailRead(errno, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    FailRead(err, path);
  }
  // Behaviour: Level name rules
  // Only regular files are levels.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) FailRead(EISDIR, path);
    throw FileError(0, path, "cannot read " + path + ": it is " + KindOf(info.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadRegularFile(const std::string& path, size_t limit) {
  const Descriptor file(OpenRegularFile(path));
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && static_cast<uint64_t>(info.st_size) > limit)
    FailTooLarge(path, limit);
  return ReadAll(file.get(), path, limit);
}

std::string ReadStream(int fd, const std::string& name, size_t limit) {
  return ReadAll(fd, name, limit);
}

std::string TemporaryNameIn(const std::string& directory) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = RandomBits();
  std::string name = directory.empty() || directory == "." ? "." : directory + "/.";
  for (int i = 0; i < 12; ++i) {
    name += kAlphabet[bits % 36];
    bits /= 36;
  }
  return name + ".tmp";
}

void RestartTemporaryNames(uint64_t seed) {
  const std::lock_guard<std::mutex> lock(EngineMutex());
  Engine().seed(seed);
}

// Behaviour: Atomic saves
FileReplacement::FileReplacement(const std::string& path) : path_(path), target_(path) {
  struct stat existing {};
  const bool replacing = ::stat(path.c_str(), &existing) == 0;
  if (replacing) {
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR, "write");
    // Never put a file in the place of a device or a FIFO (nor write into
    // one, which could block).
    if (!S_ISREG(existing.st_mode)) {
      throw FileError(0, path, "cannot write " + path + ": it is " + KindOf(existing.st_mode));
    }
    // A rename would get past a read-only file; refuse as an open for
    // writing would.
    if (::access(path.c_str(), W_OK) != 0) Fail(errno, "write");
    // A link stays a link: the file it names is replaced, in its own
    // directory. (A dangling link is replaced itself, as a new file.)
    target_ = Resolved(path);
  }
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = TemporaryNameIn(ParentOf(target_));
    // Private until it takes the replaced file's mode below.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, replacing ? 0600 : 0666);
    if (fd_ >= 0) break;
    const int err = errno;
    temp_.clear();
    if (err != EEXIST || attempt + 1 >= kMostNameAttempts) Fail(err, "write");
  }
  if (!replacing) return;
  // The owner first: a change of owner may clear the set-id bits. Only
  // root may give a file away, and a group only to one of its own; a
  // failure keeps the process's own, as a new file would have.
  if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
    if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) (void)!::fchown(fd_, -1, existing.st_gid);
  }
  ::fchmod(fd_, existing.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::Fail(int err, const char* doing) const {
  throw FileError(err, path_, std::string("cannot ") + doing + " " + path_ + ": " + Reason(err));
}

void FileReplacement::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail(errno, "write");
    if (put == 0) Fail(ENOSPC, "write");
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

void FileReplacement::Commit() {
  if (SyncFile(fd_) != 0) Fail(errno, "write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno, "write");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno, "write");
  committed_ = true;
  // Make the rename itself durable; a failure here loses nothing written.
  const int dir = ::open(ParentOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    SyncFile(dir);
    ::close(dir);
  }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  FileReplacement file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace pw
