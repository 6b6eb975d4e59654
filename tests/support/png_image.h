#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace pw::test {

// Reads an 8-bit indexed PNG of the screen's size back into palette
// indices; throws std::runtime_error for anything else.
Framebuffer ReadIndexedPng(const std::string& path);

}  // namespace pw::test
