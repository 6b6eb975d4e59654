/*
 * Reports an error code, waits for a key, then points the loading state at "empty".
 */
#include "board/error_handler.h"

namespace pw {

void OnRunTimeError(Platform& platform, LoadingState& loading, int code) {
  Screen& screen = platform.screen();
  if (code == kFileNotFound) {
    screen.PrintText("File not found,opening default", true);
  } else {
    screen.PrintText("unknown error: ", false);
    screen.PrintInteger(code, true);
  }
  platform.WaitForKeyPress();
  // A repeated step that reads this name afresh gets "empty" instead of the failed level.
  loading.currentLevelName = "empty";
  loading.lastErrorCode = code;
}

}  // namespace pw
