#include "level_tool/commands/commands.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>

#include "command_line/command_line.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/commands/command_options.h"
#include "level_tool/commands/generate.h"
#include "level_tool/commands/render.h"
#include "level_tool/commands/tool_io.h"
#include "level_tool/core/describe.h"
#include "level_tool/notation/notation.h"
#include "level_tool/solver/solution.h"
#include "os/files.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/dump.h"
#include "platform/platform.h"

namespace pw {
namespace {

constexpr char kProgram[] = "pushwright-level";

constexpr char kUsage[] =
    "usage: pushwright-level COMMAND [OPTION]... FILE...\n"
    "       pushwright-level --help | --version\n"
    "Checks, solves, draws, makes and converts pushwright level files (.brd).\n"
    "A FILE of '-' is standard input, an OUT of '-' standard output.\n"
    "\n"
    "  check [--solve] [--max-seconds S] [--max-memory M] FILE...\n"
    "      Reports what a level designer must know, one line per finding:\n"
    "      format deviations, the start, the targets, the blocks, the field\n"
    "      edge. --solve also proves each level solvable, and tells the\n"
    "      fewest pushes when it can prove them in the time left.\n"
    "  solve [--any] [--max-seconds S] [--max-memory M] [--script OUT]\n"
    "        [--animate OUT [--speed F]] FILE\n"
    "      Finds a solution with the fewest pushes under the game's rules and\n"
    "      prints its pushes, moves and arrow keys (r l d u steps, R L D U\n"
    "      pushes), and whether no solution has fewer pushes. --any takes the\n"
    "      first solution found, which comes much sooner. --script writes a\n"
    "      pushwright-replay script that plays it from start-up and presses\n"
    "      space. --animate writes the game playing it from the loaded level\n"
    "      as an animated GIF, F times as fast as play (default 1). S\n"
    "      defaults to 60 seconds, M to 2048 MiB.\n"
    "  render FILE OUT.png\n"
    "      Draws the screen the game shows right after loading the level.\n"
    "  generate [--level N] [--blocks K] [--spares K] [--seed N] [--tries T]\n"
    "           [--any] [--max-seconds S] [--max-memory M] [--spare C]\n"
    "           ROOM [OUT]\n"
    "      Makes a level from a room drawn in the notation (walls, floor, the\n"
    "      player marking the floor, and targets if it has any): blocks are\n"
    "      pulled away from their targets, so the level can always be solved.\n"
    "      Of T tries (default 10) the one with the most pushes is written in\n"
    "      the notation; --any solves each try for some solution only.\n"
    "  import [--level N] [--spare C] [--open-edge] FILE OUT.brd\n"
    "      Converts level N (default 1) of a text collection in the common\n"
    "      notation (# wall, space - _ floor, $ block, . target, * block on a\n"
    "      target, @ player, + player on a target; run-length rows with |)\n"
    "      into a level file, centred in the field. --spare C reads the\n"
    "      character C as a SpareBlock, which the notation lacks.\n"
    "      --open-edge lets the level lie on the field edge and keeps the edge\n"
    "      as drawn (a file the game reads, though it only ever writes Wall\n"
    "      there).\n"
    "  export [--spare C] [--open-edge] FILE.brd [OUT]\n"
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
  int (*run)(const Arguments&, ToolIo&);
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

double SpeedOf(const Arguments& a) {
  const std::optional<std::string> text = a.Value("speed");
  if (!text) return 1;
  double speed = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), speed);
  if (error != std::errc() || end != text->data() + text->size() || !(speed >= 0.1 && speed <= 100)) {
    throw UsageError("--speed needs a factor from 0.1 to 100");
  }
  return speed;
}

// The script loads the level by typing its name at the game's "? " prompt:
// the file must be NAME.brd, with a NAME that the prompt's reading of a
// line keeps whole and the game's name rules let it open.
bool LoadableByTypedName(const std::string& path) {
  const std::string name = LevelNameOf(path);
  if (name.empty() || std::filesystem::path(path).filename().string() != name + ".brd") return false;
  bool extra = false;
  if (LineItem(name, &extra) != name || extra) return false;
  try {
    CheckFileName(name + ".brd");
  } catch (const PlatformError&) {
    return false;
  }
  return true;
}

LevelData Loaded(const LevelSource& source) {
  try {
    return ReadLevel(source);
  } catch (const PlatformError& e) {
    throw ToolFileError(source.path + ": the game cannot load it (error " + std::to_string(e.code()) + ")");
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

int Check(const Arguments& a, ToolIo& io) {
  const SolveLimits limits = SolveOptionsOf(a).limits;
  int status = kToolFine;
  for (const std::string& path : a.operands) {
    LevelSource source;
    try {
      source = io.ReadLevelFile(path);
    } catch (const ToolFileError& e) {
      io.err << kProgram << ": " << e.what() << "\n";
      status = kToolBadInput;
      continue;
    }
    const CheckReport report = CheckLevel(source, a.Has("solve"), limits);
    for (const std::string& finding : report.findings) io.out << path << ": " << finding << "\n";
    for (const std::string& note : report.notes) io.out << path << ": note: " << note << "\n";
    const bool solved = report.solve && report.solve->outcome == SolveOutcome::kSolved;
    const std::string solvable = solved ? "solvable in " +
                                              CountText(report.solve->pushes.size(), "push", "pushes") +
                                              " (" + FewestText(*report.solve) + ")"
                                        : "";
    if (!report.findings.empty()) {
      // A level with findings may still be meant as it is: the solution is
      // worth knowing.
      if (solved) io.out << path << ": " << solvable << "\n";
      status = std::max(status, kToolLevelProblem);
      continue;
    }
    io.out << path << ": ok" << (solved ? ", " + solvable : "") << "\n";
  }
  return status;
}

int Solve(const Arguments& a, ToolIo& io) {
  const std::string& path = a.operands[0];
  const SolveOptions options = SolveOptionsOf(a);
  const std::optional<std::string> script = a.Value("script");
  const std::optional<std::string> animation = a.Value("animate");
  AnimationPace pace;
  pace.speed = SpeedOf(a);
  if (a.Value("speed") && !animation) throw UsageError("--speed needs --animate");
  // The script loads the level by its name, which standard input lacks.
  if (script && path == "-") throw UsageError("--script needs the level's file, not standard input");
  if (script && !LoadableByTypedName(path)) {
    throw UsageError("--script needs a level file NAME.brd whose NAME the game loads when it is typed");
  }
  if (script == "-" && animation == "-")
    throw UsageError("--script and --animate cannot both be standard output");
  // The second would replace the first ("--script s.txt --animate s.<Tab>").
  if (script && animation && *script != "-" && *animation != "-" && os::IsSameFile(*script, *animation)) {
    throw UsageError("--script and --animate name the same file");
  }
  const LevelSource source = io.ReadLevelFile(path);
  const LevelData level = Loaded(source);
  const SolveResult result = SolveLevel(level, options);
  std::ostream& report = io.ReportStream(script == "-" ? "-" : animation.value_or(""));
  switch (result.outcome) {
    case SolveOutcome::kSolved: break;
    case SolveOutcome::kUnsolvable:
      report << path << ": unsolvable: " << result.reason << " " << Searched(result) << "\n";
      return kToolLevelProblem;
    case SolveOutcome::kTimeLimit:
    case SolveOutcome::kMemoryLimit:
      report << path << ": no solution found before the search reached its "
             << (result.outcome == SolveOutcome::kTimeLimit ? "time" : "memory") << " limit "
             << Searched(result) << "\n";
      return kToolLevelProblem;
    case SolveOutcome::kUnsupported:
      report << path << ": cannot solve: " << result.reason << "\n";
      return kToolLevelProblem;
  }
  const std::vector<Arrow> arrows = ArrowsForPushes(level, result.pushes);
  report << path << ": " << CountText(result.pushes.size(), "push", "pushes") << " (" << FewestText(result)
         << "), " << CountText(arrows.size(), "move", "moves") << " " << Searched(result) << "\n"
         << ArrowText(arrows) << "\n";
  if (script) io.Write(*script, SolutionScript(source.name, arrows, result.pushes.size()));
  if (animation) {
    io.Write(*animation, AnimateSolution(source, arrows, pace));
  }
  return kToolFine;
}

int Render(const Arguments& a, ToolIo& io) {
  const LevelSource source = io.ReadLevelFile(a.operands[0]);
  Loaded(source);
  io.Write(a.operands[1], EncodePng(RenderLevel(source)));
  return kToolFine;
}

int LevelNumberOf(const Arguments& a) {
  int number = 1;
  if (const std::optional<std::string> given = a.Value("level")) {
    const auto [end, bad] = std::from_chars(given->data(), given->data() + given->size(), number);
    if (bad != std::errc() || end != given->data() + given->size() || number < 1) {
      throw UsageError("--level needs a level number from 1");
    }
  }
  return number;
}

int Import(const Arguments& a, ToolIo& io) {
  const NotationOptions options = NotationOf(a);
  const int number = LevelNumberOf(a);
  const std::string& path = a.operands[0];
  const std::string& output = a.operands[1];
  const std::string text = io.Read(path, kCollectionLimit);
  try {
    const std::vector<NotationLevel> levels = ParseCollection(text, options);
    if (levels.empty()) throw ToolFileError(path + ": holds no level (no board rows)");
    if (number > static_cast<int>(levels.size())) {
      throw UsageError(path + " holds only " + CountText(levels.size(), "level", "levels"));
    }
    const NotationLevel& level = levels[number - 1];
    const PlacedLevel placed = PlaceLevel(level, options);
    for (const std::string& note : placed.notes) io.err << kProgram << ": note: " << note << "\n";
    io.Write(output, PlacedLevelFile(placed));
    std::ostream& report = io.ReportStream(output);
    report << "imported level " << number << " of " << levels.size();
    if (!level.title.empty()) report << " (\"" << level.title << "\")";
    report << " from " << path << " into " << output << "\n";
  } catch (const NotationError& e) {
    io.err << kProgram << ": " << path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

int Export(const Arguments& a, ToolIo& io) {
  const NotationOptions options = NotationOf(a);
  const LevelSource source = io.ReadLevelFile(a.operands[0]);
  const LevelData level = Loaded(source);
  std::string text;
  try {
    text = ExportLevel(level, source.name, options);
  } catch (const NotationError& e) {
    io.err << kProgram << ": " << source.path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  io.Write(a.operands.size() < 2 ? "-" : a.operands[1], text);
  return kToolFine;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"check",
       {{"solve"}, {"max-seconds", true}, {"max-memory", true}},
       1,
       SIZE_MAX,
       "one or more level files",
       Check},
      {"solve",
       {{"any"},
        {"max-seconds", true},
        {"max-memory", true},
        {"script", true},
        {"animate", true},
        {"speed", true}},
       1,
       1,
       "one level file",
       Solve},
      {"render", {}, 2, 2, "a level file and a PNG file", Render},
      {"generate",
       {{"any"},
        {"level", true},
        {"blocks", true},
        {"spares", true},
        {"seed", true},
        {"tries", true},
        {"max-seconds", true},
        {"max-memory", true},
        {"spare", true}},
       1,
       2,
       "a notation file and at most one output file",
       Generate},
      {"import",
       {{"level", true}, {"spare", true}, {"open-edge"}},
       2,
       2,
       "a notation file and a level file",
       Import},
      {"export", {{"spare", true}, {"open-edge"}}, 1, 2, "a level file and at most one output file", Export},
  };
  return commands;
}

int RunCommand(const std::vector<std::string>& args, ToolIo& io) {
  const CommandLine top =
      ParseCommandLine(args, {{"help", false, 'h'}, {"version"}}, Ordering::kStopAtOperand);
  if (top.Has("help") || (!top.operands.empty() && top.operands[0] == "help")) {
    io.out << kUsage;
    return kToolFine;
  }
  if (top.Has("version")) {
    io.out << VersionText(kProgram);
    return kToolFine;
  }
  if (top.operands.empty()) throw UsageError("no command given");
  for (const Command& command : Commands()) {
    if (top.operands[0] != command.name) continue;
    const Arguments parsed = ParseFor(command, top.operands);
    if (parsed.Has("help")) {
      io.out << kUsage;
      return kToolFine;
    }
    return command.run(parsed, io);
  }
  throw UsageError("unknown command '" + top.operands[0] + "'");
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolIo io(in, out, err);
  try {
    return RunCommand(argv, io);
  } catch (const UsageError& e) {
    return ReportUsageError(err, kProgram, e.what());
  } catch (const ToolFileError& e) {
    err << kProgram << ": " << e.what() << "\n";
    return kToolBadInput;
  } catch (const std::bad_alloc&) {
    err << kProgram << ": out of memory\n";
    return kToolBadInput;
  } catch (const std::exception& e) {
    // Nothing else is expected; still one line and a status, never an abort.
    err << kProgram << ": " << e.what() << "\n";
    return kToolBadInput;
  }
}

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunLevelTool(args, std::cin, out, err);
}

}  // namespace pw
