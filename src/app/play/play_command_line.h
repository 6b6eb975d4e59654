// The command line of the pushwright command: pushwright [DIR].

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pw {

struct PlayCommand {
  enum class Action { kPlay, kHelp, kVersion };
  Action action = Action::kPlay;
  std::optional<std::string> directory;  // DIR, when given
  std::optional<std::string> record;     // --record FILE
};

// Parses the arguments (args[0] is the program name). Raises UsageError.
PlayCommand ParsePlayCommand(const std::vector<std::string>& args);

// The text of --help.
extern const char kPlayUsage[];

}  // namespace pw
