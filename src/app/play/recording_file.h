// What the pushwright command checks of the file it records into.
#pragma once

#include <optional>
#include <string>

#include "os/files.h"

namespace pw {

// The file of the directory `dir` that the game or the pushwright command
// reads or writes there and that is the file `recording` describes, links
// followed either way (the recording a link to it, it a link to the
// recording, a hard link): said as "the level file NAME" (any NAME.brd: a
// level the game may load or replace, and would read back as a level) or
// "the file .shipped" (the record of the levels copied in); nothing when
// it is none of them. A NAME.brd in a directory below `dir` is a level
// the game loads by "SUB/NAME" too: `recordingPath`, the recording's
// absolute path with its links followed (os::PathOfOpen), names one such
// as "the level file SUB/NAME.brd". Nothing when the directory cannot be
// listed (the game cannot list it either).
std::optional<std::string> GameFileThatIs(const os::FileStatus& recording,
                                          const std::optional<std::string>& recordingPath,
                                          const std::string& dir = ".");

}  // namespace pw
