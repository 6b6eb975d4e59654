// The window's presenter on SDL's dummy video driver, whose window surface
// is plain memory: after every present the surface must show the whole
// framebuffer, scaled and letterboxed, however little was sent.

#include "platform/sdl/surface_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/palette.h"
#include "platform/screen.h"

namespace pw {
namespace {

class SurfacePresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, kScreenWidth, kScreenHeight, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Shows what was drawn since the last present, or everything.
  void Present(bool full = false) {
    const std::optional<PixelRect> changed = screen_.pixels().TakeChanged();
    if (!changed && !full) return;
    ASSERT_TRUE(presenter_.Present(window_, screen_.pixels(), full ? std::nullopt : changed));
  }

  // The first surface pixel that differs from the framebuffer shown at
  // `scale` from (left, top) with black around it; empty when none does.
  std::string Mismatch(int scale, int left, int top) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        const int px = (x - left) / scale;
        const int py = (y - top) / scale;
        const bool inside = x >= left && y >= top && px < kScreenWidth && py < kScreenHeight;
        const Rgb colour = inside ? kPalette[screen_.pixels().Get(px, py)] : Rgb{0, 0, 0};
        if (row[x] != SDL_MapRGB(surface->format, colour.r, colour.g, colour.b)) {
          return "surface pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return "";
  }

  SDL_Window* window_ = nullptr;
  Screen screen_;
  SurfacePresenter presenter_;
};

TEST_F(SurfacePresenterTest, FirstPresentShowsTheWholeScreen) {
  ASSERT_EQ(SDL_GetWindowSurface(window_)->format->BytesPerPixel, 4);
  for (int colour = 0; colour < 16; ++colour) {
    screen_.FillBox(colour * 40.0f, 0, colour * 40.0f + 39, 479, static_cast<float>(colour));
  }
  Present();
  EXPECT_EQ(Mismatch(1, 0, 0), "");
}

// Only the changed rectangle is sent; its edges (first and last row and
// column of a change, the screen's own edges) are where a mistake shows.
TEST_F(SurfacePresenterTest, LaterPresentsShowEveryChange) {
  screen_.FillBox(0, 0, 639, 479, 1);
  Present();
  struct Change {
    const char* what;
    float x1, y1, x2, y2, colour;
  };
  const Change changes[] = {
      {"one pixel", 100, 100, 100, 100, 14},   {"a square", 21, 21, 39, 39, 2},
      {"the top left corner", 0, 0, 0, 0, 15}, {"the bottom right corner", 639, 479, 639, 479, 12},
      {"a whole row", 0, 240, 639, 240, 3},    {"a whole column", 320, 0, 320, 479, 5},
  };
  for (const Change& change : changes) {
    screen_.FillBox(change.x1, change.y1, change.x2, change.y2, change.colour);
    Present();
    EXPECT_EQ(Mismatch(1, 0, 0), "") << change.what;
  }
  // Two changes far apart at once.
  screen_.FillBox(10, 400, 12, 402, 9);
  screen_.FillBox(600, 5, 601, 6, 10);
  Present();
  EXPECT_EQ(Mismatch(1, 0, 0), "") << "two changes";
}

TEST_F(SurfacePresenterTest, DrawingThatRestoresThePixelsSendsNothingWrong) {
  screen_.FillBox(50, 50, 59, 59, 4);
  Present();
  screen_.FillBox(50, 50, 59, 59, 7);
  screen_.FillBox(50, 50, 59, 59, 4);
  Present();
  EXPECT_EQ(Mismatch(1, 0, 0), "");
}

TEST_F(SurfacePresenterTest, LargerWindowScalesByWholeFactorsAndLetterboxes) {
  screen_.FillBox(0, 0, 639, 479, 1);
  screen_.FillBox(0, 0, 0, 0, 15);
  Present();
  SDL_SetWindowSize(window_, 1300, 1000);  // scale 2, picture at (10, 20)
  Present(true);                           // the window event asks for all of it
  EXPECT_EQ(Mismatch(2, 10, 20), "") << "after the resize";
  screen_.FillBox(639, 479, 639, 479, 14);
  Present();
  EXPECT_EQ(Mismatch(2, 10, 20), "") << "a change at scale 2";
  SDL_SetWindowSize(window_, 700, 500);  // back to scale 1, picture at (30, 10)
  screen_.FillBox(5, 5, 5, 5, 4);        // a change seen on a new surface redraws it whole
  Present();
  EXPECT_EQ(Mismatch(1, 30, 10), "") << "after shrinking";
}

TEST_F(SurfacePresenterTest, FullPresentRepaintsWhatTheWindowLost) {
  screen_.FillBox(0, 0, 639, 479, 2);
  Present();
  SDL_FillRect(SDL_GetWindowSurface(window_), nullptr, 0);  // as if the window was covered
  Present(true);
  EXPECT_EQ(Mismatch(1, 0, 0), "");
}

}  // namespace
}  // namespace pw
