#include "platform/headless/animation.h"

#include <algorithm>

#include "platform/script_format.h"

namespace pw {

Animator::Animator(AnimationPace pace) : pace_(pace) {}

void Animator::KeyboardRead(const Framebuffer& screen) {
  started_ = true;
  gif_.Add(screen, nowMs_);
}

void Animator::ClockRead(const std::string& text) {
  if (!lastClock_.empty() && text != lastClock_ && started_) {
    const double seconds = static_cast<double>(ClockStep(lastClock_, text));
    const double before = std::min(pauseMs_, pace_.longestPauseMs);
    pauseMs_ += seconds * 1000;
    Pass(std::min(pauseMs_, pace_.longestPauseMs) - before);
  }
  lastClock_ = text;
}

void Animator::KeyStep() {
  pauseMs_ = 0;
  if (started_) Pass(pace_.keyMs);
}

void Animator::KeyTaken(const KeyText& /*key*/) {
  KeyStep();
}

void Animator::KeyPressWaitEnded() {
  KeyStep();
}

void Animator::Drawing(const Framebuffer& screen, int done, int total) {
  if (!started_ || total <= 0) return;
  if (done == 1) revealStartMs_ = nowMs_;
  const int frames = std::max(1, pace_.revealFrames);
  // The steps where the frame count crosses a whole frame.
  if (done * frames / total == (done - 1) * frames / total) return;
  nowMs_ = revealStartMs_ + pace_.revealMs / pace_.speed * done / total;
  gif_.Add(screen, nowMs_);
}

std::string Animator::Finish(const Framebuffer& last) {
  gif_.Add(last, nowMs_);
  // Behaviour: Animation pacing
  // The end is held as long at any speed, and as long after keys that
  // changed nothing or a pause: it is what a viewer came for, and the
  // idle time after it showed nothing.
  return gif_.Finish(pace_.holdMs);
}

}  // namespace pw
