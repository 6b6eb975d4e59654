// pushwright: the command a player types. It starts the game program in a
// level directory (the player's own, with the shipped levels brought in, or
// the one named on the command line), since the game itself takes no
// command line and plays the level files of its current directory.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/play/install_layout.h"
#include "app/play/level_directory.h"
#include "app/play/play_command_line.h"
#include "app/play/recording_file.h"
#include "app/record_hand_off.h"
#include "command_line/command_line.h"
#include "os/descriptor.h"
#include "os/error.h"
#include "os/files.h"
#include "os/process.h"
#include "os/shown_text.h"

namespace {

constexpr char kProgram[] = "pushwright";

// Opens the file of --record and hands it to the game as an inherited
// descriptor (record_hand_off.h); "-" is standard output. A relative FILE
// is taken from `from`, the directory the command was started in. The file
// is not truncated here: the game empties it once its window is open, so an
// earlier recording outlives a game that never starts. One session at a
// time: the lock on it goes with the descriptor to the game. Never waits on
// a FIFO that no one reads. False, with the reason on stderr, when it
// cannot be opened. Never a level file of the played directory (the
// current one), which the game would read back as a level, nor the record
// this command keeps there: refused as the level tool refuses to write its
// input, and a file made for it here is removed again.
// Behaviour: Recording into a file
bool PassRecording(int from, const std::string& path) {
  const bool standardOutput = path == "-";
  const std::string shown = standardOutput ? "standard output" : path;
  std::string problem;
  bool made = false;
  try {
    pw::os::Descriptor fd = standardOutput ? pw::os::DuplicateAboveStandard(pw::os::kStandardOutput, shown)
                                           : pw::os::OpenToWrite(path, from, &made);
    const std::optional<pw::os::OpenAs> open = pw::os::DescribeDescriptor(fd.get());
    const std::optional<pw::os::FileStatus> status = pw::os::StatusOfOpen(fd.get());
    std::optional<std::string> gameFile;
    if (!open || !open->writable || !status) {
      problem = "it is not open for writing";
    } else if ((gameFile = pw::GameFileThatIs(*status, pw::os::PathOfOpen(fd.get())))) {
      problem = "it is " + *gameFile + " of the played directory";
    } else if (open->regularFile && !pw::os::LockExclusively(fd.get(), shown)) {
      problem = "another game is recording into it";
    } else {
      if (!standardOutput) pw::os::SetBlocking(fd.get());
      pw::HandOverRecording(fd.Release());
      return true;
    }
  } catch (const pw::os::Error& e) {
    problem = e.reason();
  }
  if (made) {
    try {
      pw::os::RemoveFile(path, from);
    } catch (const pw::os::Error&) {
      // Left empty, as any recording refused before the game started.
    }
  }
  std::cerr << "pushwright: cannot record into " << pw::os::ShownText(shown) << ": " << problem << "\n";
  return false;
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
  try {
    const pw::os::Descriptor startDir = pw::os::OpenWorkingDirectory();
    try {
      pw::os::ChangeDirectory(dir);
    } catch (const pw::os::Error& e) {
      std::cerr << "pushwright: cannot play the levels in " << pw::os::ShownText(dir) << ": " << e.reason()
                << "\n";
      return 1;
    }
    if (command.record && !PassRecording(startDir.get(), *command.record)) return 1;
  } catch (const pw::os::Error& e) {
    std::cerr << "pushwright: " << e.what() << "\n";
    return 1;
  }
  std::cerr.flush();
  try {
    pw::os::Become(layout->game);
  } catch (const pw::os::Error& e) {
    std::cerr << "pushwright: cannot start " << pw::os::ShownText(layout->game) << ": " << e.reason() << "\n";
  }
  return 1;
}
