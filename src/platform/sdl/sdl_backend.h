#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/surface_presenter.h"

struct SDL_Window;
union SDL_Event;

namespace pw {

// Timing points of the window, for measuring it; calls come from the game's
// thread, in the middle of a poll or a present, and must return quickly.
class SdlObserver {
 public:
  virtual ~SdlObserver() = default;
  // A key event (a key press or typed text) has just been taken from SDL's
  // queue, before it is turned into key texts.
  virtual void KeyEventTaken() = 0;
  // A present has just ended: the window shows the framebuffer.
  virtual void Presented() = 0;
};

// The game in a desktop window: shows the framebuffer in the 16-colour
// palette at any window size (SurfacePresenter), and turns SDL's keyboard
// events into key texts. Alt+Enter switches full screen on and off;
// closing the window ends the program like the "e" command, and so do
// SIGTERM, SIGINT, SIGHUP and SIGQUIT once the command being carried out
// is done. A display that fails the window ends the program with status 1
// and one line, in place of Xlib's messages. An idle poll sleeps until an
// event or the next change of the clock text.
class SdlBackend : public Backend {
 public:
  // Opens the window; nullptr and `error` set when no display can be used.
  static std::unique_ptr<SdlBackend> Open(std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void Poll(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) override;
  TimeOfDay Now() override;
  void PaceDrawing(Framebuffer& screen, int done, int total) override;

  // Shows the framebuffer now if it changed or the window needs it.
  void Present(Framebuffer& screen);
  SDL_Window* window() const { return window_; }
  // Reports timing points to `observer` (nullptr for none); changes nothing
  // else of the window's behaviour.
  void SetObserver(SdlObserver* observer) { observer_ = observer; }
  // What to do, in the few moments left, when the connection to the display
  // is lost and the process must end at once (a recording's last line);
  // told what was lost.
  void OnDisplayLost(std::function<void(const std::string&)> lastWords);

 private:
  SdlBackend() = default;
  // Raises ProgramEnd (status 1, one line) once the display refused the
  // window a request.
  static void EndOnDisplayFailure();
  // Turns one event into queued keys; returns whether it was a key press
  // (any key, a modifier alone included). Raises ProgramEnd on quit.
  bool Handle(const SDL_Event& event, KeyQueue& keys);
  bool HandleKeyDown(const SDL_Event& event, KeyQueue& keys);
  // How long an idle poll may wait: until just after the clock text next
  // changes, never longer than a second.
  static int PollWaitMs();
  void HandleText(const char* utf8, KeyQueue& keys);

  SDL_Window* window_ = nullptr;
  SurfacePresenter presenter_;
  FullScreenSwitch fullScreen_;
  bool mustPresent_ = true;
  SdlObserver* observer_ = nullptr;

  // Alt held while digits are typed: the code of the character to queue
  // when Alt is released.
  bool altHeld_ = false;
  bool altDigits_ = false;
  unsigned altCode_ = 0;
  // A key press already turned into a key text: its text event is dropped.
  bool dropNextText_ = false;

  std::chrono::steady_clock::time_point paceStart_;
};

}  // namespace pw
