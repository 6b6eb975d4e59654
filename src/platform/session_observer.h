#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/framebuffer.h"

namespace pw {

// What the game meets of the keyboard, the clock and the listings, in the
// order it meets them: the recording of a session and its animation are
// made from these calls. Calls come from the game's thread and must return
// quickly; the default of each is to do nothing.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;

  // The game is about to read the keyboard (a poll, a key of the line
  // input, a wait for a key press); `screen` is the picture it has drawn.
  virtual void KeyboardRead(const Framebuffer& /*screen*/) {}
  // The clock text as the platform read it right after a keyboard read;
  // the game sees this text until the next keyboard read.
  virtual void ClockRead(const std::string& /*text*/) {}
  // The game took a key.
  virtual void KeyTaken(const KeyText& /*key*/) {}
  // A poll found no key.
  virtual void NothingPolled() {}
  // A wait for a key press has ended.
  virtual void KeyPressWaitEnded() {}
  // Step `done` of `total` of a long drawing (a board's reveal).
  virtual void Drawing(const Framebuffer& /*screen*/, int /*done*/, int /*total*/) {}
  // A listing of `path`: the entries that matched, in the order shown.
  virtual void Listed(const std::string& /*path*/, const std::vector<DirectoryEntry>& /*matches*/) {}
  // Reading the directory of a listing raised `code`.
  virtual void ListingFailed(const std::string& /*path*/, int /*code*/) {}
  // The free space a listing reported.
  virtual void FreeSpaceListed(int64_t /*bytes*/) {}
};

}  // namespace pw
