#pragma once

#include <cstdint>

namespace pw {

// The game's icon for the window's title bar and task switcher, drawn at
// build time by tools/draw_icon.cpp (the file defining these is generated):
// kWindowIconSize x kWindowIconSize pixels, RGB, row by row from the top.
extern const int kWindowIconSize;
extern const uint8_t kWindowIconPixels[];

}  // namespace pw
