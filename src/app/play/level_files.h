// Reading and writing the small files of a level directory: bounded reads
// that never wait on a FIFO or a device, and writes that put a whole file
// in place under its name (a temporary file, synced, then renamed), so that
// a failure leaves what was there before as it was.

#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

namespace pw {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The reason for an errno, as the notes give it.
std::string Reason(int error);

// A file read whole: its bytes and what fstat said of it as it was read.
struct ReadFile {
  std::string bytes;
  struct stat info {};
};

inline constexpr char kTooLarge[] = "too large";

// Reads `path` (relative to `dirFd`, or AT_FDCWD) whole. `flags` are added
// to the open's (O_NOFOLLOW, say). False with `error` set when it cannot be
// read, is no regular file or holds more than `limit` bytes (kTooLarge).
bool ReadBounded(int dirFd, const std::string& path, int flags, size_t limit, ReadFile& file,
                 std::string& error);

// Writes `bytes` as `name` in `dirFd` unless an entry of that name exists
// by the time it is put in place. Returns "" (written, or the name was
// taken meanwhile and is left alone) or the reason it failed.
std::string WriteNew(int dirFd, const std::string& name, const std::string& bytes);

// Writes `bytes` over `name` in `dirFd`, whatever is there unless it is a
// directory. Returns "" or the reason it failed.
std::string WriteOver(int dirFd, const std::string& name, const std::string& bytes);

// Writes `bytes` over the regular file `name` of `dirFd` with the mode it
// has, but only while `name` is still the file that `was` describes: one
// replaced or rewritten meanwhile (another game saved it) is left alone.
// Returns "" or the reason it was not replaced.
std::string WriteOverUnchanged(int dirFd, const std::string& name, const std::string& bytes,
                               const struct stat& was);

}  // namespace pw
