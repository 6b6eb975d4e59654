#pragma once

#include <string>

#include "board/board.h"
#include "board/error_handler.h"
#include "platform/platform.h"

namespace pw {

// The save command: at row 21, column 54 asks "Type name of map:" when
// `name` is empty, then writes "<name>.brd" with the cursor square as the
// start position. Every square of the TargetList is marked TargetMark on
// the Board between the open and the write. A failure is reported by the
// error handler and the save is given up; the file is replaced atomically,
// so a given-up save leaves an existing file as it was.
void SaveLevel(Platform& platform, LoadingState& loading, Board& board, const TargetList& targets,
               float cursorX, float cursorY, std::string name);

}  // namespace pw
