// The player's own level directory: where it is, and the shipped levels
// copied into it. The game plays the level files of its current directory,
// so the pushwright command prepares that directory before it starts the
// game; whatever goes wrong here is a note on stderr, never a reason for
// the game not to start.

#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "os/system.h"

namespace pw {

// What the level directory depends on, read once from the process.
struct UserEnvironment {
  std::optional<std::string> xdgDataHome;                // $XDG_DATA_HOME
  std::optional<std::string> home;                       // $HOME
  std::optional<std::string> passwordHome;               // the home directory in the user database
  std::optional<std::string> runtimeDir = std::nullopt;  // $XDG_RUNTIME_DIR
  std::optional<std::string> tmpDir = std::nullopt;      // $TMPDIR
};

UserEnvironment CurrentUserEnvironment();

// Where the pushwright command records what it put in the player's
// directory: hidden from the game's listings, and a name the game cannot
// save under.
inline constexpr char kShippedRecordName[] = ".shipped";

// $XDG_DATA_HOME/pushwright, by default ~/.local/share/pushwright; nothing
// when no home directory is known.
std::optional<std::string> PlayerLevelDirectory(const UserEnvironment& environment);

// Brings the shipped levels (the regular files NAME.brd of `shipped`) into
// `dir`. One that has no entry of its name there is copied in. One whose
// copy there is byte for byte a version the game shipped before (listed in
// `shipped`/shipped-versions, or recorded in `dir`/.shipped as what an
// earlier start put there) is replaced by the shipped one, unless the copy
// is read-only. Anything else is never touched: a level the player saved,
// under a shipped name too, a link, a dangling link, a folder. A level that
// cannot be copied or replaced is skipped with a note on `notes`; every
// file is written under a temporary name and put in place whole, so that a
// failure leaves what was there as it was. A damaged list or record is a
// note, and gets nothing replaced. A save that lands while a copy is
// brought up to date is kept. `system` makes the system calls of the writes.
void UpdateShippedLevels(const std::string& shipped, const std::string& dir, std::ostream& notes,
                         os::System& system = os::RealSystem());

// The directory to start the game in when the player names none: the
// player's level directory with the shipped levels brought in, or, when
// there is no such directory to be had (nor is one that is `shipped` or
// lies inside it: a link to it, say), a fresh private copy of the
// shipped levels in $XDG_RUNTIME_DIR or the temporary directory (named in
// a note), so that the install's own levels are never written. Nothing,
// after one line on `notes`, when not even that can be made.
std::optional<std::string> PreparePlayerDirectory(const UserEnvironment& environment,
                                                  const std::string& shipped, std::ostream& notes);

}  // namespace pw
