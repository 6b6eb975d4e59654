#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_window.h"

namespace pw {
namespace {

// Behaviour: Window pacing and keys
constexpr auto kRevealDuration = std::chrono::milliseconds(500);
constexpr int kSquaresPerFrame = 8;
constexpr Uint32 kShutdownSettleMs = 50;

// The video drivers that put the screen in front of the player. Wayland
// only where a session may have it: its library prints a complaint of its
// own when the runtime directory is not set.
std::string ShownDrivers() {
  const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr;
  return wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM";
}

// The scan code of an extended key, 0 for other keys.
int ExtendedScan(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_UP: return kUpScan;
    case SDLK_DOWN: return kDownScan;
    case SDLK_LEFT: return kLeftScan;
    case SDLK_RIGHT: return kRightScan;
    case SDLK_HOME: return kHomeScan;
    case SDLK_END: return kEndScan;
    case SDLK_PAGEUP: return kPageUpScan;
    case SDLK_PAGEDOWN: return kPageDownScan;
    case SDLK_INSERT: return kInsertScan;
    case SDLK_DELETE: return kDeleteScan;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return FunctionKeyScan(1 + static_cast<int>(key - SDLK_F1));
  if (!(mod & KMOD_NUM)) {  // the keypad as cursor keys
    switch (key) {
      case SDLK_KP_8: return kUpScan;
      case SDLK_KP_2: return kDownScan;
      case SDLK_KP_4: return kLeftScan;
      case SDLK_KP_6: return kRightScan;
      case SDLK_KP_7: return kHomeScan;
      case SDLK_KP_1: return kEndScan;
      case SDLK_KP_9: return kPageUpScan;
      case SDLK_KP_3: return kPageDownScan;
      case SDLK_KP_0: return kInsertScan;
      case SDLK_KP_PERIOD: return kDeleteScan;
      default: break;
    }
  }
  return 0;
}

// The digit of a keypad or top-row digit key, by its position; -1 else.
int DigitOf(SDL_Scancode scan) {
  if (scan >= SDL_SCANCODE_KP_1 && scan <= SDL_SCANCODE_KP_9) return 1 + (scan - SDL_SCANCODE_KP_1);
  if (scan == SDL_SCANCODE_KP_0) return 0;
  if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9) return 1 + (scan - SDL_SCANCODE_1);
  if (scan == SDL_SCANCODE_0) return 0;
  return -1;
}

bool IsAlt(SDL_Keycode key) {
  return key == SDLK_LALT || key == SDLK_RALT;
}

void AsTermination(int) {
  std::raise(SIGTERM);
}

// Behaviour: Endings from outside
// A hang-up (the session or terminal closed) and a quit (Ctrl+\) end the
// game as SIGTERM does, which SDL turns into a quit event: the command
// being carried out, a save say, is finished first, and a recording gets
// its last line. A signal the game was started ignoring stays ignored.
void EndOnHangUpAsOnTermination() {
  for (const int signal : {SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = AsTermination;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(std::string& error) {
  // The picture goes to the window's own surface (shared memory on X11):
  // for a 640 x 480 palette picture that changes a few squares at a time
  // this is faster to start, to answer a key and to keep in memory than
  // loading a GPU driver stack for a texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // With no display SDL falls back to drivers that show nothing (offscreen,
  // dummy), and the game would run unseen for ever. Only the drivers with
  // a picture are tried, unless SDL_VIDEODRIVER names others.
  const std::string drivers = ShownDrivers();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    error =
        "no display (tried " + (chosen != nullptr ? std::string(chosen) : drivers) + "): " + SDL_GetError();
    return nullptr;
  }
  EndOnHangUpAsOnTermination();
  HandleDisplayFailures();
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  backend->window_ = OpenGameWindow(error);
  if (backend->window_ == nullptr) return nullptr;
  SDL_StartTextInput();
  return backend;
}

SdlBackend::~SdlBackend() {
  // Behaviour: Endings from outside
  // The display refused the window: nothing more is asked of it. Closing
  // the window would be refused again, once SDL has given Xlib its own
  // handlers back, with Xlib's messages and exit.
  if (DisplayFailure()) return;
  // A key or close event that arrives while SDL waits makes SDL send a
  // wake-up message to the window over a second X connection. Should the
  // window be destroyed before the X server has handled that message, the
  // message fails and Xlib ends the process with status 1 (seen under
  // load). A short pause at the very end lets the server catch up.
  SDL_Delay(kShutdownSettleMs);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlBackend::OnDisplayLost(std::function<void(const std::string&)> lastWords) {
  SetDisplayLastWords(std::move(lastWords));
}

void SdlBackend::EndOnDisplayFailure() {
  // Behaviour: Endings from outside
  if (const std::optional<std::string> failure = DisplayFailure())
    throw ProgramEnd{1, "pushwright: " + *failure};
}

void SdlBackend::Present(Framebuffer& screen) {
  EndOnDisplayFailure();
  const std::optional<PixelRect> changed = screen.TakeChanged();
  if (!changed && !mustPresent_) return;
  // When the window had no surface to draw on (for a moment, while it
  // changes), the next present draws it whole.
  mustPresent_ = !presenter_.Present(window_, screen, mustPresent_ ? std::nullopt : changed);
  EndOnDisplayFailure();
  if (observer_ != nullptr) observer_->Presented();
}

int SdlBackend::PollWaitMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Behaviour: Idle window sleeps
  return MillisecondsToClockTextChange(now.tv_nsec);
}

void SdlBackend::Poll(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  SDL_Event event;
  if (keys.empty() && SDL_WaitEventTimeout(&event, PollWaitMs()) == 1) Handle(event, keys);
  while (SDL_PollEvent(&event) == 1) Handle(event, keys);
  Present(screen);
}

void SdlBackend::WaitForKey(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) Handle(event, keys);
  while (keys.empty()) {
    if (SDL_WaitEvent(&event) == 1) Handle(event, keys);
    Present(screen);
  }
}

void SdlBackend::WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  SDL_Event event;
  // Keys pressed before the call are taken into the queue; they do not
  // end the wait.
  while (SDL_PollEvent(&event) == 1) Handle(event, keys);
  for (;;) {
    if (SDL_WaitEvent(&event) == 1 && Handle(event, keys)) return;
    Present(screen);
  }
}

TimeOfDay SdlBackend::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

void SdlBackend::PaceDrawing(Framebuffer& screen, int done, int total) {
  const auto now = std::chrono::steady_clock::now();
  if (done == 1) paceStart_ = now;
  if (done % kSquaresPerFrame != 0 && done != total) return;
  Present(screen);
  SDL_PumpEvents();  // keeps the window responsive; the events stay queued
  const auto due = paceStart_ + kRevealDuration * done / total;
  if (due > std::chrono::steady_clock::now()) std::this_thread::sleep_until(due);
}

bool SdlBackend::Handle(const SDL_Event& event, KeyQueue& keys) {
  EndOnDisplayFailure();
  if (observer_ != nullptr && (event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT)) {
    observer_->KeyEventTaken();
  }
  switch (event.type) {
    // Behaviour: Window pacing and keys
    // Closing the window ends the game like "e".
    case SDL_QUIT: throw ProgramEnd{0, {}};
    case SDL_WINDOWEVENT:
      // Behaviour: Window sizes
      // The picture follows the size the window really has.
      presenter_.LimitTo(WindowSizeOnServer(window_));
      mustPresent_ = true;
      return false;
    case SDL_KEYDOWN: return HandleKeyDown(event, keys);
    case SDL_KEYUP:
      if (IsAlt(event.key.keysym.sym)) {
        if (altDigits_) keys.push_back(CharKey(static_cast<int>(altCode_)));
        altHeld_ = altDigits_ = false;
        altCode_ = 0;
      }
      return false;
    case SDL_TEXTINPUT:
      if (dropNextText_ || altHeld_) {
        dropNextText_ = false;
        return false;
      }
      HandleText(event.text.text, keys);
      return false;
    default: return false;
  }
}

bool SdlBackend::HandleKeyDown(const SDL_Event& event, KeyQueue& keys) {
  const SDL_Keysym& sym = event.key.keysym;
  dropNextText_ = false;
  if (IsAlt(sym.sym)) {
    if (!event.key.repeat) {
      altHeld_ = true;
      altDigits_ = false;
      altCode_ = 0;
    }
    return true;
  }
  // Behaviour: Window pacing and keys
  // Alt+Enter toggles full screen.
  if ((sym.mod & KMOD_ALT) && (sym.sym == SDLK_RETURN || sym.sym == SDLK_KP_ENTER)) {
    // Behaviour: Full screen
    // A held Alt+Enter switches once: its repeats are dropped.
    if (!event.key.repeat) {
      fullScreen_.Toggle(window_);
      presenter_.LimitTo(WindowSizeOnServer(window_));
      mustPresent_ = true;
    }
    dropNextText_ = true;
    return true;
  }
  if (altHeld_ || (sym.mod & KMOD_ALT)) {
    if (const int digit = DigitOf(sym.scancode); digit >= 0) {
      altHeld_ = altDigits_ = true;
      // Behaviour: Mode key
      // Any code typed as Alt and digits, 156 among them.
      altCode_ = (altCode_ * 10 + static_cast<unsigned>(digit)) % 256;  // the code mod 256
      dropNextText_ = true;
      return true;
    }
  }
  KeyText key;
  switch (sym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = CharKey(kEnterCode); break;
    case SDLK_BACKSPACE: key = CharKey(kBackspaceCode); break;
    case SDLK_ESCAPE: key = CharKey(kEscapeCode); break;
    case SDLK_TAB: key = CharKey(kTabCode); break;
    default: break;
  }
  if (key.empty() && (sym.mod & KMOD_CTRL) && sym.sym >= SDLK_a && sym.sym <= SDLK_z) {
    key = CharKey(1 + static_cast<int>(sym.sym - SDLK_a));
  }
  if (key.empty()) {
    if (const int scan = ExtendedScan(sym.sym, sym.mod); scan != 0) key = ExtendedKey(scan);
  }
  if (!key.empty()) {
    keys.push_back(key);
    dropNextText_ = true;
  }
  return true;
}

void SdlBackend::HandleText(const char* utf8, KeyQueue& keys) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    char32_t ch = *p;
    int extra = 0;
    if (ch >= 0xF0) {
      ch &= 0x07, extra = 3;
    } else if (ch >= 0xE0) {
      ch &= 0x0F, extra = 2;
    } else if (ch >= 0xC0) {
      ch &= 0x1F, extra = 1;
    }
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) ch = (ch << 6) | (*p & 0x3F);
    if (ch < 32 || ch == 127) continue;
    if (const auto byte = UnicodeToCp437(ch)) keys.push_back(CharKey(*byte));
  }
}

}  // namespace pw
