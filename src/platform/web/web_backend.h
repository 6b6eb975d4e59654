#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace pw {

// Work the page asks of the game, such as writing a level file the player
// opened. It runs on the game's own call stack between two of its waits:
// only there may a call wait for the browser, as the storage's writes do.
class PageWork {
 public:
  PageWork() = default;
  virtual ~PageWork() = default;
  PageWork(const PageWork&) = delete;
  PageWork& operator=(const PageWork&) = delete;
  // Does all the work the page has waiting.
  virtual void Run() = 0;
};

// The game in a browser page (page/index.html, page/page.js). The page
// turns keydown events, its buttons and its name field into key events;
// this backend turns those into key texts, hands the framebuffer to the
// page, which paints it on its next animation frame, and yields to the
// browser whenever it waits, so an idle game costs next to nothing.
class WebBackend : public Backend {
 public:
  // `clock`, when set, is a time of day that never moves (reproducible
  // runs); otherwise the browser's local time.
  explicit WebBackend(std::optional<TimeOfDay> clock = std::nullopt);

  void Poll(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) override;
  TimeOfDay Now() override;
  void PaceDrawing(Framebuffer& screen, int done, int total) override;

  // Hands the framebuffer to the page with the band of rows drawn on since
  // it was last shown, if any; the page paints those rows on its next
  // animation frame.
  void Present(Framebuffer& screen);
  // Shows the last picture and tells the page that the game has ended
  // (`message`, when not empty, is shown with it).
  void ShowEnded(Framebuffer& screen, const std::string& message);
  // Work to run whenever a wait ends, after the work added before it; it
  // must outlive the game.
  void AddPageWork(PageWork& work) { works_.push_back(&work); }

 private:
  // Moves the page's waiting key events into `keys`.
  void TakeKeys(KeyQueue& keys);
  // Suspends the game until a key event or work arrives, or `timeoutMs`
  // passes (never, when negative); then runs the work.
  void Wait(int timeoutMs);
  // Milliseconds since local midnight: the fixed clock or the browser's.
  double LocalMilliseconds() const;

  std::optional<TimeOfDay> clock_;
  std::vector<PageWork*> works_;
  bool mustPresent_ = true;
  double paceStart_ = 0;
};

// A key event of the page: kind * 2^24 + value. The kinds are a Unicode
// character (shown as its code page 437 byte), a character code as it is,
// and an extended key's scan code. page.js makes them with the same numbers.
enum PageKeyKind : int { kPageCharacter = 1, kPageCode = 2, kPageExtended = 3 };

// The key text of a page key event; nothing for a character that the code
// page lacks or a control character given as Unicode.
std::optional<KeyText> KeyTextOfPageEvent(int event);

}  // namespace pw
