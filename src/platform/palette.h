#pragma once

#include <array>
#include <cstdint>

namespace pw {

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

// The standard 16-colour VGA palette; index 0 black ... 15 white. Fixed.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

}  // namespace pw
