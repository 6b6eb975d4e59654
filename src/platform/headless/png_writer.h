#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/palette.h"

namespace pw {

// A picture for the PNG writer: `height` rows of `width` pixels, row after
// row from the top. With a palette each pixel is one byte, an index into it
// (an 8-bit indexed PNG); without one, three bytes: red, green, blue.
struct PngPicture {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  std::span<const Rgb> palette;
};

// The bytes of the PNG file of a picture; std::runtime_error when libpng
// fails. The one PNG writer: screen dumps, the level tool's pictures and
// the program's icon.
std::string EncodePng(const PngPicture& picture);

}  // namespace pw
