/*
 * Handles X display failures and answers two questions about the X server: whether a window
 * manager does full screen, and how large the window really is. The failures take two paths: a
 * refused request is recorded for DisplayFailure to report later, while a lost connection ends the
 * process on the spot. Without SDL's X11 driver the questions get fixed answers and no handlers
 * are installed.
 */
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pw {
namespace {

// Set once, read from Xlib's handlers on the game's thread.
std::function<void(const std::string&)>& LastWords() {
  static std::function<void(const std::string&)> lastWords;
  return lastWords;
}

// Empty until a request is refused; then it keeps the first message until HandleDisplayFailures
// resets it.
std::optional<std::string>& Failure() {
  static std::optional<std::string> failure;
  return failure;
}

}  // namespace

std::optional<std::string> DisplayFailure() {
  return Failure();
}

void SetDisplayLastWords(std::function<void(const std::string&)> lastWords) {
  LastWords() = std::move(lastWords);
}

// Behaviour: Endings from outside
void OnRefusedRequest(void* display, int errorCode) {
  if (Failure()) return;  // the first says what happened
  // The bare number stays as the name when there is no display to ask or Xlib gives no text for
  // the code.
  std::string name = "error " + std::to_string(errorCode);
#if defined(SDL_VIDEO_DRIVER_X11)
  char text[128] = "";
  if (display != nullptr) XGetErrorText(static_cast<Display*>(display), errorCode, text, sizeof text);
  if (text[0] != '\0') name = text;
#else
  static_cast<void>(display);
#endif
  Failure() = "the display refused the window a request (" + name + "); the window is gone";
}

// Behaviour: Endings from outside
void OnLostConnection() {
  const std::string line = "the connection to the display was lost";
  if (LastWords()) LastWords()(line);
  std::fprintf(stderr, "pushwright: %s\n", line.c_str());
  std::fflush(stderr);
  // Xlib does not expect an I/O error handler to return. _Exit skips exit handlers and static
  // destructors, which might still use the dead connection; it need not flush streams either,
  // hence the fflush before it.
  std::_Exit(1);
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The outputs are usable only when this returns true; under another SDL video driver it returns
// false. SDL requires the version to be filled in before the call.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

// The 32-bit items of a property of `owner`, at most `limit` of them.
std::vector<unsigned long> Property(Display* display, Window owner, const char* name, Atom type, long limit) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  const Atom property = XInternAtom(display, name, False);
  // Xlib hands over format 32 items as an array of unsigned long, even where that type has 64
  // bits, so the cast must not be to a 32-bit type. A missing property or one of another type
  // yields an empty list.
  if (XGetWindowProperty(display, owner, property, 0, limit, False, type, &actualType, &format, &count, &left,
                         &data) == Success &&
      actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  // Outside the check above because Xlib may allocate data even when the type does not match.
  if (data != nullptr) XFree(data);
  return items;
}

// The check window a running EWMH window manager keeps; None when there is
// none (or a stale one left by a manager that has gone).
Window ManagerCheckWindow(Display* display) {
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> check = Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  if (check.empty()) return None;
  // A stale property names a window that is gone: ignore the error it gives.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::vector<unsigned long> self =
      Property(display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  // Makes sure errors from the lookup arrive while they are still ignored. One delivered after the
  // old handler is back could be recorded as a display failure and end the game.
  XSync(display, False);
  XSetErrorHandler(previous);
  // A live manager's check window carries the same property naming itself; a gone or reused window
  // id fails this test.
  return !self.empty() && self[0] == check[0] ? static_cast<Window>(check[0]) : None;
}

}  // namespace

bool WindowManagerDoesFullScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  // Not an X11 window: true makes FullScreenSwitch leave full screen to SDL.
  if (!X11Of(window, display, xwindow)) return true;
  if (ManagerCheckWindow(display) == None) return false;
  const std::vector<unsigned long> supported =
      Property(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM, 4096);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  return std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

// Asks the server itself, so the answer can differ from the size SDL believes the window has.
std::optional<std::array<int, 2>> WindowSizeOnServer(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return std::nullopt;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return std::nullopt;
  return std::array<int, 2>{attributes.width, attributes.height};
}

void HandleDisplayFailures() {
  Failure().reset();
  // Replaces Xlib's default handler, which prints a message and exits. Xlib ignores the returned
  // value.
  XSetErrorHandler([](Display* display, XErrorEvent* error) {
    OnRefusedRequest(display, error->error_code);
    return 0;
  });
  // The lambda needs no return value because OnLostConnection ends the process.
  XSetIOErrorHandler([](Display*) -> int { OnLostConnection(); });
}

#else

void HandleDisplayFailures() {
  Failure().reset();
}

// Sends FullScreenSwitch down its SDL path.
bool WindowManagerDoesFullScreen(SDL_Window*) {
  return true;
}

std::optional<std::array<int, 2>> WindowSizeOnServer(SDL_Window*) {
  return std::nullopt;
}

#endif

}  // namespace pw
