// pushwright: the command a player types. It starts the game program in a
// level directory (the player's own, with the shipped levels copied in, or
// the one named on the command line), since the game itself takes no
// command line and plays the level files of its current directory.

#include <fcntl.h>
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

// Opens the file of --record, in the player's directory before the game's
// directory is entered, and hands it to the game as an inherited
// descriptor named by PUSHWRIGHT_RECORD_FD. Never waits on a FIFO that no
// one reads. False, with the reason on stderr, when it cannot be opened.
bool PassRecording(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
  if (fd >= 0 && fd <= 2) {  // kept clear of the standard streams
    const int moved = ::fcntl(fd, F_DUPFD, 3);
    ::close(fd);
    fd = moved;
  }
  if (fd < 0) {
    std::cerr << "pushwright: cannot record into " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::setenv("PUSHWRIGHT_RECORD_FD", std::to_string(fd).c_str(), 1);
  return true;
}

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
  if (command.record && !PassRecording(*command.record)) return 1;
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
