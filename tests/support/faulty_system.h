#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "os/system.h"

namespace pw::test {

// The system calls of the os layer, made for real unless a test asks
// otherwise: the n-th call of a kind fails with an errno, or an action runs
// just before it (another program writing a file between two calls, say).
// Every call is logged by kind, so that a test can see their order.
class FaultySystem : public os::System {
 public:
  enum class Call {
    kOpen,
    kRead,
    kWrite,
    kSync,
    kClose,
    kStat,
    kChangeMode,
    kChangeOwner,
    kRename,           // a plain rename
    kRenameNoReplace,  // one that must not replace
    kRenameExchange,   // one that exchanges two names
    kLink,
    kUnlink,
    kOpenDirectory,  // opendir
    kReadDirectory,  // readdir
  };

  // The `nth` call (from 1) of `call` fails with `err`, doing nothing.
  void Fail(Call call, int nth, int err) { faults_[{call, nth}] = err; }
  // `action` runs just before the `nth` call of `call`.
  void Before(Call call, int nth, std::function<void()> action) { actions_[{call, nth}] = std::move(action); }
  const std::vector<Call>& calls() const { return calls_; }
  int Count(Call call) const;

  int OpenAt(int dir, const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* bytes, size_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int StatAt(int dir, const char* path, struct stat& info, int flags) override;
  int StatOf(int fd, struct stat& info) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override;
  int LinkAt(int fromDir, const char* from, int toDir, const char* to) override;
  int UnlinkAt(int dir, const char* path, int flags) override;
  DIR* OpenDirectoryStream(const char* path) override;
  const dirent* ReadDirectoryStream(DIR* stream) override;

 private:
  // Logs the call, runs its action; the errno it is to fail with, or 0.
  int Enter(Call call);

  std::map<std::pair<Call, int>, int> faults_;
  std::map<std::pair<Call, int>, std::function<void()>> actions_;
  std::vector<Call> calls_;
};

}  // namespace pw::test
