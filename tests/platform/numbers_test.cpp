/*
 * Checks with tables how a float becomes a whole number, and how a colour value becomes a palette
 * index from 0 to 15.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace pw {
namespace {

// 0.49999997f is the float just below one half: adding 0.5 and truncating would give 1, because
// that sum rounds up in single precision.
TEST(RoundToInt, RoundsHalvesToTheEvenNeighbour) {
  const struct {
    float value;
    int32_t whole;
  } cases[] = {{0.5f, 0},
               {1.5f, 2},
               {2.5f, 2},
               {3.5f, 4},
               {-0.5f, 0},
               {-1.5f, -2},
               {-2.5f, -2},
               {0.49999997f, 0},
               {2.5000002f, 3},
               {6.6666665f, 7},
               {4.6666665f, 5},
               {7.6666665f, 8},
               {20.0f * 21 + 10, 430},
               {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.value), c.whole) << c.value;
}

// 2147483648 is one past the largest int32_t, while -2147483648 is exactly the smallest and fits.
TEST(RoundToInt, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(RoundToInt(FLT_MAX), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundToInt(-FLT_MAX), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt(2147483648.0f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundToInt(-2147483648.0f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt(INFINITY), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundToInt(NAN), 0);
}

// The rows fit rounding first, then keeping the low byte, then lowering anything above 15 to 15:
// 259 gives 3, -1 gives 255 and so 15, and FLT_MAX saturates to 2147483647, whose low byte is also
// 255.
TEST(PaletteIndex, FollowsTheColourRule) {
  const struct {
    float colour;
    int index;
  } cases[] = {{0, 0},    {7, 7},   {15, 15},  {-1, 15},    {16, 15},    {-2, 15},      {259, 3},
               {255, 15}, {256, 0}, {2.5f, 2}, {10.5f, 10}, {11.5f, 12}, {FLT_MAX, 15}, {-FLT_MAX, 0}};
  for (const auto& c : cases) EXPECT_EQ(PaletteIndex(c.colour), c.index) << c.colour;
}

}  // namespace
}  // namespace pw
