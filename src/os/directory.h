#pragma once

// Directories: their entries, a descriptor for them, their free space.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/descriptor.h"
#include "os/system.h"

namespace pw::os {

struct Entry {
  enum class Kind { kRegular, kDirectory, kLink, kOther, kUnknown };
  std::string name;
  Kind kind = Kind::kUnknown;  // as the directory tells it, unknown on some file systems
};

// An open directory stream (DIR*), closed when it goes out of scope.
class DirectoryStream {
 public:
  // Raises os::Error when `path` cannot be opened as a directory.
  explicit DirectoryStream(const std::string& path, System& system = RealSystem());
  ~DirectoryStream();
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  // The next entry, "." and ".." left out; nothing at the end. Raises
  // os::Error when the listing fails part way, so that a list cut short is
  // never taken for the whole.
  std::optional<Entry> Next();

 private:
  System& system_;
  std::string path_;
  DIR* dir_;
};

// Raises unless `path` is a directory whose entries the process may list
// and open: ENOTDIR, or the errno of the listing or of the search.
void CheckUsableDirectory(const std::string& path);

// Every entry of a directory, "." and ".." left out, in no order.
std::vector<Entry> ListDirectory(const std::string& path, System& system = RealSystem());

// A descriptor for the directory `path`, to name files relative to it;
// raises os::Error.
Descriptor OpenDirectory(const std::string& path);

// Makes the entries of an open directory durable (new names, renames).
// False, with errno set, when the system refuses.
bool SyncDirectory(int fd);

// The bytes free to the user on the disk that holds `path`; nothing when
// the system cannot tell.
std::optional<int64_t> FreeBytes(const std::string& path);

}  // namespace pw::os
