// pushwright: the command a player types. It starts the game program in a
// level directory (the player's own, with the shipped levels brought in, or
// the one named on the command line), since the game itself takes no
// command line and plays the level files of its current directory.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/play/install_layout.h"
#include "app/play/level_directory.h"
#include "app/play/play_command_line.h"
#include "app/record_hand_off.h"
#include "command_line/command_line.h"

namespace {

constexpr char kProgram[] = "pushwright";

// Opens the file of --record and hands it to the game as an inherited
// descriptor (record_hand_off.h); "-" is standard output. A relative FILE
// is taken from `from`, the directory the command was started in. The file
// is not truncated here: the game empties it once its window is open, so an
// earlier recording outlives a game that never starts. One session at a
// time: the lock on it goes with the descriptor to the game. Never waits on
// a FIFO that no one reads. False, with the reason on stderr, when it
// cannot be opened.
// Behaviour: Recording into a file
bool PassRecording(int from, const std::string& path) {
  const bool standardOutput = path == "-";
  const std::string shown = standardOutput ? "standard output" : path;
  int fd = standardOutput ? ::fcntl(STDOUT_FILENO, F_DUPFD, 3)
                          : ::openat(from, path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd >= 0 && fd <= 2) {  // kept clear of the standard streams
    const int moved = ::fcntl(fd, F_DUPFD, 3);
    ::close(fd);
    fd = moved;
  }
  struct stat info {};
  std::string problem;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    problem = errno == EWOULDBLOCK ? "another game is recording into it" : std::strerror(errno);
  } else if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    problem = "it is not open for writing";
  }
  if (!problem.empty()) {
    if (fd >= 0) ::close(fd);
    std::cerr << "pushwright: cannot record into " << shown << ": " << problem << "\n";
    return false;
  }
  if (!standardOutput) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  pw::HandOverRecording(fd);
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
  const std::optional<std::string> prepared =
      command.directory
          ? command.directory
          : pw::PreparePlayerDirectory(pw::CurrentUserEnvironment(), layout->shippedLevels, std::cerr);
  if (!prepared) return 1;
  const std::string& dir = *prepared;
  // The player's directory, for a relative --record FILE: the level
  // directory is entered first, so that a failure there leaves FILE alone.
  const int startDir = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (::chdir(dir.c_str()) != 0) {
    std::cerr << "pushwright: cannot play the levels in " << dir << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (command.record && !PassRecording(startDir, *command.record)) return 1;
  if (startDir >= 0) ::close(startDir);
  std::cerr.flush();
  char* const gameArgv[] = {const_cast<char*>(layout->game.c_str()), nullptr};
  ::execv(layout->game.c_str(), gameArgv);
  std::cerr << "pushwright: cannot start " << layout->game << ": " << std::strerror(errno) << "\n";
  return 1;
}
