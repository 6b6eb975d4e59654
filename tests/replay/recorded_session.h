#pragma once

// Sessions played with the recorder attached and their recordings replayed,
// for the tests of recordings (recording_test.cpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/framebuffer.h"
#include "platform/headless/script.h"

namespace pw::test {

bool SameScreen(const Framebuffer& a, const Framebuffer& b);

struct Played {
  std::vector<Framebuffer> snaps;
  Framebuffer final;
  std::optional<int> endStatus;
};

// The keyboard and clock of a window, as far as the game can tell: time
// passes while keys are typed, so a poll may bring a key and a new clock
// text at once, and a wait can take any number of seconds. It plays a
// script like the headless backend, except that a tick never ends a feed:
// only a key, or "poll" (a poll that found no key), ends a poll's.
class WindowLikeBackend : public Backend {
 public:
  WindowLikeBackend(std::vector<ScriptEvent> script, TimeOfDay start,
                    std::function<void(const Framebuffer&)> snap);

  void Poll(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) override;
  TimeOfDay Now() override;

 private:
  enum class Reader { kPoll, kLineInput, kKeyPress };
  void Feed(const Framebuffer& screen, KeyQueue& keys, Reader reader);

  std::vector<ScriptEvent> script_;
  size_t next_ = 0;
  long seconds_;
  std::function<void(const Framebuffer&)> snap_;
};

// The session: `script` played through `files` (the directory's file
// system, or a wrapper that breaks it) on the headless backend or one that
// behaves like a window; `recording` receives the recording. Each snap is
// also written into the recording where it happened, so that the replay
// dumps there.
Played PlayRecorded(const std::string& script, bool windowLike, FileSystem& files, TimeOfDay clock,
                    std::string& recording);

// The recording replayed with nothing behind it: any file it lacks is a
// complaint.
Played Replay(const std::string& recording, std::vector<std::string>& complaints);

}  // namespace pw::test
