#include "app/play/play_command_line.h"

#include <getopt.h>

namespace pw {

std::string PlayUsage() {
  return "Usage: pushwright [DIR]\n"
         "Plays pushwright, the block-pushing puzzle game with a level editor.\n"
         "\n"
         "Without DIR the game plays your own level directory, $XDG_DATA_HOME/pushwright\n"
         "(by default ~/.local/share/pushwright); the shipped levels are copied there when\n"
         "they are missing, and a level you saved is never overwritten. With DIR it plays\n"
         "the level files of DIR.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "Exit status: the game's (0 when it ends with the e key or the window is closed,\n"
         "1 when no window can be opened or no level can be read), 1 when the game cannot\n"
         "be started, 2 for a usage error.\n";
}

PlayCommand ParsePlayCommand(int argc, char** argv) {
  // Options are added to this table, and handled in the switch below.
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  PlayCommand command;
  optind = 0;  // a fresh scan, also when called more than once
  opterr = 0;  // the errors are reported in one line by the caller
  for (int option = 0; (option = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1;) {
    switch (option) {
      case 'h': command.action = PlayCommand::Action::kHelp; return command;
      case 'V': command.action = PlayCommand::Action::kVersion; return command;
      default: {
        const std::string given = argv[optind - 1];
        command.action = PlayCommand::Action::kUsageError;
        if (option == ':') {
          command.error = "option '" + given + "' needs a value";
        } else if (given.starts_with("--")) {
          const std::string name = given.substr(0, given.find('='));
          command.error =
              optopt != 0 ? "option '" + name + "' takes no value" : "unknown option '" + name + "'";
        } else {
          command.error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
        }
        return command;
      }
    }
  }
  const int operands = argc - optind;
  if (operands > 1) {
    command.action = PlayCommand::Action::kUsageError;
    command.error = "one level directory at most, not " + std::to_string(operands) + " arguments";
  } else if (operands == 1) {
    command.directory = argv[optind];
  }
  return command;
}

}  // namespace pw
