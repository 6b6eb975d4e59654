// The window's presenter on SDL's dummy video driver, whose window surface
// is plain memory: after every present the surface must show the whole
// framebuffer as the window's layout rule places it, however little was
// sent and whatever the window's size.

#include "platform/sdl/surface_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/sdl/window_layout.h"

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

  // The first surface pixel that differs from what the window should show
  // over its top-left `width` x `height` (all of it by default), with black
  // around; empty when none does.
  std::string Mismatch(int width = 0, int height = 0) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (width == 0) width = surface->w, height = surface->h;
    const std::vector<uint8_t> shown = ShownArea(screen_.pixels(), width, height);
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        const bool seen = x < width && y < height;
        const Rgb colour = kPalette[seen ? shown[static_cast<size_t>(y) * width + x] : 0];
        if (row[x] != SDL_MapRGB(surface->format, colour.r, colour.g, colour.b)) {
          return "surface pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return "";
  }

  // A picture with something in every corner and colour, so that a shift
  // or a lost edge shows.
  void DrawTestPicture() {
    for (int colour = 0; colour < 16; ++colour) {
      screen_.FillBox(colour * 40.0f, 0, colour * 40.0f + 39, 479, static_cast<float>(colour));
    }
    screen_.FillBox(0, 0, 0, 0, 15);
    screen_.FillBox(639, 479, 639, 479, 14);
    screen_.FillBox(100, 200, 400, 200, 12);  // a line one pixel high
  }

  SDL_Window* window_ = nullptr;
  Screen screen_;
  SurfacePresenter presenter_;
};

TEST_F(SurfacePresenterTest, FirstPresentShowsTheWholeScreen) {
  ASSERT_EQ(SDL_GetWindowSurface(window_)->format->BytesPerPixel, 4);
  DrawTestPicture();
  Present();
  EXPECT_EQ(Mismatch(), "");
}

// Only the changed rows are sent; their edges (first and last row and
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
    EXPECT_EQ(Mismatch(), "") << change.what;
  }
  // Two changes far apart at once.
  screen_.FillBox(10, 400, 12, 402, 9);
  screen_.FillBox(600, 5, 601, 6, 10);
  Present();
  EXPECT_EQ(Mismatch(), "") << "two changes";
}

TEST_F(SurfacePresenterTest, DrawingThatRestoresThePixelsSendsNothingWrong) {
  screen_.FillBox(50, 50, 59, 59, 4);
  Present();
  screen_.FillBox(50, 50, 59, 59, 7);
  screen_.FillBox(50, 50, 59, 59, 4);
  Present();
  EXPECT_EQ(Mismatch(), "");
}

// Every size, from one pixel to a large screen: the picture enlarged,
// reduced or letterboxed as the layout rule says, after the resize and
// after later changes that only send their rows. (The three sizes just
// below 640 x 480 once wrote outside the surface.)
TEST_F(SurfacePresenterTest, AnyWindowSizeShowsThePictureByTheRule) {
  DrawTestPicture();
  Present();
  const int sizes[][2] = {{1, 1},       {320, 240},   {620, 470},  {639, 479},  {630, 600},
                          {640, 480},   {641, 481},   {1000, 700}, {1000, 300}, {1280, 960},
                          {1300, 1000}, {1921, 1081}, {2, 900},    {640, 480}};
  int colour = 2;
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size[0]) + " x " + std::to_string(size[1]);
    SDL_SetWindowSize(window_, size[0], size[1]);
    ASSERT_EQ(SDL_GetWindowSurface(window_)->w, size[0]) << name;
    Present(true);  // the window event asks for all of it
    EXPECT_EQ(Mismatch(), "") << "after the resize to " << name;
    screen_.FillBox(30, 300, 49, 319, static_cast<float>(colour++ % 16));  // one square
    screen_.FillBox(639, 479, 639, 479, static_cast<float>(colour++ % 16));
    Present();
    EXPECT_EQ(Mismatch(), "") << "a change at " << name;
  }
  // A change seen on a new surface redraws it whole.
  SDL_SetWindowSize(window_, 700, 500);
  screen_.FillBox(5, 5, 5, 5, 4);
  Present();
  EXPECT_EQ(Mismatch(), "") << "after a resize seen only by a change";
}

// A window whose full-screen request was not carried out is seen at its
// old size, although SDL's surface has the screen's: the picture is laid
// out for the part that is seen, and follows when the whole is seen again.
TEST_F(SurfacePresenterTest, PictureFollowsTheSizeReallySeen) {
  DrawTestPicture();
  SDL_SetWindowSize(window_, 1280, 960);
  presenter_.LimitTo(std::array<int, 2>{640, 480});
  Present();
  EXPECT_EQ(Mismatch(640, 480), "") << "limited to 640 x 480";
  screen_.FillBox(300, 300, 310, 310, 9);
  Present();
  EXPECT_EQ(Mismatch(640, 480), "") << "a change while limited";
  presenter_.LimitTo(std::nullopt);
  screen_.FillBox(0, 100, 0, 100, 3);
  Present();
  EXPECT_EQ(Mismatch(), "") << "seen whole again";
}

TEST_F(SurfacePresenterTest, FullPresentRepaintsWhatTheWindowLost) {
  screen_.FillBox(0, 0, 639, 479, 2);
  Present();
  SDL_FillRect(SDL_GetWindowSurface(window_), nullptr, 0);  // as if the window was covered
  Present(true);
  EXPECT_EQ(Mismatch(), "");
}

}  // namespace
}  // namespace pw
