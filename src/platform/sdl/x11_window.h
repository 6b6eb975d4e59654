#pragma once

#include <array>
#include <optional>

struct SDL_Window;

// What SDL does not tell about a window on X11. Elsewhere the answers are
// the ones that leave SDL's own handling alone.

namespace pw {

// Whether a window manager runs that can put windows in full screen (one
// that announces _NET_WM_STATE_FULLSCREEN). True off X11, where the system
// itself handles full screen.
bool WindowManagerDoesFullScreen(SDL_Window* window);

// The size the window really has on the X server, which SDL's idea of it
// can miss: after a full-screen request that nobody carried out, SDL sizes
// its surface for the whole screen. Nullopt off X11 or when it cannot be
// read.
std::optional<std::array<int, 2>> WindowSizeOnServer(SDL_Window* window);

}  // namespace pw
