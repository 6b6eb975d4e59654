#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/recorder.h"

namespace pw {

// How a session ended, as a program reports it.
struct SessionEnd {
  int status = 0;              // the exit status: the game's own, 0 when the keys ran out, 1 on a failure
  std::string message;         // the one line to show ("" for none)
  bool keysRanOut = false;     // a backend given its keys in advance had no more
  std::exception_ptr failure;  // what stopped the game unexpectedly, for a
                               // program that reports failures its own way
};

// One session of the game, wired the one way every program and test wires
// it: the Platform over the backend and the file system, or over the
// recorder's file system when the session is recorded, and the Game on it.
// The recorder, when there is one, observes the session and writes its
// closing line however the session ends.
class Session {
 public:
  // Records the session into `recording` when it is not nullptr; `program`
  // ("pushwright 0.2.0") is named in the recording's opening comment.
  Session(Backend& backend, FileSystem& files, RecordingSink* recording = nullptr,
          std::string_view program = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform& platform() { return platform_; }
  const Platform& platform() const { return platform_; }
  Game& game() { return game_; }

  // Plays the session (start-up and the key loop unless `play` says
  // otherwise) until the game ends, the backend's keys run out or something
  // fails, and maps the ending: the game's status and message (a recording
  // names an ending with a failure in its last line); status 0 for
  // keys that ran out; status 1 and "pushwright: WHAT" for a failure, which
  // `failure` also holds.
  SessionEnd Run(const std::function<void(Game&)>& play = RunGame);

  // Closes the recording, if there is one, with the line of a game stopped
  // by `why`: for a program that must end at once, wherever the session is.
  void RecordStopped(const std::string& why);

 private:
  std::unique_ptr<SessionRecorder> recorder_;
  Platform platform_;
  Game game_;
};

}  // namespace pw
