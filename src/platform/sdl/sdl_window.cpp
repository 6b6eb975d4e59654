#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/framebuffer.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/x11_window.h"

namespace pw {
namespace {

// The usable area of the display the window opens on (the first), without
// panels and docks where the system tells them.
DisplayRect UsableArea() {
  SDL_Rect area{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
  return {area.x, area.y, area.w, area.h};
}

// The drawable's pixels per unit of the window's size: above 1 on a
// high-density display.
double PixelsPerUnit(SDL_Window* window) {
  int width = 0, height = 0, pixels = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowSizeInPixels(window, &pixels, &height);
  return width > 0 && pixels > 0 ? static_cast<double>(pixels) / width : 1.0;
}

void SetIcon(SDL_Window* window) {
  // SDL copies the pixels; the surface only borrows them.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIconPixels), kWindowIconSize,
                                         kWindowIconSize, 24, kWindowIconSize * 3, SDL_PIXELFORMAT_RGB24);
  if (icon == nullptr) return;  // a window without an icon still plays
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

SDL_Window* OpenGameWindow(std::string& error) {
  SDL_Window* window =
      SDL_CreateWindow("pushwright", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                       kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  const FirstWindow first = ChooseFirstWindow(UsableArea(), PixelsPerUnit(window));
  // Behaviour: Window sizes
  // A hint: a window manager may ignore it, and any size still works.
  SDL_SetWindowMinimumSize(window, first.minWidth, first.minHeight);
  SDL_SetWindowSize(window, first.rect.width, first.rect.height);
  SDL_SetWindowPosition(window, first.rect.x, first.rect.y);
  SetIcon(window);
  SDL_ShowWindow(window);
  if (SDL_GetWindowSurface(window) == nullptr) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// Behaviour: Full screen
void FullScreenSwitch::Toggle(SDL_Window* window) {
  if (covering_) {
    covering_ = false;
    // SDL holds a window to its minimum size, which only a window manager
    // would have enforced, and here there is none: a window made smaller
    // than the minimum goes back to that size.
    int minWidth = 0, minHeight = 0;
    SDL_GetWindowMinimumSize(window, &minWidth, &minHeight);
    SDL_SetWindowMinimumSize(window, std::min(minWidth, before_.width), std::min(minHeight, before_.height));
    SDL_SetWindowSize(window, before_.width, before_.height);
    SDL_SetWindowPosition(window, before_.x, before_.y);
    return;
  }
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window, 0);
    return;
  }
  if (WindowManagerDoesFullScreen(window)) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Nobody to ask: without a window manager the window's own size and
  // place are what the screen shows.
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
  SDL_GetWindowPosition(window, &before_.x, &before_.y);
  SDL_GetWindowSize(window, &before_.width, &before_.height);
  covering_ = true;
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
  SDL_RaiseWindow(window);
}

}  // namespace pw
