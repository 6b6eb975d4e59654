#pragma once

#include <string>

#include "platform/error.h"
#include "platform/platform.h"

namespace pw {

// State of level loading: the name of the level file that a load opens
// (without ".brd"). Empty until the first load; the error handler sets it
// to "empty", which is how a failed open falls back to that level.
struct LoadingState {
  std::string currentLevelName;
  int lastErrorCode = 0;  // the code the error handler saw last
};

// The program-wide error handler: prints "File not found,opening default"
// for 53 and "unknown error: " with the code for anything else at the text
// cursor, waits for a key press (leaving the key queued) and sets the
// current level name to "empty".
void OnRunTimeError(Platform& platform, LoadingState& loading, int code);

enum class AfterFailure { kRepeat, kGiveUp };

inline AfterFailure AlwaysRepeat(int /*code*/) {
  return AfterFailure::kRepeat;
}
inline AfterFailure GiveUp(int /*code*/) {
  return AfterFailure::kGiveUp;
}

// Runs one step of a routine, taken whole. When the step raises a platform
// error, the error handler reports it; then `after(code)` decides whether
// the step runs again from its start or is given up. Returns whether the
// step completed.
template <class Step, class After>
bool RunStep(Platform& platform, LoadingState& loading, Step&& step, After&& after) {
  for (;;) {
    try {
      step();
      return true;
    } catch (const PlatformError& error) {
      OnRunTimeError(platform, loading, error.code());
      if (after(error.code()) == AfterFailure::kGiveUp) return false;
    }
  }
}

}  // namespace pw
