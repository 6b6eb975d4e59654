// The player's own level directory: where it is, and the shipped levels
// copied into it. The game plays the level files of its current directory,
// so the pushwright command prepares that directory before it starts the
// game; whatever goes wrong here is a note on stderr, never a reason for
// the game not to start.

#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace pw {

// What the level directory depends on, read once from the process.
struct UserEnvironment {
  std::optional<std::string> xdgDataHome;   // $XDG_DATA_HOME
  std::optional<std::string> home;          // $HOME
  std::optional<std::string> passwordHome;  // the home directory in the user database
};

UserEnvironment CurrentUserEnvironment();

// $XDG_DATA_HOME/pushwright, by default ~/.local/share/pushwright; nothing
// when no home directory is known.
std::optional<std::string> PlayerLevelDirectory(const UserEnvironment& environment);

// Makes `dir` and any missing parent, private to the user as data
// directories are. False with `error` set when it cannot be made.
bool MakeDirectories(const std::string& dir, std::string& error);

// Copies every shipped level (a regular file NAME.brd of `shipped`) that has
// no entry of its name in `dir`. An entry already there is never replaced,
// whatever it is, so a level the player saved stays theirs. A level that
// cannot be copied is skipped with a note on `notes`; a copy is written
// under a temporary name and put in place whole.
void CopyMissingLevels(const std::string& shipped, const std::string& dir, std::ostream& notes);

// The directory to start the game in when the player names none: the
// player's level directory with the shipped levels copied in, or, when
// there is no such directory to be had, the shipped levels themselves.
std::string PreparePlayerDirectory(const UserEnvironment& environment, const std::string& shipped,
                                   std::ostream& notes);

}  // namespace pw
