// The window's geometry: where the picture stands on an area of any size,
// what a reduced picture shows, and the size a new window opens at.

#include "platform/sdl/window_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/palette.h"

namespace pw {
namespace {

std::string SizeName(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

TEST(FitPictureTest, WholeFactorsFromFullSizeUpAndAReducedFitBelow) {
  struct Case {
    int width, height;
    PictureLayout layout;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480, 1}},
      {641, 481, {0, 0, 640, 480, 1}},
      {1000, 700, {180, 110, 640, 480, 1}},
      {1280, 960, {0, 0, 1280, 960, 2}},
      {1920, 1080, {320, 60, 1280, 960, 2}},
      {3840, 2160, {640, 120, 2560, 1920, 4}},
      {639, 479, {0, 0, 639, 479, 0}},  // the height decides: 479 * 4 / 3 = 638.7
      {620, 470, {0, 2, 620, 465, 0}},
      {630, 600, {0, 63, 630, 473, 0}},  // 472.5 rounds up
      {320, 240, {0, 0, 320, 240, 0}},
      {1000, 300, {300, 0, 400, 300, 0}},
      {2, 900, {0, 449, 2, 2, 0}},  // 1.5 rounds up
      {1, 1, {0, 0, 1, 1, 0}},
      {0, 480, {0, 240, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.layout) << SizeName(c.width, c.height);
  }
}

TEST(FitPictureTest, PictureAndChangedRowsStayInsideTheArea) {
  for (int width = 1; width <= 1300; width += 37) {
    for (int height = 1; height <= 1000; height += 29) {
      const PictureLayout layout = FitPicture(width, height);
      const std::string name = SizeName(width, height);
      ASSERT_GE(layout.left, 0) << name;
      ASSERT_GE(layout.top, 0) << name;
      ASSERT_LE(layout.left + layout.width, width) << name;
      ASSERT_LE(layout.top + layout.height, height) << name;
      ASSERT_GE(layout.width, 1) << name;
      ASSERT_GE(layout.height, 1) << name;
      const PictureRows all = RowsShowing(layout, 0, kScreenHeight - 1);
      EXPECT_EQ(all.first, 0) << name;
      EXPECT_EQ(all.last, layout.height - 1) << name;
      // Adjacent bands of screen rows meet without a gap.
      const PictureRows upper = RowsShowing(layout, 0, 239);
      const PictureRows lower = RowsShowing(layout, 240, 479);
      EXPECT_LE(lower.first, upper.last + 1) << name;
      EXPECT_GE(lower.first, upper.last) << name;
    }
  }
}

// A reduced pixel is the nearest colour to the average of what it covers.
TEST(PictureRowTest, ReducedPicturesAverageIntoThePalette) {
  Framebuffer screen;
  screen.Fill(1);  // blue everywhere
  const PictureLayout half = FitPicture(320, 240);
  std::vector<uint8_t> row(320);
  PictureRow(screen, half, 0, row.data());
  EXPECT_EQ(row[0], 1) << "one colour stays itself";

  // A white line one pixel wide on black: every 2 x 2 box holds two white
  // pixels, an average of 127.5 grey, as near to dark grey (8) as to light
  // grey (7): the tie goes to the lower index, and the line stays visible.
  screen.Fill(0);
  for (int y = 0; y < kScreenHeight; ++y) screen.Set(100, y, 15);
  PictureRow(screen, half, 10, row.data());
  EXPECT_EQ(row[50], 7);
  EXPECT_EQ(row[49], 0);
  EXPECT_EQ(row[51], 0);

  // One white pixel in a box of four reads as dark grey (63.75 is nearer 85
  // than 0); one blue pixel of four on black stays black (42.5 blue).
  screen.Fill(0);
  screen.Set(0, 0, 15);
  screen.Set(3, 1, 1);
  PictureRow(screen, half, 0, row.data());
  EXPECT_EQ(row[0], 8);
  EXPECT_EQ(row[1], 0);

  // The smallest picture is the average of the whole screen.
  screen.Fill(15);
  EXPECT_EQ(ShownArea(screen, 1, 1), std::vector<uint8_t>{15});
}

TEST(PictureRowTest, ShownAreaLetterboxesInBlack) {
  Framebuffer screen;
  screen.Fill(4);
  const std::vector<uint8_t> area = ShownArea(screen, 700, 500);  // scale 1 at (30, 10)
  ASSERT_EQ(area.size(), 700u * 500u);
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(area[10 * 700 + 29], 0);
  EXPECT_EQ(area[10 * 700 + 30], 4);
  EXPECT_EQ(area[489 * 700 + 669], 4);
  EXPECT_EQ(area[490 * 700 + 669], 0);
  EXPECT_EQ(area[489 * 700 + 670], 0);
}

TEST(ChooseFirstWindowTest, LargestWholeMultipleThatFitsWithItsFrame) {
  struct Case {
    const char* what;
    DisplayRect usable;
    double pixelsPerUnit;
    FirstWindow window;
  };
  const Case cases[] = {
      {"1920 x 1080", {0, 0, 1920, 1080}, 1, {{320, 76, 1280, 960}, 640, 480}},
      {"1920 x 1080 under a 40-pixel panel", {0, 40, 1920, 1040}, 1, {{320, 96, 1280, 960}, 640, 480}},
      {"1366 x 768", {0, 0, 1366, 768}, 1, {{363, 160, 640, 480}, 640, 480}},
      {"3840 x 2160", {0, 0, 3840, 2160}, 1, {{640, 136, 2560, 1920}, 640, 480}},
      {"1280 x 1024", {0, 0, 1280, 1024}, 1, {{320, 288, 640, 480}, 640, 480}},
      {"1280 x 1008: just room for 1280 x 960", {0, 0, 1296, 1008}, 1, {{8, 40, 1280, 960}, 640, 480}},
      {"1280 x 1007: not quite", {0, 0, 1296, 1007}, 1, {{328, 279, 640, 480}, 640, 480}},
      {"a second display", {1920, 0, 2560, 1440}, 1, {{2560, 256, 1280, 960}, 640, 480}},
      // High density: 1920 x 1080 units of two pixels each hold four times
      // 640 x 480 pixels, 1280 x 960 units.
      {"3840 x 2160 pixels at 2 per unit", {0, 0, 1920, 1080}, 2, {{320, 76, 1280, 960}, 320, 240}},
      {"2560 x 1440 pixels at 1.5", {0, 0, 1707, 960}, 1.5, {{426, 176, 854, 640}, 427, 320}},
      // Displays too small for 640 x 480 and a frame.
      {"800 x 480", {0, 0, 800, 480}, 1, {{112, 40, 576, 432}, 576, 432}},
      {"a tiny one", {0, 0, 100, 60}, 1, {{42, 40, 16, 12}, 16, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFirstWindow(c.usable, c.pixelsPerUnit), c.window) << c.what;
  }
}

}  // namespace
}  // namespace pw
