#include "level_tool/commands/commands.h"

#include <charconv>
#include <cstdio>

#include "app/command_line.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/commands/render.h"
#include "level_tool/core/describe.h"
#include "level_tool/notation/notation.h"
#include "level_tool/solver/solution.h"
#include "platform/error.h"
#include "platform/headless/dump.h"

namespace pw {
namespace {

constexpr char kProgram[] = "pushwright-level";

constexpr char kUsage[] =
    "usage: pushwright-level COMMAND [OPTION]... FILE...\n"
    "       pushwright-level --help | --version\n"
    "Checks, solves, draws and converts pushwright level files (.brd).\n"
    "\n"
    "  check [--solve] [--max-seconds S] FILE...\n"
    "      Reports what a level designer must know, one line per finding:\n"
    "      format deviations, the start, the targets, the blocks, the field\n"
    "      edge. --solve also proves each level solvable.\n"
    "  solve [--max-seconds S] [--script OUT] FILE\n"
    "      Finds a solution with the fewest pushes under the game's rules and\n"
    "      prints its pushes, moves and arrow keys (r l d u steps, R L D U\n"
    "      pushes). --script writes a pushwright-replay script that plays it\n"
    "      from start-up and presses space. S defaults to 60 seconds.\n"
    "  render FILE OUT.png\n"
    "      Draws the screen the game shows right after loading the level.\n"
    "  import [--level N] [--spare C] FILE OUT.brd\n"
    "      Converts level N (default 1) of a text collection in the common\n"
    "      notation (# wall, space - _ floor, $ block, . target, * block on a\n"
    "      target, @ player, + player on a target; run-length rows with |)\n"
    "      into a level file, centred in the field. --spare C reads the\n"
    "      character C as a SpareBlock, which the notation lacks.\n"
    "  export [--spare C] FILE.brd [OUT]\n"
    "      Writes the level in the notation (to OUT, or standard output).\n"
    "      --spare C writes SpareBlocks as C.\n"
    "\n"
    "Options may stand before or after the files; '--' ends them.\n"
    "Exit status: 0 fine, 1 the level has a problem, 2 bad usage, input that\n"
    "cannot be read or an output that cannot be written.\n";

using Arguments = CommandLine;

// One command: its options (besides --help) and how many operands it takes.
struct Command {
  const char* name;
  std::vector<OptionSpec> options;
  size_t leastOperands;
  size_t mostOperands;
  const char* operandsText;  // what the operands are, for a usage error
  int (*run)(const Arguments&, std::ostream&, std::ostream&);
};

Arguments ParseFor(const Command& command, const std::vector<std::string>& args) {
  std::vector<OptionSpec> options = command.options;
  options.push_back({"help", false, 'h'});
  Arguments parsed = ParseCommandLine(args, options);
  if (parsed.Has("help")) return parsed;
  const std::string name = command.name;
  if (parsed.operands.size() < command.leastOperands) {
    throw UsageError(name + " needs " + command.operandsText);
  }
  if (parsed.operands.size() > command.mostOperands) {
    throw UsageError("too many operands for " + name + ": '" + parsed.operands[command.mostOperands] +
                     "' (it takes " + command.operandsText + ")");
  }
  return parsed;
}

SolveLimits LimitsOf(const Arguments& a) {
  SolveLimits limits;
  if (const std::optional<std::string> text = a.Value("max-seconds")) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (error != std::errc() || end != text->data() + text->size() || !(seconds > 0)) {
      throw UsageError("--max-seconds needs a number of seconds greater than 0");
    }
    limits.maxSeconds = seconds;
  }
  return limits;
}

NotationOptions NotationOf(const Arguments& a) {
  NotationOptions options;
  if (const std::optional<std::string> text = a.Value("spare")) {
    if (text->size() != 1 ||
        std::string_view("# -_$.*@+|;0123456789").find((*text)[0]) != std::string::npos) {
      throw UsageError("--spare needs one character that the notation does not use already");
    }
    options.spare = (*text)[0];
  }
  return options;
}

// Reads a level file for a command that needs the level loaded.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

LevelSource Source(const std::string& path) {
  LevelSource source;
  std::string error;
  if (!ReadLevelSource(path, source, error)) throw InputError(error);
  return source;
}

LevelData Loaded(const LevelSource& source) {
  try {
    return ReadLevel(source);
  } catch (const PlatformError& e) {
    throw InputError(source.path + ": the game cannot load it (error " + std::to_string(e.code()) + ")");
  }
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string Searched(const SolveResult& r) {
  return "(" + std::to_string(r.states) + " positions searched in " + Seconds(r.seconds) + ")";
}

int Check(const Arguments& a, std::ostream& out, std::ostream& err) {
  const SolveLimits limits = LimitsOf(a);
  int status = kToolFine;
  for (const std::string& path : a.operands) {
    LevelSource source;
    std::string error;
    if (!ReadLevelSource(path, source, error)) {
      err << "pushwright-level: " << error << "\n";
      status = kToolBadInput;
      continue;
    }
    const CheckReport report = CheckLevel(source, a.Has("solve"), limits);
    for (const std::string& finding : report.findings) out << path << ": " << finding << "\n";
    for (const std::string& note : report.notes) out << path << ": note: " << note << "\n";
    if (!report.findings.empty()) {
      status = std::max(status, kToolLevelProblem);
      continue;
    }
    out << path << ": ok";
    if (report.solve) out << ", solvable in " << CountText(report.solve->pushes.size(), "push", "pushes");
    out << "\n";
  }
  return status;
}

int Solve(const Arguments& a, std::ostream& out, std::ostream& err) {
  const std::string& path = a.operands[0];
  const SolveLimits limits = LimitsOf(a);
  const LevelSource source = Source(path);
  const LevelData level = Loaded(source);
  const SolveResult result = SolveLevel(level, limits);
  switch (result.outcome) {
    case SolveOutcome::kSolved: break;
    case SolveOutcome::kUnsolvable:
      out << path << ": unsolvable: " << result.reason << " " << Searched(result) << "\n";
      return kToolLevelProblem;
    case SolveOutcome::kTimeLimit:
    case SolveOutcome::kMemoryLimit:
      out << path << ": no solution found before the search reached its "
          << (result.outcome == SolveOutcome::kTimeLimit ? "time" : "memory") << " limit " << Searched(result)
          << "\n";
      return kToolLevelProblem;
    case SolveOutcome::kUnsupported:
      out << path << ": cannot solve: " << result.reason << "\n";
      return kToolLevelProblem;
  }
  const std::vector<Arrow> arrows = ArrowsForPushes(level, result.pushes);
  out << path << ": " << CountText(result.pushes.size(), "push", "pushes") << ", "
      << CountText(arrows.size(), "move", "moves") << " " << Searched(result) << "\n"
      << ArrowText(arrows) << "\n";
  if (const std::optional<std::string> script = a.Value("script")) {
    std::string error;
    if (!WriteFileBytes(*script, SolutionScript(source.name, arrows, result.pushes.size()), error)) {
      err << "pushwright-level: " << error << "\n";
      return kToolBadInput;
    }
  }
  return kToolFine;
}

int Render(const Arguments& a, std::ostream& /*out*/, std::ostream& err) {
  const LevelSource source = Source(a.operands[0]);
  Loaded(source);
  try {
    WritePng(RenderLevel(source), a.operands[1]);
  } catch (const std::runtime_error& e) {
    err << "pushwright-level: " << e.what() << "\n";
    return kToolBadInput;
  }
  return kToolFine;
}

int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
  const NotationOptions options = NotationOf(a);
  const std::string& path = a.operands[0];
  int number = 1;
  if (const std::optional<std::string> given = a.Value("level")) {
    const auto [end, bad] = std::from_chars(given->data(), given->data() + given->size(), number);
    if (bad != std::errc() || end != given->data() + given->size() || number < 1) {
      throw UsageError("--level needs a level number from 1");
    }
  }
  std::string text, error;
  if (!ReadFileBytes(path, text, error)) throw InputError(error);
  try {
    const std::vector<NotationLevel> levels = ParseCollection(text, options);
    if (levels.empty()) throw InputError(path + ": holds no level (no board rows)");
    if (number > static_cast<int>(levels.size())) {
      throw UsageError(path + " holds only " + CountText(levels.size(), "level", "levels"));
    }
    const NotationLevel& level = levels[number - 1];
    const PlacedLevel placed = PlaceLevel(level, options);
    for (const std::string& note : placed.notes) err << "pushwright-level: note: " << note << "\n";
    if (!WriteFileBytes(a.operands[1], PlacedLevelFile(placed), error)) throw InputError(error);
    out << "imported level " << number << " of " << levels.size();
    if (!level.title.empty()) out << " (\"" << level.title << "\")";
    out << " from " << path << " into " << a.operands[1] << "\n";
  } catch (const NotationError& e) {
    err << "pushwright-level: " << path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  const NotationOptions options = NotationOf(a);
  const LevelSource source = Source(a.operands[0]);
  const LevelData level = Loaded(source);
  std::string text;
  try {
    text = ExportLevel(level, source.name, options);
  } catch (const NotationError& e) {
    err << "pushwright-level: " << source.path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  if (a.operands.size() < 2) {
    out << text;
    return kToolFine;
  }
  std::string error;
  if (!WriteFileBytes(a.operands[1], text, error)) throw InputError(error);
  return kToolFine;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"check", {{"solve"}, {"max-seconds", true}}, 1, SIZE_MAX, "one or more level files", Check},
      {"solve", {{"max-seconds", true}, {"script", true}}, 1, 1, "one level file", Solve},
      {"render", {}, 2, 2, "a level file and a PNG file", Render},
      {"import", {{"level", true}, {"spare", true}}, 2, 2, "a notation file and a level file", Import},
      {"export", {{"spare", true}}, 1, 2, "a level file and at most one output file", Export},
  };
  return commands;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CommandLine top =
      ParseCommandLine(args, {{"help", false, 'h'}, {"version"}}, Ordering::kStopAtOperand);
  if (top.Has("help") || (!top.operands.empty() && top.operands[0] == "help")) {
    out << kUsage;
    return kToolFine;
  }
  if (top.Has("version")) {
    out << VersionText(kProgram);
    return kToolFine;
  }
  if (top.operands.empty()) throw UsageError("no command given");
  for (const Command& command : Commands()) {
    if (top.operands[0] != command.name) continue;
    const Arguments parsed = ParseFor(command, top.operands);
    if (parsed.Has("help")) {
      out << kUsage;
      return kToolFine;
    }
    return command.run(parsed, out, err);
  }
  throw UsageError("unknown command '" + top.operands[0] + "'");
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  try {
    return RunCommand(argv, out, err);
  } catch (const UsageError& e) {
    return ReportUsageError(err, kProgram, e.what());
  } catch (const InputError& e) {
    err << kProgram << ": " << e.what() << "\n";
    return kToolBadInput;
  }
}

}  // namespace pw
