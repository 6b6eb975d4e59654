#pragma once

#include <string>

#include "platform/sdl/window_layout.h"

struct SDL_Window;

namespace pw {

// Opens the game's window (SDL's video must be running): hidden until it
// has the size and place ChooseFirstWindow picks on the display's usable
// area, its minimum size and the game's icon, then shown. nullptr and
// `error` set when it cannot be opened.
SDL_Window* OpenGameWindow(std::string& error);

// Full screen and back, with or without a window manager: where one runs
// that does full screen it is asked to; otherwise (a bare X server) the
// window itself covers its display, and goes back to where it was.
class FullScreenSwitch {
 public:
  void Toggle(SDL_Window* window);

 private:
  bool covering_ = false;  // the window covers its display on its own
  DisplayRect before_;     // where it was before it did
};

}  // namespace pw
