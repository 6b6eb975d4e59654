#pragma once

#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace pw::test {

// One frame of an animated GIF as a viewer shows it: the whole screen after
// the frame is drawn over the ones before, and how long it stays.
struct ShownFrame {
  Framebuffer screen;
  int delayCs = 0;
};

// Decodes an animated GIF of the game's screens (640 x 480, the game's
// palette, frames left in place). Raises std::runtime_error when the bytes
// are not such a GIF or a colour is not the palette's.
std::vector<ShownFrame> DecodeAnimation(const std::string& bytes);

}  // namespace pw::test
