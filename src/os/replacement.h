#pragma once

// The safe replacement of a file, the one place it is written. The new
// bytes go to a fresh hidden file beside the target; only when all of them
// are on disk does the file get its mode and take the target's name, and
// the directory is synced after. A reader sees the old file or the whole
// new one; a failure at any point leaves the old file as it was and no
// temporary file.

#include <cstdint>
#include <string>
#include <string_view>

#include "os/files.h"
#include "os/system.h"

namespace pw::os {

// How a replacement may take the target's name.
struct ReplaceRule {
  enum class Over {
    kAny,             // whatever regular file is there, or none
    kOnlyIfAbsent,    // only while no entry has the name (one made meanwhile is left alone)
    kOnlyIfUnchanged  // only while the name holds the version `unchanged` describes
  };
  Over over = Over::kAny;
  FileStatus unchanged;  // for kOnlyIfUnchanged: the version that was read
  // A symbolic link is followed: the file it names is replaced, in its own
  // directory, and the link stays. Only for paths of the working directory.
  bool followLinks = true;
  int dir = kWorkingDirectory;  // what a relative path is relative to
};

// The replacement of the file at `path`. Only a regular file is replaced,
// never a device or a FIFO, nor one the process may not write. The new
// file keeps the mode bits of the file it replaces (set-id bits too), and
// its owner and group where the process may set them; a new file gets 0666
// less the umask. Hard links to the old file keep the old contents.
class FileReplacement {
 public:
  // Creates the temporary file; raises os::Error (EISDIR for a directory,
  // errno 0 for a device or a FIFO, EACCES for a file that may not be
  // written).
  explicit FileReplacement(std::string path, ReplaceRule rule = {}, System& system = RealSystem());
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes; raises os::Error (ENOSPC, EIO, ...).
  void Write(std::string_view bytes);
  // Makes the bytes durable and puts them under the target's name; raises
  // os::Error, after which the old file is still there, whole. False when
  // the rule kept the name from being taken (another file is there, or
  // the version changed meanwhile): that file is left as it is.
  bool Commit();

  // The file that is being replaced (the path with its links followed).
  const std::string& target() const { return target_; }

 private:
  [[noreturn]] void Fail(int err) const;
  void KeepOwnerAndMode();
  bool Place();
  bool PlaceOverUnchanged();
  FileStatus StatusOfTemporary();

  System& system_;
  ReplaceRule rule_;
  std::string path_;    // as the caller named it, for messages
  std::string target_;  // the file renamed over
  std::string temp_;
  int fd_ = -1;
  bool keeps_ = false;  // takes the mode and owner of `kept_`
  FileStatus kept_;
  FileStatus written_;  // the temporary file, once closed
  bool done_ = false;   // nothing of the temporary file left to remove
};

// Writes a whole file through a FileReplacement; false as Commit.
bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceRule rule = {},
                 System& system = RealSystem());

// The temporary name for a replacement in `directory` ("" for the current
// one): a dot, then a random part, then ".tmp"; the same short length for
// every target, so that a target of the longest allowed name still has one.
std::string TemporaryNameIn(const std::string& directory);

// For tests: makes the random parts of this process's temporary names a
// sequence that starts again from `seed`.
void RestartTemporaryNames(uint64_t seed);

}  // namespace pw::os
