#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/session_observer.h"

namespace pw {

// The display, keyboard, clock, listing and file services the game uses.
// Each failing operation raises PlatformError with its code; none returns
// an error. The platform holds no game state.
class Platform {
 public:
  Platform(Backend& backend, FileSystem& files) : backend_(backend), files_(files) {}
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  FileSystem& files() { return files_; }
  KeyQueue& keys() { return keys_; }
  // Tells `observer` (nullptr: nobody) what the game meets from now on.
  void SetObserver(SessionObserver* observer) { observer_ = observer; }

  // Every pixel 0, text cursor at row 1, column 1.
  void SelectGraphicsScreen() { screen_.Clear(); }
  // Every pixel 0, text cursor at row 1, column 1.
  void ClearScreen() { screen_.Clear(); }
  // Ends the program with status 0 (throws ProgramEnd; main restores the
  // display). Files close as the game unwinds.
  [[noreturn]] void EndProgram();

  // The key text of the next waiting key, empty when none waits. Never
  // waits for a key.
  KeyText PollKey();
  // Waits for a key pressed after the call; leaves that key queued.
  void WaitForKeyPress();
  // The time of day as "hh:mm:ss"; hundredths of 50 or more round up, and
  // the hours do not wrap (24:00:00 in the last half second of a day).
  // The clock is read once after each keyboard read: between two reads
  // every look at it gives the same text.
  std::string TimeText();

  // Line input: prints the prompt (and "? " with askMark), echoes typed
  // characters until Enter, and returns the one item typed. A line of more
  // than one item prints "Redo from start" and asks again. Waits for keys.
  std::string ReadLine(std::string_view prompt, bool askMark);

  // Prints the directory path, the matching names in 18-column entries and
  // the free bytes; raises 53 after the path line when nothing matches.
  void ListFiles(std::string_view pattern);

  // One step of a long drawing, for the backend's pacing.
  void PaceDrawing(int done, int total);

 private:
  KeyText NextKeyWaiting();
  // Tells the observer the game reads the keyboard.
  void ReadingKeyboard();
  // Reads the clock after a keyboard read.
  void ReadClock();
  KeyText TakeKey();
  // The directory's entries that match `pattern`, sorted by name.
  std::vector<DirectoryEntry> Matches(const std::string& path, std::string_view pattern);

  Backend& backend_;
  FileSystem& files_;
  Screen screen_;
  KeyQueue keys_;
  std::string clockText_;  // empty until the clock is first read
  SessionObserver* observer_ = nullptr;
};

// "hh:mm:ss" of a time of day by the rounding rule of TimeText.
std::string FormatTimeText(const TimeOfDay& time);

// How many whole milliseconds to wait from a moment `nanosecond`
// nanoseconds into a second of the clock until just after the clock text
// next changes (it changes at each half second, where the rounding of
// TimeText moves on): 1 to 1000. Counted from the clock alone, it never
// asks for more than a second, however the clock was set meanwhile.
int MillisecondsToClockTextChange(int64_t nanosecond);

// The item of a typed line: leading spaces dropped; a quoted text up to its
// closing quote, else up to the first comma with trailing spaces dropped.
// `extra` tells whether anything but spaces follows the item.
std::string LineItem(std::string_view line, bool* extra);

// Whether a name matches a pattern of literal bytes, "*" and "?".
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The 18-column (or wider) listing entry of a name.
std::string ListingEntry(const DirectoryEntry& entry);

}  // namespace pw
