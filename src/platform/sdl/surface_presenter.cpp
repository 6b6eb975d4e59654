#include "platform/sdl/surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

namespace pw {
namespace {

const uint8_t* Row(const uint8_t* pixels, int y) {
  return pixels + static_cast<ptrdiff_t>(y) * kScreenWidth;
}

}  // namespace

void SurfacePresenter::Layout(SDL_Surface* surface) {
  surface_ = surface;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  scale_ = std::max(1, std::min(surface->w / kScreenWidth, surface->h / kScreenHeight));
  left_ = (surface->w - kScreenWidth * scale_) / 2;
  top_ = (surface->h - kScreenHeight * scale_) / 2;
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
}

void SurfacePresenter::Draw(SDL_Surface* surface, const Framebuffer& screen, const PixelRect& rect) const {
  const int width = rect.right - rect.left + 1;
  if (surface->format->BytesPerPixel != 4) {
    // Rare pixel formats: one filled square per pixel, slow but exact.
    for (int y = rect.top; y <= rect.bottom; ++y) {
      for (int x = rect.left; x <= rect.right; ++x) {
        SDL_Rect square{left_ + x * scale_, top_ + y * scale_, scale_, scale_};
        SDL_FillRect(surface, &square, colours_[Row(screen.data(), y)[x] & 15]);
      }
    }
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(scale_) * 4;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    const uint8_t* source = Row(screen.data(), y) + rect.left;
    uint8_t* first = base + static_cast<ptrdiff_t>(top_ + y * scale_) * surface->pitch +
                     static_cast<ptrdiff_t>(left_ + rect.left * scale_) * 4;
    auto* out = reinterpret_cast<uint32_t*>(first);
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = colours_[source[x] & 15];
      for (int k = 0; k < scale_; ++k) *out++ = colour;
    }
    for (int k = 1; k < scale_; ++k)
      std::memcpy(first + static_cast<ptrdiff_t>(k) * surface->pitch, first, rowBytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool SurfacePresenter::Present(SDL_Window* window, const Framebuffer& screen,
                               std::optional<PixelRect> changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  const bool full =
      !changed || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
  const PixelRect rect = full ? PixelRect{0, 0, kScreenWidth - 1, kScreenHeight - 1} : *changed;
  if (full) {
    Layout(surface);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  Draw(surface, screen, rect);
  if (full) return SDL_UpdateWindowSurface(window) == 0;
  const SDL_Rect sent{left_ + rect.left * scale_, top_ + rect.top * scale_,
                      (rect.right - rect.left + 1) * scale_, (rect.bottom - rect.top + 1) * scale_};
  return SDL_UpdateWindowSurfaceRects(window, &sent, 1) == 0;
}

}  // namespace pw
