#pragma once

#include "command_line/command_line.h"
#include "level_tool/commands/tool_io.h"

namespace pw {

// pushwright-level generate: a level made from a room drawn in the
// notation, by pulling blocks off their targets (see PullLevel), solved to
// keep the try with the most pushes, written in the notation with a
// comment that tells its seed and pushes. Returns the exit status.
int Generate(const CommandLine& a, ToolIo& io);

}  // namespace pw
