/*
 * Plays a scripted session with a recorder attached and replays the recorded text, returning the
 * snapshots, the last screen and the exit status of each run for comparison. PlayRecorded and
 * Replay each set up a backend and a file system, then hand them to Run, which plays one Session
 * to its end. The backend's snap callback fills a vector as the game runs, and Run copies that
 * same vector into the result afterwards. When recording, the callback and the recorder append to
 * one sink, so snaps keep their place among the recorded lines.
 */
#include "replay/recorded_session.h"

#include <cstring>

#include "game/session.h"
#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/recorded_file_system.h"
#include "platform/platform.h"
#include "platform/recorder.h"

namespace pw::test {
namespace {

class TextSink : public RecordingSink {
 public:
  void Append(std::string_view lines) override { text.append(lines); }
  std::string text;
};

// Runs the game on `backend` and `files` until the script runs out or the
// game ends, recording it into `recording` when that is set.
Played Run(Backend& backend, FileSystem& files, std::vector<Framebuffer>& snaps,
           RecordingSink* recording = nullptr) {
  Session session(backend, files, recording, "pushwright test");
  const SessionEnd end = session.Run();
  // A failure inside the session surfaces in the calling test as its original exception, before
  // any result is gathered.
  if (end.failure) std::rethrow_exception(end.failure);
  Played played;
  // Stays empty when the script ran out, so a session cut short is distinct from one that ended
  // with status 0.
  if (!end.keysRanOut) played.endStatus = end.status;
  played.snaps = snaps;
  played.final = session.platform().screen().pixels();
  return played;
}

}  // namespace

bool SameScreen(const Framebuffer& a, const Framebuffer& b) {
  return std::memcmp(a.data(), b.data(), kScreenWidth * kScreenHeight) == 0;
}

WindowLikeBackend::WindowLikeBackend(std::vector<ScriptEvent> script, TimeOfDay start,
                                     std::function<void(const Framebuffer&)> snap)
    : script_(std::move(script)),
      seconds_(start.hours * 3600 + start.minutes * 60 + start.seconds),
      snap_(std::move(snap)) {}

void WindowLikeBackend::Poll(Framebuffer& screen, KeyQueue& keys) {
  if (keys.empty()) Feed(screen, keys, Reader::kPoll);
}

void WindowLikeBackend::WaitForKey(Framebuffer& screen, KeyQueue& keys) {
  while (keys.empty()) Feed(screen, keys, Reader::kLineInput);
}

void WindowLikeBackend::WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) {
  // Feeds even when keys are already queued, and only once: a modifier ends this wait without
  // adding a key.
  Feed(screen, keys, Reader::kKeyPress);
}

TimeOfDay WindowLikeBackend::Now() {
  // `seconds_` keeps growing past midnight and wraps only here: 23:59:50 plus 15 seconds is 86405,
  // shown as 00:00:05.
  const long inDay = seconds_ % 86400;
  return {static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60), 0};
}

void WindowLikeBackend::Feed(const Framebuffer& screen, KeyQueue& keys, Reader reader) {
  for (;;) {
    // The throw is the only way out once the events are used up; otherwise a wait for a key would
    // loop forever.
    if (next_ == script_.size()) throw ScriptExhausted{};
    const ScriptEvent& event = script_[next_++];
    switch (event.kind) {
      case ScriptEvent::Kind::kKeys:
        for (const KeyText& key : event.keys) keys.push_back(key);
        return;
      case ScriptEvent::Kind::kModifier:
        // For the other readers a modifier is used up without effect and the feed goes on to the
        // next event.
        if (reader == Reader::kKeyPress) return;
        break;
      case ScriptEvent::Kind::kPoll:  // the window's polls that find no key
        if (reader == Reader::kPoll) return;
        break;
      case ScriptEvent::Kind::kTick: seconds_ += event.seconds; break;
      case ScriptEvent::Kind::kSnap: snap_(screen); break;
    }
  }
}

Played PlayRecorded(const std::string& script, bool windowLike, FileSystem& files, TimeOfDay clock,
                    std::string& recording) {
  TextSink sink;
  std::vector<Framebuffer> snaps;
  const auto snap = [&](const Framebuffer& screen) {
    snaps.push_back(screen);
    sink.Append("snap\n");
  };
  std::unique_ptr<Backend> backend;
  if (windowLike) {
    backend = std::make_unique<WindowLikeBackend>(ParseScript(script), clock, snap);
  } else {
    backend = std::make_unique<HeadlessBackend>(ParseScript(script), clock, snap);
  }
  Played played = Run(*backend, files, snaps, &sink);
  // Set only when Run returns; if it throws, the caller's string keeps its old value.
  recording = sink.text;
  return played;
}

Played Replay(const std::string& recording, std::vector<std::string>& complaints) {
  const ParsedScript script = ParseScriptText(recording);
  std::vector<Framebuffer> snaps;
  HeadlessBackend backend(script.events, script.recording.clock.value_or(TimeOfDay{12, 0, 0, 0}),
                          [&](const Framebuffer& screen) { snaps.push_back(screen); });
  MemoryFileSystem nothing;
  RecordedFileSystem files(script.recording, nothing,
                           [&](const std::string& message) { complaints.push_back(message); });
  return Run(backend, files, snaps);
}

}  // namespace pw::test
