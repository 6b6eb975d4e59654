#pragma once

#include <string>

#include "platform/headless/gif_animation.h"
#include "platform/session_observer.h"

namespace pw {

// How an animation paces a session, before the speed divides it.
struct AnimationPace {
  // Behaviour: Animation pacing
  double speed = 1;
  double keyMs = 150;            // each key taken, each wait ended by a key
  double longestPauseMs = 2000;  // the clock's seconds between two keys, at most
  double revealMs = 500;         // the reveal of a board, in `revealFrames` steps
  int revealFrames = 10;
  double holdMs = 3000;  // the last picture, before the animation loops
};

// Watches a session and makes it an animated GIF: a frame whenever the game
// reads the keyboard with a picture other than the last frame's, and a few
// through each reveal of a board. The first frame is the screen at the
// game's first keyboard read (the level loaded). Time goes on by the key
// time for each key the game takes, and by the clock's seconds while it
// polls, a pause between two keys lasting at most the longest pause.
class Animator : public SessionObserver {
 public:
  explicit Animator(AnimationPace pace = {});

  void KeyboardRead(const Framebuffer& screen) override;
  void ClockRead(const std::string& text) override;
  void KeyTaken(const KeyText& key) override;
  void KeyPressWaitEnded() override;
  void Drawing(const Framebuffer& screen, int done, int total) override;

  // The animation, ending on `last` (the screen when the session ended).
  std::string Finish(const Framebuffer& last);
  int frames() const { return gif_.frames(); }

 private:
  void Pass(double ms) { nowMs_ += ms / pace_.speed; }
  void KeyStep();

  AnimationPace pace_;
  GifAnimation gif_;
  bool started_ = false;
  double nowMs_ = 0;
  double pauseMs_ = 0;  // of the clock since the last key, before the speed
  std::string lastClock_;
  double revealStartMs_ = 0;
};

}  // namespace pw
