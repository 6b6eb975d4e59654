#pragma once

// The process itself: its working directory and the program it becomes.

#include <string>

#include "os/descriptor.h"

namespace pw::os {

// A descriptor for the working directory as it is now, to name files
// relative to it after a change of directory; raises os::Error.
Descriptor OpenWorkingDirectory();

// Makes `dir` the working directory; raises os::Error.
void ChangeDirectory(const std::string& dir);

// Replaces the process with the program `path`, started with no argument
// (its own name aside) and this process's environment and descriptors.
// Returns only by raising os::Error.
[[noreturn]] void Become(const std::string& path);

}  // namespace pw::os
