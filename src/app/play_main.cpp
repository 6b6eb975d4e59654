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
#include <vector>

#include "app/command_line.h"
#include "app/play/install_layout.h"
#include "app/play/level_directory.h"
#include "app/play/play_command_line.h"

namespace {

constexpr char kProgram[] = "pushwright";

}  // namespace

int main(int argc, char** argv) {
  pw::PlayCommand command;
  try {
    command = pw::ParsePlayCommand(std::vector<std::string>(argv, argv + argc));
  } catch (const pw::UsageError& error) {
    return pw::ReportUsageError(std::cerr, kProgram, error.what());
  }
  if (command.action != pw::PlayCommand::Action::kPlay) {
    std::cout << (command.action == pw::PlayCommand::Action::kHelp ? pw::kPlayUsage
                                                                   : pw::VersionText(kProgram));
    return pw::FinishStandardOutput(kProgram) ? 0 : pw::kUsageStatus;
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
