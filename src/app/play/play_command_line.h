// The command line of the pushwright command: pushwright [OPTION]... [DIR].

#pragma once

#include <optional>
#include <string>

namespace pw {

struct PlayCommand {
  enum class Action { kPlay, kHelp, kVersion, kUsageError };
  Action action = Action::kPlay;
  std::optional<std::string> directory;  // DIR, when given
  std::string error;                     // what is wrong, for kUsageError
};

PlayCommand ParsePlayCommand(int argc, char** argv);

// The text of --help.
std::string PlayUsage();

}  // namespace pw
