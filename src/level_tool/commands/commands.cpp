#include "level_tool/commands/commands.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <set>

#include "level_tool/core/describe.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/notation/notation.h"
#include "level_tool/commands/render.h"
#include "level_tool/solver/solution.h"
#include "platform/error.h"
#include "platform/headless/dump.h"

namespace pw {
namespace {

constexpr char kUsage[] =
    "usage: pushwright-level COMMAND ...\n"
    "Checks, solves, draws and converts pushwright level files (.brd).\n"
    "\n"
    "  check FILE... [--solve] [--max-seconds S]\n"
    "      Reports what a level designer must know, one line per finding:\n"
    "      format deviations, the start, the targets, the blocks, the field\n"
    "      edge. --solve also proves each level solvable.\n"
    "  solve FILE [--max-seconds S] [--script OUT]\n"
    "      Finds a solution with the fewest pushes under the game's rules and\n"
    "      prints its pushes, moves and arrow keys (r l d u steps, R L D U\n"
    "      pushes). --script writes a pushwright-replay script that plays it\n"
    "      from start-up and presses space. S defaults to 60 seconds.\n"
    "  render FILE OUT.png\n"
    "      Draws the screen the game shows right after loading the level.\n"
    "  import FILE [--level N] [--spare C] OUT.brd\n"
    "      Converts level N (default 1) of a text collection in the common\n"
    "      notation (# wall, space - _ floor, $ block, . target, * block on a\n"
    "      target, @ player, + player on a target; run-length rows with |)\n"
    "      into a level file, centred in the field. --spare C reads the\n"
    "      character C as a SpareBlock, which the notation lacks.\n"
    "  export FILE.brd [OUT] [--spare C]\n"
    "      Writes the level in the notation (to OUT, or standard output).\n"
    "      --spare C writes SpareBlocks as C.\n"
    "\n"
    "Exit status: 0 fine, 1 the level has a problem, 2 bad usage or\n"
    "unreadable input.\n";

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Arguments Parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                const std::set<std::string>& flags, size_t least, size_t most) {
  Arguments parsed;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (valued.count(arg)) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      parsed.values[arg] = args[++i];
    } else if (flags.count(arg)) {
      parsed.flags.insert(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg + " for " + args[0]);
    } else {
      parsed.positional.push_back(arg);
    }
  }
  if (parsed.positional.size() < least) throw UsageError(args[0] + " needs more arguments");
  if (parsed.positional.size() > most) throw UsageError("too many arguments for " + args[0]);
  return parsed;
}

SolveLimits LimitsOf(const Arguments& a) {
  SolveLimits limits;
  if (const auto it = a.values.find("--max-seconds"); it != a.values.end()) {
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), seconds);
    if (error != std::errc() || end != it->second.data() + it->second.size() || !(seconds > 0)) {
      throw UsageError("--max-seconds needs a number of seconds greater than 0");
    }
    limits.maxSeconds = seconds;
  }
  return limits;
}

NotationOptions NotationOf(const Arguments& a) {
  NotationOptions options;
  if (const auto it = a.values.find("--spare"); it != a.values.end()) {
    if (it->second.size() != 1 ||
        std::string_view("# -_$.*@+|;0123456789").find(it->second[0]) != std::string::npos) {
      throw UsageError("--spare needs one character that the notation does not use already");
    }
    options.spare = it->second[0];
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
  for (const std::string& path : a.positional) {
    LevelSource source;
    std::string error;
    if (!ReadLevelSource(path, source, error)) {
      err << "pushwright-level: " << error << "\n";
      status = kToolBadInput;
      continue;
    }
    const CheckReport report = CheckLevel(source, a.flags.count("--solve") > 0, limits);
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
  const std::string& path = a.positional[0];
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
  if (const auto script = a.values.find("--script"); script != a.values.end()) {
    std::string error;
    if (!WriteFileBytes(script->second, SolutionScript(source.name, arrows, result.pushes.size()), error)) {
      err << "pushwright-level: " << error << "\n";
      return kToolBadInput;
    }
  }
  return kToolFine;
}

int Render(const Arguments& a, std::ostream& /*out*/, std::ostream& err) {
  const LevelSource source = Source(a.positional[0]);
  Loaded(source);
  try {
    WritePng(RenderLevel(source), a.positional[1]);
  } catch (const std::runtime_error& e) {
    err << "pushwright-level: " << e.what() << "\n";
    return kToolBadInput;
  }
  return kToolFine;
}

int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
  const NotationOptions options = NotationOf(a);
  const std::string& path = a.positional[0];
  std::string text, error;
  if (!ReadFileBytes(path, text, error)) throw InputError(error);
  int number = 1;
  if (const auto it = a.values.find("--level"); it != a.values.end()) {
    const auto [end, bad] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), number);
    if (bad != std::errc() || end != it->second.data() + it->second.size() || number < 1) {
      throw UsageError("--level needs a level number from 1");
    }
  }
  try {
    const std::vector<NotationLevel> levels = ParseCollection(text, options);
    if (levels.empty()) throw InputError(path + ": holds no level (no board rows)");
    if (number > static_cast<int>(levels.size())) {
      throw UsageError(path + " holds only " + CountText(levels.size(), "level", "levels"));
    }
    const NotationLevel& level = levels[number - 1];
    const PlacedLevel placed = PlaceLevel(level, options);
    for (const std::string& note : placed.notes) err << "pushwright-level: note: " << note << "\n";
    if (!WriteFileBytes(a.positional[1], PlacedLevelFile(placed), error)) throw InputError(error);
    out << "imported level " << number << " of " << levels.size();
    if (!level.title.empty()) out << " (\"" << level.title << "\")";
    out << " from " << path << " into " << a.positional[1] << "\n";
  } catch (const NotationError& e) {
    err << "pushwright-level: " << path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  const NotationOptions options = NotationOf(a);
  const LevelSource source = Source(a.positional[0]);
  const LevelData level = Loaded(source);
  std::string text;
  try {
    text = ExportLevel(level, source.name, options);
  } catch (const NotationError& e) {
    err << "pushwright-level: " << source.path << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  if (a.positional.size() < 2) {
    out << text;
    return kToolFine;
  }
  std::string error;
  if (!WriteFileBytes(a.positional[1], text, error)) throw InputError(error);
  return kToolFine;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out << kUsage;
    return kToolFine;
  }
  try {
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "check") return Check(Parse(args, {"--max-seconds"}, {"--solve"}, 1, SIZE_MAX), out, err);
    if (command == "solve") return Solve(Parse(args, {"--max-seconds", "--script"}, {}, 1, 1), out, err);
    if (command == "render") return Render(Parse(args, {}, {}, 2, 2), out, err);
    if (command == "import") return Import(Parse(args, {"--level", "--spare"}, {}, 2, 2), out, err);
    if (command == "export") return Export(Parse(args, {"--spare"}, {}, 1, 2), out, err);
    throw UsageError("unknown command " + command);
  } catch (const UsageError& e) {
    err << "pushwright-level: " << e.what() << "\n" << kUsage;
    return kToolBadInput;
  } catch (const InputError& e) {
    err << "pushwright-level: " << e.what() << "\n";
    return kToolBadInput;
  }
}

}  // namespace pw
