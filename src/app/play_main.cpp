// pushwright: the command a player types. It starts the game program in a
// level directory (the player's own, with the shipped levels copied in, or
// the one named on the command line), since the game itself takes no
// command line and plays the level files of its current directory.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/play/install_layout.h"
#include "app/play/level_directory.h"
#include "app/play/play_command_line.h"

namespace {

int UsageError(const std::string& problem) {
  std::cerr << "pushwright: " << problem << "\nTry 'pushwright --help' for more information.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const pw::PlayCommand command = pw::ParsePlayCommand(argc, argv);
  switch (command.action) {
    case pw::PlayCommand::Action::kHelp: std::cout << pw::PlayUsage(); return 0;
    case pw::PlayCommand::Action::kVersion:
      std::cout << "pushwright " << PUSHWRIGHT_VERSION << "\n";
      return 0;
    case pw::PlayCommand::Action::kUsageError: return UsageError(command.error);
    case pw::PlayCommand::Action::kPlay: break;
  }

  const std::optional<std::string> commandDir = pw::CommandDirectory(argv[0]);
  const std::optional<pw::InstallLayout> layout =
      commandDir ? pw::FindInstallLayout(*commandDir) : std::optional<pw::InstallLayout>();
  if (!layout) {
    std::cerr << "pushwright: the game program is not where it was installed, nor beside this command\n";
    return 1;
  }
  const std::string dir = command.directory ? *command.directory
                                            : pw::PreparePlayerDirectory(pw::CurrentUserEnvironment(),
                                                                         layout->shippedLevels, std::cerr);
  if (::chdir(dir.c_str()) != 0) {
    std::cerr << "pushwright: cannot play the levels in " << dir << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::cerr.flush();
  char* const gameArgv[] = {const_cast<char*>(layout->game.c_str()), nullptr};
  ::execv(layout->game.c_str(), gameArgv);
  std::cerr << "pushwright: cannot start " << layout->game << ": " << std::strerror(errno) << "\n";
  return 1;
}
