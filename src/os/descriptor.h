#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/system.h"

namespace pw::os {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Whether the descriptor is a terminal.
bool IsTerminal(int fd);

// What an open descriptor is open as; nothing when it is not open.
struct OpenAs {
  bool regularFile = false;
  bool writable = false;
  bool appending = false;
};
std::optional<OpenAs> DescribeDescriptor(int fd);

// Writes all of `bytes` to `fd`, again where a signal cuts a write short;
// raises os::Error naming `name` (ENOSPC for a write that takes nothing).
void WriteAll(int fd, std::string_view bytes, const std::string& name, System& system = RealSystem());

// Reads at most `capacity` bytes of what `fd` has, again where a signal
// cuts the read short: how many it got, 0 at the end. Raises os::Error
// naming `name`.
size_t ReadSome(int fd, char* buffer, size_t capacity, const std::string& name,
                System& system = RealSystem());

// The descriptor's file position; nothing for a pipe or a terminal.
std::optional<int64_t> PositionOf(int fd);

// Cuts the file off at `offset` and sets the position there; raises.
void CutAt(int fd, int64_t offset, const std::string& name);

// Keeps the descriptor from the programs this one starts.
void CloseOnExec(int fd);

// Owns an open descriptor and closes it when it goes out of scope; -1
// holds none. Moved, never copied.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over; this holds none after.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the descriptor now (this holds none after, whatever happens);
  // raises os::Error naming `name` when the close reports a failure, such
  // as a write that never reached the disk.
  void Close(const std::string& name);

 private:
  int fd_ = -1;
};

// Opens `path` (relative to `dir`) for writing, made with 0666 less the
// umask when missing, never truncated, without waiting on a FIFO no one
// reads, and at a descriptor above the standard streams; it stays open in
// the programs this one starts. Raises os::Error (ENXIO for such a FIFO).
// `made`, when given, says whether this open made the file (and so whether
// a caller that refuses it should remove it again).
Descriptor OpenToWrite(const std::string& path, int dir, bool* made = nullptr);

// A duplicate of `fd` above the standard streams, open in the programs
// this one starts; raises os::Error.
Descriptor DuplicateAboveStandard(int fd, const std::string& name);

// Takes the exclusive lock of the open file without waiting: false when
// another holds it; raises os::Error for any other failure.
bool LockExclusively(int fd, const std::string& name);

// Makes writes to the descriptor wait again, as they do by default.
void SetBlocking(int fd);

}  // namespace pw::os
