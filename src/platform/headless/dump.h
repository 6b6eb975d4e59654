#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace pw {

// Screen dumps: an .idx file is the 307200 palette indices, row by row from
// the top; the .png is the same picture as an 8-bit indexed PNG with the
// 16-colour palette. Both replace the file atomically (os::FileReplacement) and
// raise os::Error, a std::runtime_error, when writing fails.
void WriteIndexDump(const Framebuffer& screen, const std::string& path);
void WritePng(const Framebuffer& screen, const std::string& path);

// The PNG of the screen, in memory.
std::string EncodePng(const Framebuffer& screen);

// An .idx file read back; std::runtime_error unless it is a regular file of
// exactly one screen.
Framebuffer ReadIndexDump(const std::string& path);

}  // namespace pw
