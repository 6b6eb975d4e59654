#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <cmath>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/palette.h"

// The page's side of these calls is the object `Module.page` of page.js.
// Newlines inside EM_JS bodies become spaces, so they hold no // comments.

// clang-format off
EM_JS(void, PageSetPalette, (const uint8_t* rgb, int count),
      { Module.page.setPalette(HEAPU8.slice(rgb, rgb + 3 * count)); });
EM_JS(void, PageShow, (const uint8_t* pixels, int top, int bottom), { Module.page.show(pixels, top, bottom); });
EM_JS(int, PageTakeKey, (), { return Module.page.takeKey(); });
EM_JS(int, PagePresses, (), { return Module.page.presses; });
EM_JS(void, PageSetPrompt, (int on), { Module.page.setPrompt(on !== 0); });
EM_JS(void, PageSetKeyPressWait, (int on), { Module.page.setKeyPressWait(on !== 0); });
EM_JS(void, PageEnded, (const char* message), { Module.page.ended(UTF8ToString(message)); });
EM_JS(double, PageLocalMilliseconds, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
});
EM_JS(double, PageMonotonicMilliseconds, (), { return performance.now(); });
// Suspends the game until a key event or work for it arrives, or
// `timeoutMs` passes (never, when negative).
EM_ASYNC_JS(void, PageWaitForInput, (int timeoutMs), { await Module.page.waitForInput(timeoutMs); });
EM_ASYNC_JS(void, PageSleep, (double ms), { await new Promise((resolve) => setTimeout(resolve, ms)); });
// clang-format on

namespace pw {
namespace {

constexpr double kRevealMilliseconds = 500;
constexpr int kSquaresPerFrame = 8;
// A poll waits until the clock text is due to change (it does at each half
// second) or a key arrives; the margin makes sure the change has happened.
constexpr double kClockMarginMs = 3;

static_assert(sizeof(Rgb) == 3, "the palette is handed to the page as bytes");

}  // namespace

std::optional<KeyText> KeyTextOfPageEvent(int event) {
  const int value = event & 0xFFFFFF;
  switch (event >> 24) {
    case kPageCharacter: {
      if (value < 32 || value == 127) return std::nullopt;
      const std::optional<unsigned char> byte = UnicodeToCp437(static_cast<char32_t>(value));
      if (!byte) return std::nullopt;
      return CharKey(*byte);
    }
    case kPageCode: return CharKey(value & 255);
    case kPageExtended: return ExtendedKey(value & 255);
    default: return std::nullopt;
  }
}

WebBackend::WebBackend(std::optional<TimeOfDay> clock) : clock_(clock) {
  PageSetPalette(&kPalette[0].r, static_cast<int>(kPalette.size()));
}

void WebBackend::Present(Framebuffer& screen) {
  std::optional<PixelRect> changed = screen.TakeChanged();
  if (mustPresent_) changed = PixelRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  mustPresent_ = false;
  if (changed) PageShow(screen.data(), changed->top, changed->bottom);
}

void WebBackend::TakeKeys(KeyQueue& keys) {
  for (int event = PageTakeKey(); event >= 0; event = PageTakeKey()) {
    if (std::optional<KeyText> key = KeyTextOfPageEvent(event)) keys.push_back(std::move(*key));
  }
}

void WebBackend::Poll(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  PageSetPrompt(false);
  TakeKeys(keys);
  if (!keys.empty()) return;
  int timeoutMs = -1;  // a fixed clock never changes: only a key ends the wait
  if (!clock_) {
    const double intoSecond = std::fmod(LocalMilliseconds(), 1000);
    const double untilChange = (intoSecond < 500 ? 500 : 1500) - intoSecond;
    timeoutMs = static_cast<int>(std::ceil(untilChange + kClockMarginMs));
  }
  Wait(timeoutMs);
  TakeKeys(keys);
}

void WebBackend::Wait(int timeoutMs) {
  PageWaitForInput(timeoutMs);
  for (PageWork* work : works_) work->Run();
}

void WebBackend::WaitForKey(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  PageSetPrompt(true);  // only the line input waits here: the name field serves it
  for (TakeKeys(keys); keys.empty(); TakeKeys(keys)) Wait(-1);
}

void WebBackend::WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) {
  Present(screen);
  PageSetPrompt(false);
  // Keys pressed before the call go into the queue and do not end the wait.
  TakeKeys(keys);
  const int pressesBefore = PagePresses();
  // The page types no command while a message waits for its key.
  PageSetKeyPressWait(true);
  while (PagePresses() == pressesBefore) Wait(-1);
  PageSetKeyPressWait(false);
  TakeKeys(keys);
}

double WebBackend::LocalMilliseconds() const {
  if (!clock_) return PageLocalMilliseconds();
  return ((clock_->hours * 60.0 + clock_->minutes) * 60 + clock_->seconds) * 1000 + clock_->hundredths * 10;
}

TimeOfDay WebBackend::Now() {
  const auto ms = static_cast<long long>(LocalMilliseconds());
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
          static_cast<int>(ms % 1000 / 10)};
}

void WebBackend::PaceDrawing(Framebuffer& screen, int done, int total) {
  const double now = PageMonotonicMilliseconds();
  if (done == 1) paceStart_ = now;
  if (done % kSquaresPerFrame != 0 && done != total) return;
  Present(screen);
  // Keys typed meanwhile stay with the page until the next poll.
  const double due = paceStart_ + kRevealMilliseconds * done / total;
  if (due > now) PageSleep(due - now);
}

void WebBackend::ShowEnded(Framebuffer& screen, const std::string& message) {
  mustPresent_ = true;
  Present(screen);
  PageEnded(message.c_str());
}

}  // namespace pw
