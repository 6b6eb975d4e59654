#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/script.h"

namespace pw {

// The platform without a window: an in-memory screen, a keyboard fed from a
// script and a virtual clock that moves only on "tick".
//
// Feeding: whenever the game reads the keyboard and no key is queued, script
// lines run up to and including the next line that queues a key. A tick
// advances the clock and, during a poll, ends the feed with an empty poll;
// a snap hands the screen to the snap sink. A wait for a key press is ended
// only by a key line or "modifier" fed after the wait began.
class HeadlessBackend : public Backend {
 public:
  using SnapSink = std::function<void(const Framebuffer&)>;

  HeadlessBackend(std::vector<ScriptEvent> script, TimeOfDay start, SnapSink snap = {});

  void Poll(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) override;
  TimeOfDay Now() override;

  // Script lines not yet run.
  size_t remaining() const { return script_.size() - next_; }

 private:
  enum class Reader { kPoll, kLineInput, kKeyPressWait };
  void Feed(const Framebuffer& screen, KeyQueue& keys, Reader reader);

  std::vector<ScriptEvent> script_;
  size_t next_ = 0;
  long long clockSeconds_;
  SnapSink snap_;
};

// "HH:MM:SS" as a time of day; false when the text is not one.
bool ParseClock(const std::string& text, TimeOfDay& out);

}  // namespace pw
