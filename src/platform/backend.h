#pragma once

#include <deque>
#include <string>

#include "platform/framebuffer.h"

namespace pw {

// A key text: one character for an ordinary key, code 0 and a scan code for
// an extended key.
using KeyText = std::string;

// Keys typed and not yet taken by the game, oldest first.
using KeyQueue = std::deque<KeyText>;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// Thrown by a backend that was given its keys in advance (a key script)
// when the game reads the keyboard after the last of them.
struct ScriptExhausted {};

// What a platform provides: showing the screen, the keyboard and the clock.
// The platform core does everything else; a backend never draws.
class Backend {
 public:
  Backend() = default;
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // A poll of the keyboard: shows the screen if it changed and moves keys
  // that are waiting into `keys`. It never waits for a key: with none
  // waiting it may pause, but only until an event arrives or the clock text
  // is next due to change (MillisecondsToClockTextChange), never longer than
  // a second, so that an idle game sleeps and still sees every change.
  virtual void Poll(Framebuffer& screen, KeyQueue& keys) = 0;
  // Waits until `keys` holds a key (a key read of the line input).
  virtual void WaitForKey(Framebuffer& screen, KeyQueue& keys) = 0;
  // Waits until a key is pressed after the call, a modifier alone included.
  // Keys already queued do not end the wait; character keys pressed during
  // it go into `keys` and stay there.
  virtual void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) = 0;
  // The local time of day.
  virtual TimeOfDay Now() = 0;
  // Step `done` (1-based) of `total` of a long drawing, the reveal of a
  // board: a place where a window may show the screen and pace the drawing.
  virtual void PaceDrawing(Framebuffer& /*screen*/, int /*done*/, int /*total*/) {}
};

}  // namespace pw
