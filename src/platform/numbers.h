#pragma once

#include <cstdint>

namespace pw {

// Every number of the game is a single-precision value. These are the only
// ways such a value becomes a whole number.

// Nearest whole number, halves to the even neighbour, saturated to the
// 32-bit range; NaN gives 0. Never undefined, whatever the value.
int32_t RoundToInt(float value);

// The palette index that a colour number draws in: -1 stands for 15;
// otherwise the lowest 8 bits count, and above 15 draws as 15.
int PaletteIndex(float colour);

// Whole-number value as the game computes with it, returned as float.
inline float RoundToWhole(float value) {
  return static_cast<float>(RoundToInt(value));
}

}  // namespace pw
