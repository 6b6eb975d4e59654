#pragma once

// The hand-off of a recording from the pushwright command to the game
// program it starts: the command opens the file of --record and names the
// descriptor in the environment variable PUSHWRIGHT_RECORD_FD; the game
// program takes it from there, and empties the file once its window is
// open. Both sides are here, so the variable is spelled once.

#include <string>

namespace pw {

// The command's side: names `fd` for the game program started next.
void HandOverRecording(int fd);

// What the environment handed the game program.
struct HandedRecording {
  enum class State {
    kNone,      // no recording was asked for
    kOpen,      // `fd` is open for writing
    kUnusable,  // the variable names no descriptor open for writing: `problem`
  };
  State state = State::kNone;
  int fd = -1;
  std::string problem;
};

// The game's side: the recording handed over, if any. The variable is
// removed, and the descriptor is kept from programs the game might start.
HandedRecording TakeHandedRecording();

// Empties the recording's file from the descriptor's position on, once the
// game has started: the pushwright command opens it without truncating, so
// that a game that never starts leaves an earlier recording whole. A file
// opened for appending, a pipe or a terminal is left as it is. Raises
// os::Error when the file cannot be emptied.
void StartRecordingFile(int fd);

}  // namespace pw
