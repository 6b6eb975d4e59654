#include "os/replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>

#include "os/error.h"

namespace pw::os {
namespace {

constexpr int kMostNameAttempts = 100;  // temporary names tried before giving up
// Exchanges tried to put back saves that keep landing while the version is
// checked; past them, the temporary name keeps what it holds.
constexpr int kMostSwaps = 8;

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

}  // namespace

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

FileReplacement::FileReplacement(std::string path, ReplaceRule rule, System& system)
    : system_(system), rule_(rule), path_(std::move(path)), target_(path_) {
  const char* name = path_.c_str();
  struct stat existing {};
  if (rule_.over == ReplaceRule::Over::kOnlyIfUnchanged) {
    keeps_ = true;
    kept_ = rule_.unchanged;
  } else if (rule_.over == ReplaceRule::Over::kAny &&
             system_.StatAt(rule_.dir, name, existing, rule_.followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
    // Never put a file in the place of a device or a FIFO (nor write into
    // one, which could block).
    if (!S_ISREG(existing.st_mode))
      Refuse("write", path_, std::string("it is ") + StatusFrom(existing).Kind());
    keeps_ = true;
    kept_ = StatusFrom(existing);
    // A link stays a link: the file it names is replaced, in its own
    // directory. (A dangling link is replaced itself, as a new file.)
    if (rule_.followLinks && rule_.dir == kWorkingDirectory) target_ = RealPath(path_).value_or(path_);
  }
  // A rename would get past a read-only file; refuse as an open for
  // writing would.
  if (keeps_ && system_.AccessAt(rule_.dir, name, W_OK) != 0) Fail(errno);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = TemporaryNameIn(ParentOf(target_));
    // Private until it takes the replaced file's mode, once it is written.
    fd_ = system_.OpenAt(rule_.dir, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         keeps_ ? 0600 : 0666);
    if (fd_ >= 0) break;
    const int err = errno;
    temp_.clear();
    if (err != EEXIST || attempt + 1 >= kMostNameAttempts) Fail(err);
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) system_.Close(fd_);
  if (!done_ && !temp_.empty()) system_.UnlinkAt(rule_.dir, temp_.c_str(), 0);
}

void FileReplacement::Fail(int err) const {
  os::Fail(err, "write", path_);
}

void FileReplacement::Write(std::string_view bytes) {
  WriteAll(fd_, bytes, path_, system_);
}

// After the data is written and synced: a write by anyone but root clears
// the set-group-id bit, and a change of owner clears both set-id bits.
void FileReplacement::KeepOwnerAndMode() {
  if (!keeps_) return;
  // Only root may give a file away, and a group only to one of its own; a
  // failure keeps the process's own, as a new file would have.
  if (kept_.owner != ::geteuid() || kept_.group != ::getegid()) {
    if (system_.ChangeOwner(fd_, kept_.owner, kept_.group) != 0)
      static_cast<void>(system_.ChangeOwner(fd_, static_cast<uid_t>(-1), kept_.group));
  }
  if (system_.ChangeMode(fd_, kept_.mode & 07777) != 0) Fail(errno);
}

bool FileReplacement::Commit() {
  if (system_.Sync(fd_) != 0) Fail(errno);
  KeepOwnerAndMode();
  struct stat info {};
  if (system_.StatOf(fd_, info) != 0) Fail(errno);
  written_ = StatusFrom(info);
  const int fd = fd_;
  fd_ = -1;
  if (system_.Close(fd) != 0) Fail(errno);
  if (!Place()) return false;
  done_ = true;
  // Make the rename itself durable; a failure here loses nothing written.
  const int dir = system_.OpenAt(rule_.dir, ParentOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    system_.Sync(dir);
    system_.Close(dir);
  }
  return true;
}

bool FileReplacement::Place() {
  const int dir = rule_.dir;
  const char* temp = temp_.c_str();
  const char* target = target_.c_str();
  switch (rule_.over) {
    case ReplaceRule::Over::kAny:
      if (system_.RenameAt(dir, temp, dir, target, 0) != 0) Fail(errno);
      return true;
    case ReplaceRule::Over::kOnlyIfAbsent:
      if (system_.RenameAt(dir, temp, dir, target, kRenameNoReplace) == 0) return true;
      if (errno == EEXIST) return false;
      if (errno != EINVAL && errno != ENOSYS) Fail(errno);
      // A file system without the no-replace rename: a hard link never
      // replaces either.
      if (system_.LinkAt(dir, temp, dir, target) != 0) {
        if (errno == EEXIST) return false;
        Fail(errno);
      }
      system_.UnlinkAt(dir, temp, 0);
      return true;
    case ReplaceRule::Over::kOnlyIfUnchanged: return PlaceOverUnchanged();
  }
  return false;
}

FileStatus FileReplacement::StatusOfTemporary() {
  struct stat info {};
  if (system_.StatAt(rule_.dir, temp_.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    temp_.clear();  // whatever the name holds now is kept
    Fail(err);
  }
  return StatusFrom(info);
}

// The version is checked, then the new file and the target change places
// in one step, and what came out is checked again: a save that landed
// between the check and the exchange is put back, so that in any order of
// events the name ends holding the latest save or, when none landed, the
// new file.
bool FileReplacement::PlaceOverUnchanged() {
  const int dir = rule_.dir;
  const char* temp = temp_.c_str();
  const char* target = target_.c_str();
  struct stat now {};
  if (system_.StatAt(dir, target, now, AT_SYMLINK_NOFOLLOW) != 0 || !SameVersion(StatusFrom(now), kept_))
    return false;
  if (system_.RenameAt(dir, temp, dir, target, kRenameExchange) != 0) {
    if (errno != EINVAL && errno != ENOSYS) Fail(errno);
    // A file system that cannot exchange two names: the check just made is
    // as close to the rename as it gets.
    if (system_.RenameAt(dir, temp, dir, target, 0) != 0) Fail(errno);
    return true;
  }
  FileStatus out = StatusOfTemporary();
  if (SameVersion(out, kept_)) {
    system_.UnlinkAt(dir, temp, 0);  // the version replaced
    return true;
  }
  // `out` is a save newer than the check. Each exchange puts the newest
  // file back under the name; the one that comes out is the file put there
  // before it (the new one, or a save replaced by a later one), unless yet
  // another save landed in between, which then goes back in turn.
  FileStatus underName = written_;
  for (int swap = 0; swap < kMostSwaps; ++swap) {
    const FileStatus save = out;
    if (system_.RenameAt(dir, temp, dir, target, kRenameExchange) != 0) {
      temp_.clear();
      Fail(errno);
    }
    out = StatusOfTemporary();
    if (SameVersion(out, underName)) return false;
    underName = save;
  }
  temp_.clear();
  return false;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceRule rule, System& system) {
  FileReplacement file(path, rule, system);
  file.Write(bytes);
  return file.Commit();
}

}  // namespace pw::os
