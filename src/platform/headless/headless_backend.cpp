/*
 * Drives the game from a list of script events in place of a window and a real clock. Each read of
 * the keyboard goes through Feed, which moves one cursor over the events, shared by the three
 * kinds of reader, until it meets one that ends this reader's turn. Ticks met on the way move the
 * clock that Now reports. When the events run out, ScriptExhausted is thrown out of the read.
 */
#include "platform/headless/headless_backend.h"

#include <utility>

namespace pw {
namespace {

constexpr long long kDaySeconds = 24 * 3600;

}  // namespace

HeadlessBackend::HeadlessBackend(std::vector<ScriptEvent> script, TimeOfDay start, SnapSink snap)
    : script_(std::move(script)),
      clockSeconds_(start.hours * 3600LL + start.minutes * 60LL + start.seconds),
      snap_(std::move(snap)) {}

void HeadlessBackend::Feed(const Framebuffer& screen, KeyQueue& keys, Reader reader) {
  for (;;) {
    if (next_ == script_.size()) throw ScriptExhausted{};
    const ScriptEvent& event = script_[next_++];
    switch (event.kind) {
      case ScriptEvent::Kind::kKeys:
        for (const KeyText& key : event.keys) keys.push_back(key);
        // A key event that holds no keys ends no read; the next event is run.
        if (!event.keys.empty()) return;
        break;
      case ScriptEvent::Kind::kModifier:
        if (reader == Reader::kKeyPressWait) return;
        break;
      case ScriptEvent::Kind::kTick:
        clockSeconds_ += event.seconds;
        if (reader == Reader::kPoll) return;
        break;
      case ScriptEvent::Kind::kSnap:
        if (snap_) snap_(screen);
        break;
      case ScriptEvent::Kind::kPoll:
        if (reader == Reader::kPoll) return;
        break;
    }
  }
}

void HeadlessBackend::Poll(Framebuffer& screen, KeyQueue& keys) {
  if (keys.empty()) Feed(screen, keys, Reader::kPoll);
}

void HeadlessBackend::WaitForKey(Framebuffer& screen, KeyQueue& keys) {
  while (keys.empty()) Feed(screen, keys, Reader::kLineInput);
}

void HeadlessBackend::WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) {
  Feed(screen, keys, Reader::kKeyPressWait);
}

TimeOfDay HeadlessBackend::Now() {
  // The count of seconds is not cut at midnight, only the view of it: 23:59:50 is 86390, a tick of
  // 15 makes 86405, and the remainder 5 gives 00:00:05.
  const long long inDay = clockSeconds_ % kDaySeconds;
  return {static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60), 0};
}

bool ParseClock(const std::string& text, TimeOfDay& out) {
  const auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // The length is tested first, so that the fixed indexes below stay inside the text.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!digit(i)) return false;
  }
  const auto two = [&](size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
  out = {two(0), two(3), two(6), 0};
  // The fields are already written here: "24:00:00" returns false with 24 in `out`, so it counts
  // only on true.
  return out.hours <= 23 && out.minutes <= 59 && out.seconds <= 59;
}

}  // namespace pw
