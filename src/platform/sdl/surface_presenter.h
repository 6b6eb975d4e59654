#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/framebuffer.h"

struct SDL_Window;
struct SDL_Surface;

namespace pw {

// Shows the framebuffer on a window's own surface: the 16-colour palette,
// scaled by the largest whole factor that fits the window, letterboxed in
// black. A present converts and sends only the rows drawn on since the last
// one (the framebuffer keeps track of them); a full present redraws the
// whole window.
class SurfacePresenter {
 public:
  SurfacePresenter() = default;
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;
  // Shows the `changed` rectangle of `screen` on `window`, or all of it
  // when there is none (the window was resized, exposed or switched to
  // full screen, or shows nothing yet). Returns false when the window has
  // no surface to draw on.
  bool Present(SDL_Window* window, const Framebuffer& screen, std::optional<PixelRect> changed);

 private:
  void Draw(SDL_Surface* surface, const Framebuffer& screen, const PixelRect& rect) const;
  void Layout(SDL_Surface* surface);

  SDL_Surface* surface_ = nullptr;  // the surface the window had at the last present
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int scale_ = 1;
  int left_ = 0;  // where the picture starts on the surface
  int top_ = 0;
  std::array<uint32_t, 16> colours_{};  // the palette in the surface's pixel format
};

}  // namespace pw
