/*
 * Opens or changes the working directory and replaces the running program.
 */
#include "os/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/error.h"

namespace pw::os {

Descriptor OpenWorkingDirectory() {
  // O_PATH needs no read permission on the directory itself.
  Descriptor fd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) Fail(errno, "open", ".");
  return fd;
}

void ChangeDirectory(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) Fail(errno, "enter", dir);
}

void Become(const std::string& path) {
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  // Reached only when execv fails, since on success it does not return.
  Fail(errno, "start", path);
}

}  // namespace pw::os
