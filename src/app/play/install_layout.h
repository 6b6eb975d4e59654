// Where the pushwright command finds the game program and the shipped
// levels. Installed, both lie at fixed places relative to the command's own
// directory (so an installed tree still works when it is moved whole); in a
// build tree, beside the command. The command never looks anywhere else.

#pragma once

#include <optional>
#include <string>

namespace pw {

struct InstallLayout {
  std::string game;           // the game program
  std::string shippedLevels;  // the directory of the shipped levels
};

// The directory of the running program: from /proc, or else from argv[0]
// and PATH. Nothing when it cannot be told.
std::optional<std::string> CommandDirectory(const char* argv0);

// The installed layout when the game program is where the install puts it,
// else the build tree's when the game is beside the command.
std::optional<InstallLayout> FindInstallLayout(const std::string& commandDir);

}  // namespace pw
