/*
 * Turns the arguments of the pushwright command into a PlayCommand. The shared option parser
 * separates options from operands, then the action is chosen and the checks that matter only for
 * playing are applied, each failing with a UsageError.
 */
#include "app/play/play_command_line.h"

#include "command_line/command_line.h"

namespace pw {

// The included header declares this extern; without that declaration a const array at namespace
// scope would have internal linkage and other files could not link to it.
const char kPlayUsage[] =
    "usage: pushwright [--record FILE] [DIR]\n"
    "       pushwright --help | --version\n"
    "Plays pushwright, the block-pushing puzzle game with a level editor.\n"
    "Without DIR the game plays your own level directory, $XDG_DATA_HOME/pushwright\n"
    "(by default ~/.local/share/pushwright); the shipped levels are copied there when\n"
    "they are missing, and a level you saved is never overwritten. With DIR it plays\n"
    "the level files of DIR.\n"
    "  --record FILE     record the session into FILE ('-' standard output) as it\n"
    "                    is played, to replay it with pushwright-replay FILE (a bug\n"
    "                    report, a solution)\n"
    "  -h, --help        this text\n"
    "      --version     the program's version\n"
    "Exit status: the game's (0 when it ends with the e key or the window is closed,\n"
    "1 when no window can be opened, no level can be read or the recording could\n"
    "not be written whole); 1 when the game cannot be started, DIR cannot be\n"
    "entered or FILE cannot be recorded into; 2 bad usage.\n";

PlayCommand ParsePlayCommand(const std::vector<std::string>& args) {
  // Options are added here and read below.
  const CommandLine line = ParseCommandLine(args, {{"help", false, 'h'}, {"version"}, {"record", true}});
  PlayCommand command;
  // Help is tested first, so it wins when --version is given too.
  if (line.Has("help")) {
    command.action = PlayCommand::Action::kHelp;
  } else if (line.Has("version")) {
    command.action = PlayCommand::Action::kVersion;
  }
  // Filled in before the operands are counted: with --help and two directories the command still
  // returns kHelp, holding the first one.
  if (!line.operands.empty()) command.directory = line.operands[0];
  command.record = line.Value("record");
  if (command.action != PlayCommand::Action::kPlay) return command;  // answered whatever else is given
  if (line.operands.size() > 1) throw UsageError("only one level directory can be given");
  // An absent --record leaves the optional unset and passes; only one given with an empty name is
  // refused.
  if (command.record && command.record->empty()) throw UsageError("--record needs a file name");
  return command;
}

}  // namespace pw
