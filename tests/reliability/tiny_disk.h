#pragma once

// A real, tiny file system that runs out of space or of inodes: a tmpfs
// mounted in a private mount namespace of the test process (tests skip
// where the machine does not allow it).

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/scripted_game.h"

namespace pw::test {

// A tmpfs over a fresh temporary directory, seen by this process only.
class TinyDisk {
 public:
  explicit TinyDisk(const std::string& options) {
    if (::unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("unshare: ") + std::strerror(errno);
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("private mounts: ") + std::strerror(errno);
    } else if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("mount tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~TinyDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return dir_.path(); }

  size_t FreeBytes() const {
    struct statvfs info {};
    ::statvfs(path().c_str(), &info);
    return static_cast<size_t>(info.f_bavail) * info.f_frsize;
  }
  // Fills the disk until `leave` bytes are free.
  void FillLeaving(size_t leave) {
    const size_t free = FreeBytes();
    ASSERT_GE(free, leave);
    WriteBytes(path() / "filler", std::string(free - leave, 'x'));
    ASSERT_EQ(FreeBytes(), leave);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace pw::test
