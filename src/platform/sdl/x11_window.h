#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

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

// Takes over from Xlib what happens when the display fails the game, in
// place of its messages and its exit: a request the server refused (the
// window destroyed from outside: BadWindow) is kept, for DisplayFailure to
// report at the backend's next call; a connection lost (the server gone,
// the client killed) cannot be lived through, since Xlib ends the process
// once its handler returns, so the last words (SetDisplayLastWords) are
// said, one line goes to stderr and the process ends with status 1.
// Forgets an earlier failure. Nothing off X11.
void HandleDisplayFailures();
// What to do when the connection is lost, told what was lost (a few words
// without the program's name).
void SetDisplayLastWords(std::function<void(const std::string&)> lastWords);

// What the first request the server refused since the handlers were
// installed was, in a few words; nothing while there was none.
std::optional<std::string> DisplayFailure();

// The handlers themselves, for tests: a refused request with its error
// code (and the display to name it by, or null), and the lost connection.
void OnRefusedRequest(void* display, int errorCode);
[[noreturn]] void OnLostConnection();

}  // namespace pw
