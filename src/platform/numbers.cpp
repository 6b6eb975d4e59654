#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace pw {

// Behaviour: Numbers never overflow
int32_t RoundToInt(float value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the default rounding mode: nearest, ties to even.
  const double rounded = std::nearbyint(static_cast<double>(value));
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (rounded <= kMin) return std::numeric_limits<int32_t>::min();
  if (rounded >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// Behaviour: Numbers never overflow
int PaletteIndex(float colour) {
  const int32_t whole = RoundToInt(colour);
  if (whole == -1) return 15;
  const int low = static_cast<int>(static_cast<uint32_t>(whole) & 0xFFu);
  return low > 15 ? 15 : low;
}

}  // namespace pw
