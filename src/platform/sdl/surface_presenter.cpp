/*
 * Converts palette-index rows of the framebuffer into the pixel format of the window's surface and
 * sends them to the window. Present chooses between a full redraw, which runs Layout first, and a
 * partial one, which reuses the cached geometry and colours. Draw depends on both caches, so
 * Layout must have run for the same surface before it.
 */
#include "platform/sdl/surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

namespace pw {

// An unchanged limit leaves relayout_ alone, so repeating the call does not cost a full redraw.
void SurfacePresenter::LimitTo(std::optional<std::array<int, 2>> seen) {
  if (seen != seen_) relayout_ = true;
  seen_ = seen;
}

void SurfacePresenter::Layout(SDL_Surface* surface) {
  surface_ = surface;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  relayout_ = false;
  // The picture goes where the window is seen: the surface, or the part of
  // it that the window really covers.
  const int width = seen_ ? std::min(surface->w, (*seen_)[0]) : surface->w;
  const int height = seen_ ? std::min(surface->h, (*seen_)[1]) : surface->h;
  layout_ = FitPicture(width, height);
  // Mapped anew at each layout because the values depend on the surface's pixel format, which a
  // new surface may change.
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
}

void SurfacePresenter::Draw(SDL_Surface* surface, const Framebuffer& screen, PictureRows rows) {
  rows.first = std::max(rows.first, 0);
  rows.last = std::min(rows.last, layout_.height - 1);
  if (rows.first > rows.last) return;
  row_.resize(static_cast<size_t>(layout_.width));
  if (surface->format->BytesPerPixel != 4) {
    // Rare pixel formats: one filled rectangle per pixel, slow but exact.
    for (int y = rows.first; y <= rows.last; ++y) {
      PictureRow(screen, layout_, y, row_.data());
      for (int x = 0; x < layout_.width; ++x) {
        SDL_Rect pixel{layout_.left + x, layout_.top + y, 1, 1};
        SDL_FillRect(surface, &pixel, colours_[row_[x]]);
      }
    }
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  const size_t rowBytes = static_cast<size_t>(layout_.width) * 4;
  const uint8_t* previous = nullptr;
  for (int y = rows.first; y <= rows.last; ++y) {
    uint8_t* line = base + static_cast<ptrdiff_t>(layout_.top + y) * surface->pitch +
                    static_cast<ptrdiff_t>(layout_.left) * 4;
    // At scale 3, rows 3, 4 and 5 show one screen row: 3 is converted, 4 and 5 are copied. The
    // first row drawn is converted even in mid-group, as there is no line to copy yet.
    if (previous != nullptr && layout_.scale > 1 && y % layout_.scale != 0) {
      std::memcpy(line, previous, rowBytes);  // the same screen row again
    } else {
      PictureRow(screen, layout_, y, row_.data());
      auto* out = reinterpret_cast<uint32_t*>(line);
      for (int x = 0; x < layout_.width; ++x) out[x] = colours_[row_[x]];
    }
    previous = line;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool SurfacePresenter::Present(SDL_Window* window, const Framebuffer& screen,
                               std::optional<PixelRect> changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  // The size is compared as well as the pointer, since a new surface can get the old one's
  // address.
  const bool full = !changed || relayout_ || surface != surface_ || surface->w != surfaceWidth_ ||
                    surface->h != surfaceHeight_;
  if (full) {
    Layout(surface);
    // Draw writes inside the picture only, so this fill is what blackens the borders.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    Draw(surface, screen, {0, layout_.height - 1});
    return SDL_UpdateWindowSurface(window) == 0;
  }
  // At scale 2, changed screen rows 10 to 12 become picture rows 20 to 25. The changed columns are
  // not used: whole picture rows are redrawn and sent.
  PictureRows rows = RowsShowing(layout_, changed->top, changed->bottom);
  rows.first = std::max(rows.first, 0);
  rows.last = std::min(rows.last, layout_.height - 1);
  if (rows.first > rows.last) return true;  // an empty picture: nothing to send
  Draw(surface, screen, rows);
  const SDL_Rect sent{layout_.left, layout_.top + rows.first, layout_.width, rows.last - rows.first + 1};
  return SDL_UpdateWindowSurfaceRects(window, &sent, 1) == 0;
}

}  // namespace pw
