/*
 * Passes system calls on to the real ones, but can make a chosen call fail or run an action just
 * before it. Each override first goes through Enter, which records the call and returns the errno
 * to fail with, or 0 to go ahead. Faults and actions are both looked up by the kind of call and
 * its ordinal.
 */
#include "support/faulty_system.h"

#include <algorithm>
#include <cerrno>

namespace pw::test {

namespace {

// The failure asked for (`err` not 0), else the real call.
template <typename Real>
auto Unless(int err, Real real) -> decltype(real()) {
  // The real call comes in as a lambda, so a failed one has no effect on the system.
  if (err == 0) return real();
  errno = err;
  return -1;
}

}  // namespace

int FaultySystem::Count(Call call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

int FaultySystem::Enter(Call call) {
  calls_.push_back(call);
  // The call is already recorded, so ordinals start at 1: the key {kWrite, 2} means the second
  // write.
  const std::pair<Call, int> key{call, Count(call)};
  // The action runs before the fault is looked up, so a fault it sets for this very call still
  // takes effect.
  if (const auto action = actions_.find(key); action != actions_.end()) action->second();
  const auto fault = faults_.find(key);
  return fault == faults_.end() ? 0 : fault->second;
}

int FaultySystem::OpenAt(int dir, const char* path, int flags, mode_t mode) {
  return Unless(Enter(Call::kOpen), [&] { return System::OpenAt(dir, path, flags, mode); });
}

ssize_t FaultySystem::Read(int fd, void* buffer, size_t size) {
  return Unless(Enter(Call::kRead), [&] { return System::Read(fd, buffer, size); });
}

ssize_t FaultySystem::Write(int fd, const void* bytes, size_t size) {
  return Unless(Enter(Call::kWrite), [&] { return System::Write(fd, bytes, size); });
}

int FaultySystem::Sync(int fd) {
  return Unless(Enter(Call::kSync), [&] { return System::Sync(fd); });
}

int FaultySystem::Close(int fd) {
  // A failed close still closes, as the system's does.
  if (const int err = Enter(Call::kClose)) {
    // The real close may change errno, so the chosen error is stored after it.
    System::Close(fd);
    errno = err;
    return -1;
  }
  return System::Close(fd);
}

int FaultySystem::StatAt(int dir, const char* path, struct stat& info, int flags) {
  return Unless(Enter(Call::kStat), [&] { return System::StatAt(dir, path, info, flags); });
}

int FaultySystem::StatOf(int fd, struct stat& info) {
  // Shares its count with StatAt: one StatAt followed by one StatOf makes the latter the second
  // kStat.
  return Unless(Enter(Call::kStat), [&] { return System::StatOf(fd, info); });
}

int FaultySystem::ChangeMode(int fd, mode_t mode) {
  return Unless(Enter(Call::kChangeMode), [&] { return System::ChangeMode(fd, mode); });
}

int FaultySystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return Unless(Enter(Call::kChangeOwner), [&] { return System::ChangeOwner(fd, owner, group); });
}

int FaultySystem::RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  // Each form of rename has its own count, so one can fail while a fallback to another succeeds.
  const Call call = flags == os::kRenameExchange    ? Call::kRenameExchange
                    : flags == os::kRenameNoReplace ? Call::kRenameNoReplace
                                                    : Call::kRename;
  return Unless(Enter(call), [&] { return System::RenameAt(fromDir, from, toDir, to, flags); });
}

int FaultySystem::LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  return Unless(Enter(Call::kLink), [&] { return System::LinkAt(fromDir, from, toDir, to); });
}

int FaultySystem::UnlinkAt(int dir, const char* path, int flags) {
  return Unless(Enter(Call::kUnlink), [&] { return System::UnlinkAt(dir, path, flags); });
}

DIR* FaultySystem::OpenDirectoryStream(const char* path) {
  // Unless returns -1, which doesn't fit a pointer, so the failure is written out here.
  if (const int err = Enter(Call::kOpenDirectory)) {
    errno = err;
    return nullptr;
  }
  return System::OpenDirectoryStream(path);
}

const dirent* FaultySystem::ReadDirectoryStream(DIR* stream) {
  if (const int err = Enter(Call::kReadDirectory)) {
    // Null also marks the end of a directory; only errno tells the failure apart.
    errno = err;
    return nullptr;
  }
  return System::ReadDirectoryStream(stream);
}

}  // namespace pw::test
