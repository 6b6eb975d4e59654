#pragma once

#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

struct SDL_Window;
struct SDL_Surface;

namespace pw {

// Shows the framebuffer on a window's own surface: the 16-colour palette,
// scaled by the largest whole factor that fits the window, letterboxed in
// black. It remembers what the window shows, so that a present converts and
// sends only the rectangle of pixels that changed since the last one; a full
// present redraws the whole window.
class SurfacePresenter {
 public:
  // Shows `screen` on `window`; `full` repaints everything (the window was
  // resized, exposed or switched to full screen). Returns false when the
  // window has no surface to draw on.
  bool Present(SDL_Window* window, const Framebuffer& screen, bool full);

 private:
  struct Rect {
    int left, top, right, bottom;  // inclusive, in framebuffer pixels
  };
  // The pixels where `screen` differs from what is shown; false if none.
  bool ChangedRect(const Framebuffer& screen, Rect& rect) const;
  void Remember(const Framebuffer& screen, const Rect& rect);
  void Draw(SDL_Surface* surface, const Framebuffer& screen, const Rect& rect) const;
  void Layout(SDL_Surface* surface);

  std::array<uint8_t, kScreenWidth * kScreenHeight> shown_{};  // palette indices on the window
  SDL_Surface* surface_ = nullptr;  // the surface the window had at the last present
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int scale_ = 1;
  int left_ = 0;  // where the picture starts on the surface
  int top_ = 0;
  std::array<uint32_t, 16> colours_{};  // the palette in the surface's pixel format
};

}  // namespace pw
