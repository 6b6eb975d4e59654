/*
 * Draws shapes, text and single pixels on a fresh screen, then compares what was painted with a
 * set of coordinates worked out by hand. Painted turns the whole framebuffer into such a set, so a
 * missing pixel and a stray one both fail the same comparison. Since it sees only non-zero
 * colours, shapes compared this way are drawn in another colour than 0. The last test turns from
 * what is drawn to which rows the framebuffer reports as changed.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/screen.h"

namespace pw {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that does not hold colour 0.
Pixels Painted(const Screen& screen) {
  Pixels out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.pixels().Get(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

// The eight mirror images of one octant's offsets around (cx, cy).
Pixels Mirrored(int cx, int cy, std::initializer_list<std::pair<int, int>> octant) {
  // A set absorbs the duplicates that arise where an offset is 0 or both offsets are equal: (0, 7)
  // yields four distinct pixels and (5, 5) also four, against eight for (1, 7).
  Pixels out;
  for (const auto& [u, v] : octant) {
    for (const auto& [a, b] : {std::pair{u, v}, std::pair{v, u}}) {
      for (const int sa : {1, -1}) {
        for (const int sb : {1, -1}) out.insert({cx + sa * a, cy + sb * b});
      }
    }
  }
  return out;
}

// The radii round to whole pixels first: 20/3 is about 6.67 and draws as 7, 14/3 is about 4.67 and
// draws as 5.
TEST(DrawCircle, LaysTheMidpointPixelsOfTheRoundedRadius) {
  Screen seven;
  seven.DrawCircle(110, 90, 20.0f / 3.0f, 7);
  EXPECT_EQ(Painted(seven), Mirrored(110, 90, {{0, 7}, {1, 7}, {2, 7}, {3, 6}, {4, 6}, {5, 5}}));

  Screen five;
  five.DrawCircle(110, 90, 14.0f / 3.0f, 15);
  EXPECT_EQ(Painted(five), Mirrored(110, 90, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}));
  EXPECT_EQ(five.ReadPoint(110, 90), 0) << "the centre pixel is never drawn";
}

// Holds only if the pixels chosen do not depend on the colour. The largest radius, 23/3, rounds to
// 8 and spans 102 to 118 across, well inside the filled box, so any leftover of colour 7 shows up
// against the 2.
TEST(DrawCircle, RedrawnInAnotherColourLeavesNothingOfTheFirst) {
  Screen screen;
  screen.FillBox(100, 80, 120, 100, 2);
  for (const float radius : {23.0f / 3.0f, 20.0f / 3.0f, 14.0f / 3.0f}) {
    screen.DrawCircle(110, 90, radius, 7);
    screen.DrawCircle(110, 90, radius, 2);
  }
  for (int y = 80; y <= 100; ++y) {
    for (int x = 100; x <= 120; ++x) ASSERT_EQ(screen.ReadPoint(x, y), 2) << x << "," << y;
  }
}

// Rounding halves upward would put the first centre at (111, 91); to even, 110.5 and 90.5 become
// 110 and 90.
TEST(DrawCircle, RoundsItsCentreHalvesToEven) {
  Screen a;
  Screen b;
  a.DrawCircle(110.5f, 90.5f, 5, 4);
  b.DrawCircle(110, 90, 5, 4);
  EXPECT_EQ(Painted(a), Painted(b));
}

TEST(DrawLine, IncludesBothEndsInEveryDirection) {
  const struct {
    float x1, y1, x2, y2;
    Pixels expected;
  } cases[] = {
      {5, 5, 8, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}}, {8, 5, 5, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}},
      {5, 9, 5, 7, {{5, 7}, {5, 8}, {5, 9}}},         {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}}, {3, 3, 3, 3, {{3, 3}}},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.DrawLine(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(Painted(screen), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(DrawLine, SkipsPixelsOutsideTheScreenOnly) {
  Screen screen;
  screen.DrawLine(-2, 0, 2, 0, 15);
  screen.DrawLine(637, 479, 641, 479, 15);
  EXPECT_EQ(Painted(screen), (Pixels{{0, 0}, {1, 0}, {2, 0}, {637, 479}, {638, 479}, {639, 479}}));
}

// The corners come in reverse order, so the edges must be sorted before drawing. Pixels (11, 11)
// and (12, 11) are the interior and stay 0.
TEST(DrawBox, DrawsTheFourEdgesOnly) {
  Screen screen;
  screen.DrawBox(13, 12, 10, 10, 11);
  Pixels expected;
  for (int x = 10; x <= 13; ++x) expected.insert({x, 10}), expected.insert({x, 12});
  expected.insert({10, 11});
  expected.insert({13, 11});
  EXPECT_EQ(Painted(screen), expected);
}

TEST(FillBox, FillsFromTheSmallerToTheLargerCornerAndClips) {
  Screen screen;
  screen.FillBox(12, 11, 10, 10, 4);
  EXPECT_EQ(Painted(screen), (Pixels{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));

  Screen corner;
  corner.FillBox(-5, -5, 1, 0, 3);
  EXPECT_EQ(Painted(corner), (Pixels{{0, 0}, {1, 0}}));
}

TEST(ReadPoint, ReadsTheFillAndMinusOneOffTheScreen) {
  Screen screen;
  screen.FillBox(21, 21, 39, 39, 2);
  EXPECT_EQ(screen.ReadPoint(30, 30), 2);
  EXPECT_EQ(screen.ReadPoint(20, 20), 0);
  EXPECT_EQ(screen.ReadPoint(-1, 0), -1);
  EXPECT_EQ(screen.ReadPoint(640, 0), -1);
  EXPECT_EQ(screen.ReadPoint(0, 480), -1);
}

// The table fits keeping the low eight bits and capping at 15: 259 leaves 3, -1 leaves 255 and so
// 15. Each case gets a pixel of its own, so no reading can come from an earlier fill.
TEST(Colours, DrawByThePaletteRule) {
  Screen screen;
  const struct {
    float colour;
    int index;
  } cases[] = {{-1, 15}, {16, 15}, {-2, 15}, {259, 3}, {1e30f, 15}};
  int x = 0;
  for (const auto& c : cases) {
    screen.FillBox(static_cast<float>(x), 0, static_cast<float>(x), 0, c.colour);
    EXPECT_EQ(screen.ReadPoint(static_cast<float>(x), 0), c.index) << c.colour;
    ++x;
  }
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Changes are kept as whole rows: pixels at x 100 and x 20 still give 0 to 639, and only the rows
// 50 to 70 are narrowed. Asking also resets the record, so each expectation covers just the
// drawing since the previous one.
TEST(Framebuffer, TellsTheRowsDrawnOnSinceItWasLastAsked) {
  Framebuffer screen;
  EXPECT_EQ(screen.TakeChanged(), (PixelRect{0, 0, 639, 479})) << "a new screen is all new";
  EXPECT_EQ(screen.TakeChanged(), std::nullopt);
  screen.Set(100, 50, 3);
  screen.Set(20, 70, 3);
  screen.Set(-1, 500, 3);  // off the screen: nothing drawn
  EXPECT_EQ(screen.TakeChanged(), (PixelRect{0, 50, 639, 70}));
  screen.MoveRows(16, 0, 448);
  EXPECT_EQ(screen.TakeChanged(), (PixelRect{0, 0, 639, 447}));
  Screen text;
  // Discards the report that a new screen is all new; text row 2 then stands alone as pixel rows
  // 16 to 31.
  text.pixels().TakeChanged();
  text.SetTextPosition(2, 3);
  text.PrintText("ab", false);
  EXPECT_EQ(text.pixels().TakeChanged(), (PixelRect{0, 16, 639, 31}));
}

}  // namespace
}  // namespace pw
