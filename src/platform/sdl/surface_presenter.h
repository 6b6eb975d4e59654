#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/sdl/window_layout.h"

struct SDL_Window;
struct SDL_Surface;

namespace pw {

// Shows the framebuffer on a window's own surface in the 16-colour palette,
// laid out by FitPicture: enlarged by a whole factor or reduced to fit, and
// letterboxed in black. A present converts and sends only the rows drawn on
// since the last one (the framebuffer keeps track of them); a full present
// redraws the whole window. Nothing is ever written or sent outside the
// surface, whatever its size.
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

  // The size of the window's area that is really seen, when it is known to
  // be smaller than the surface SDL gives (a full-screen request that the
  // window system did not carry out); nullopt when the surface is all seen.
  // The next present lays the picture out anew.
  void LimitTo(std::optional<std::array<int, 2>> seen);

 private:
  void Draw(SDL_Surface* surface, const Framebuffer& screen, PictureRows rows);
  void Layout(SDL_Surface* surface);

  SDL_Surface* surface_ = nullptr;  // the surface the window had at the last present
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  std::optional<std::array<int, 2>> seen_;
  bool relayout_ = true;
  PictureLayout layout_;
  std::vector<uint8_t> row_;            // one row of the shown picture, palette indices
  std::array<uint32_t, 16> colours_{};  // the palette in the surface's pixel format
};

}  // namespace pw
