/*
 * Runs the level tool's command line, from the argument list to an exit status. A table ties each
 * command word to its options, its operand limits and the function that runs it. Check, solve and
 * stats gather their levels into a LevelSet and pass a per-level worker to RunOver, which fills
 * one LevelOutcome per level and prints them in order; verify and render loop over the set
 * themselves, and import and export handle a single level. Statuses are merged with std::max, so a
 * later good level cannot hide an earlier problem. Exceptions that leave a command become one
 * error line and a status in RunLevelTool.
 */
#include "level_tool/commands/commands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <string_view>

#include "board/level_file.h"
#include "command_line/command_line.h"
#include "game/solution_keys.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/checks/level_stats.h"
#include "level_tool/checks/solution_check.h"
#include "level_tool/commands/command_options.h"
#include "level_tool/commands/generate.h"
#include "level_tool/commands/level_report.h"
#include "level_tool/commands/level_runs.h"
#include "level_tool/commands/level_set.h"
#include "level_tool/commands/render.h"
#include "level_tool/commands/tool_io.h"
#include "level_tool/core/describe.h"
#include "level_tool/core/level_analysis.h"
#include "level_tool/notation/notation.h"
#include "level_tool/solver/move_search.h"
#include "level_tool/solver/solution.h"
#include "os/descriptor.h"
#include "os/files.h"
#include "os/shown_text.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/dump.h"
#include "platform/platform.h"

namespace pw {
namespace {

// Printed in front of error lines, and also put before the arguments in RunLevelTool, where it
// takes the place of the program's name.
constexpr char kProgram[] = "pushwright-level";

// "pushwright-level: PROBLEM", the problem shown safely and cut to a
// message's length: the line every failure of one level or file prints.
void ErrorLine(std::ostream& err, std::string_view problem) {
  err << kProgram << ": " << os::ShownText(problem, os::kLongestMessage) << "\n";
}

// Written whole for --help, for the word help and for --help after a command. Nothing ties it to
// the table in Commands() or to the limits the option readers enforce, so a new option or a
// changed default must be entered here by hand.
constexpr char kUsage[] =
    "usage: pushwright-level COMMAND [OPTION]... FILE...\n"
    "       pushwright-level --help | --version\n"
    "Checks, solves, verifies, draws, makes and converts pushwright levels:\n"
    "level files (.brd) and collections in the notation (any other file with\n"
    "board rows). A FILE of '-' is standard input, an OUT of '-' standard output.\n"
    "\n"
    "  check [--solve] [--max-seconds S] [--max-memory M] [LEVELS] FILE...\n"
    "      Reports what a level designer must know, one line per finding:\n"
    "      format deviations, the start, the targets, the blocks, the field\n"
    "      edge. --solve also proves each level solvable, and tells the\n"
    "      fewest pushes when it can prove them in the time left.\n"
    "  solve [--any | --moves | --moves-first] [--max-seconds S] [--max-memory M]\n"
    "        [--script OUT] [--animate OUT [--speed F]] [--write-solutions]\n"
    "        [LEVELS] FILE...\n"
    "      Finds a solution with the fewest pushes under the game's rules and\n"
    "      prints its pushes, moves and letters (r l d u steps, R L D U\n"
    "      pushes), and whether no solution has fewer pushes. --any takes the\n"
    "      first solution found, which comes much sooner. --moves then finds,\n"
    "      of the solutions with those pushes, one with the fewest moves;\n"
    "      --moves-first a solution with the fewest moves (and of those the\n"
    "      fewest pushes). Each says whether it proved them or keeps the best\n"
    "      found when the time or memory ran out. --script writes a\n"
    "      pushwright-replay script that plays it from start-up and presses\n"
    "      space. --animate writes the game playing it from the loaded level\n"
    "      as an animated GIF, F times as fast as play (default 1). S\n"
    "      defaults to 60 seconds, M to 2048 MiB, each per level.\n"
    "      --write-solutions writes each solution found into its collection\n"
    "      as a 'Solution:' line below the level, unless it carries one as good.\n"
    "  stats [--any] [--max-seconds S] [--max-memory M] [LEVELS] FILE...\n"
    "      The measures designers compare levels by: blocks, targets, floor,\n"
    "      dead and tunnel squares, and of the solution found its pushes,\n"
    "      moves (the fewest for those pushes, as solve --moves finds them),\n"
    "      box lines and box changes, and the positions searched.\n"
    "  verify [LEVELS] FILE [SOLUTION]\n"
    "      Plays SOLUTION (the letters, or a file of them) under the game's\n"
    "      rules and tells whether it solves the level, or the first move that\n"
    "      fails and why. Without SOLUTION, every level of the collection\n"
    "      that carries one.\n"
    "  render [--level N] FILE OUT.png|DIR\n"
    "      Draws the screen the game shows right after loading the level;\n"
    "      several levels of a collection go into DIR as NAME-N.png.\n"
    "  generate [--level N] [--blocks K] [--spares K] [--seed N] [--tries T]\n"
    "           [--objective O [--weights P,C,E]] [--keep-blocks] [-j N]\n"
    "           [--any] [--max-seconds S] [--total-seconds S] [--max-memory M]\n"
    "           [--spare C] [--append] [--json] ROOM [OUT]\n"
    "      Makes a level from a room drawn in the notation (walls, floor, the\n"
    "      player marking the floor, and targets if it has any): blocks are\n"
    "      pulled away from their targets, so the level can always be solved.\n"
    "      Of T tries (default 10, N at once) the one that scores highest is\n"
    "      kept: O is pushes, changes (box changes), effort (positions the\n"
    "      optimal search expands) or mix (default: P x pushes + C x changes\n"
    "      + E x log2 of the effort, weights 1,3,4). Blocks that add nothing\n"
    "      are taken out unless --keep-blocks. --blocks K below the room's\n"
    "      targets keeps K of them. The whole run stops after --total-seconds\n"
    "      (default 120), each solve after --max-seconds (default 10). The\n"
    "      level is written in the notation; --append adds it to the\n"
    "      collection OUT; --json writes one JSON object of its measures.\n"
    "  import [--level N] [--spare C] [--open-edge] [--drop-covered-targets]\n"
    "         FILE OUT.brd\n"
    "      Converts level N (default 1) of a text collection in the common\n"
    "      notation (# wall, space - _ floor, $ block, . target, * block on a\n"
    "      target, @ player, + player on a target; run-length rows with |)\n"
    "      into a level file, centred in the field. --spare C reads the\n"
    "      character C as a SpareBlock, which the notation lacks.\n"
    "      --open-edge lets the level lie on the field edge and keeps the edge\n"
    "      as drawn (a file the game reads, though it only ever writes Wall\n"
    "      there). A level file cannot hold a block on a target: such a level\n"
    "      is refused, unless --drop-covered-targets makes those blocks plain\n"
    "      blocks without their targets (another puzzle; it says which).\n"
    "  export [--spare C] [--open-edge] [--title T] [--author A] FILE.brd [OUT]\n"
    "      Writes the level in the notation (to OUT, or standard output).\n"
    "      --spare C writes SpareBlocks as C; --title and --author add the\n"
    "      lines import reads back.\n"
    "\n"
    "LEVELS, for the commands that take collections:\n"
    "  --level L          the levels of each collection: N, N-M or a list\n"
    "                     N,M-K (default all); level files are taken whole\n"
    "  -j, --jobs N       levels worked on at once (default: one a core)\n"
    "  --json             one JSON object a line for each level, then a summary\n"
    "  --json-out FILE    (check, solve, stats) the same lines into FILE, beside\n"
    "                     the report\n"
    "  -q, --quiet        only what failed\n"
    "  --spare C          the collection's character C is a SpareBlock\n"
    "  --covered-targets X,Y:X,Y...\n"
    "                     (check, solve, stats, verify) a level file's blocks\n"
    "                     at these squares stand on targets, as a level in play\n"
    "                     has them and no level file can hold\n"
    "\n"
    "Options may stand before or after the files; '--' ends them.\n"
    "Exit status: 0 fine, 1 the level has a problem, 2 bad usage, input that\n"
    "cannot be read or an output that cannot be written.\n";

using Arguments = CommandLine;

// One command: its options (besides --help) and how many operands it takes.
struct Command {
  const char* name;
  // --help is not listed in the table, because ParseFor adds it to each command's options.
  std::vector<OptionSpec> options;
  size_t leastOperands;
  // SIZE_MAX stands for no upper limit, as for check, solve and stats.
  size_t mostOperands;
  const char* operandsText;  // what the operands are, for a usage error
  // Called after ParseFor has checked the operand counts. The functions index operands[0], and
  // operands[1] where two are required, without looking at the size again.
  int (*run)(const Arguments&, ToolIo&);
};

// Reads one command's own arguments. args still begins with the command word, which stands where
// the program's name stands in the first parse. Raises UsageError when there are too few or too
// many operands.
Arguments ParseFor(const Command& command, const std::vector<std::string>& args) {
  std::vector<OptionSpec> options = command.options;
  options.push_back({"help", false, 'h'});
  Arguments parsed = ParseCommandLine(args, options);
  // A request for help returns before the operands are counted, so "solve --help" works without a
  // file.
  if (parsed.Has("help")) return parsed;
  const std::string name = command.name;
  if (parsed.operands.size() < command.leastOperands) {
    throw UsageError(name + " needs " + command.operandsText);
  }
  if (parsed.operands.size() > command.mostOperands) {
    // The index mostOperands is the first operand beyond the limit. For render, which takes 2,
    // that is operands[2], the third one.
    throw UsageError("too many operands for " + name + ": '" +
                     os::ShownText(parsed.operands[command.mostOperands]) + "' (it takes " +
                     command.operandsText + ")");
  }
  return parsed;
}

// The factor for --animate, 1 when the option is not given. Text that is no number counts as 0 and
// so falls below 0.1, and the negated range test refuses a NaN as well.
double SpeedOf(const Arguments& a) {
  const std::optional<std::string> text = a.Value("speed");
  if (!text) return 1;
  const double speed = NumberOf(*text).value_or(0);
  if (!(speed >= 0.1 && speed <= 100)) {
    throw UsageError("--speed needs a factor from 0.1 to 100");
  }
  return speed;
}

// The script loads the level by typing its name at the game's "? " prompt:
// the file must be NAME.brd, with a NAME that the prompt's reading of a
// line keeps whole and the game's name rules let it open.
bool LoadableByTypedName(const std::string& path) {
  const std::string name = LevelNameOf(path);
  // The last part of the path must be exactly the name plus ".brd". A file called level1.BRD fails
  // here, since the comparison heeds case.
  if (name.empty() || std::filesystem::path(path).filename().string() != name + ".brd") return false;
  bool extra = false;
  // LineItem must give back the whole name and report nothing extra after it. Otherwise the typed
  // line would be read as another, shorter name.
  if (LineItem(name, &extra) != name || extra) return false;
  try {
    // A name the game's rules refuse comes back as a PlatformError, which here means no more than
    // "not loadable".
    CheckFileName(name + ".brd");
  } catch (const PlatformError&) {
    return false;
  }
  return true;
}

// Reads a level file and turns the game's PlatformError into a ToolFileError that names the path.
// Export lets that error pass, so it ends in RunLevelTool as bad input and not as a problem of the
// level.
LevelData Loaded(const LevelSource& source) {
  try {
    return ReadLevel(source);
  } catch (const PlatformError& e) {
    throw ToolFileError(source.path + ": the game cannot load it (error " + std::to_string(e.code()) + ")");
  }
}

// The level file the game would load for a level: its own, or the one
// import writes of a collection's level, which must not lose a target.
LevelSource LoadableSource(const ToolLevel& level) {
  if (level.source) {
    LevelDataOf(level);  // raises for a file the game cannot load
    return *level.source;
  }
  // A collection's level without a placement has no field to write, and its refusal says why. This
  // test must stand before placed is dereferenced below.
  if (!level.placed) throw ToolFileError(level.label + ": " + level.refusal);
  if (!level.placed->covered.empty()) {
    throw ToolFileError(level.label +
                        ": the game cannot load it: a level file cannot hold its blocks on targets at " +
                        CoveredSquaresText(*level.placed));
  }
  // Named after the collection, as the file import would write beside it.
  return LevelSource{
      level.path, std::filesystem::path(level.path).stem().string(), PlacedLevelFile(*level.placed), {}};
}

// Writes a duration with two decimals, so 1.5 becomes "1.50 s".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string Searched(const SolveResult& r) {
  return "(" + std::to_string(r.states) + " positions searched in " + Seconds(r.seconds) + ")";
}

// -j N, --json, --json-out and --quiet: how a command runs over several
// levels.
struct RunOptions {
  // RunOptionsOf replaces this with DefaultJobs() before it looks at -j.
  unsigned jobs = 1;
  bool json = false;
  bool quiet = false;
  // --json-out: the file that gets the JSON lines beside the report, so
  // that one run gives a person the report and a program the results.
  std::optional<std::string> jsonOut;
};

RunOptions RunOptionsOf(const Arguments& a) {
  RunOptions run;
  run.jobs = DefaultJobs();
  if (const std::optional<long> jobs = CountOf(a, "jobs", 1, "a number of levels at once from 1")) {
    // The cap is silent: -j 5000 runs as 1024. It also keeps the cast from long to unsigned within
    // range.
    run.jobs = static_cast<unsigned>(std::min<long>(*jobs, 1024));
  }
  run.json = a.Has("json");
  run.quiet = a.Has("quiet");
  // A JSON run prints a line for each level, while a quiet run leaves out the levels that are
  // fine, so the two ask for opposite things. --json-out may still go with --quiet, as its lines
  // go into a file.
  if (run.json && run.quiet) throw UsageError("--json and --quiet cannot be given together");
  run.jsonOut = a.Value("json-out");
  // An option that is not given compares unequal to "-", so no separate test for its presence is
  // needed.
  if (run.jsonOut == "-")
    throw UsageError("--json-out needs a file (--json writes the lines to standard output)");
  return run;
}

// Counts the squares that hold exactly kBlock, the same value VerifySolution asks of a target.
// Field coordinates run from 1 to kFieldSize inclusive, so both loops start at 1.
size_t CountingBlocks(const LevelData& level) {
  size_t blocks = 0;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) blocks += level.field.At(x, y) == kBlock;
  }
  return blocks;
}

// What check says of a collection's level whose blocks on targets a level
// file cannot hold.
std::string CoveredNote(const PlacedLevel& placed) {
  return "blocks on targets at " + CoveredSquaresText(placed) +
         ": a level file cannot hold them, so import refuses the level (--drop-covered-targets imports them "
         "as plain blocks without their targets, a different puzzle)";
}

// The moves of a solved level; a solution that cannot be played is a fault
// of the tool, reported as the level's error.
void AddArrows(const LevelData& level, LevelOutcome& outcome) {
  // Without a solution there are no pushes to turn into arrows, and arrows stays empty. An error
  // set further down also makes SearchMoves leave the level alone, as its bounds are taken from
  // these arrows.
  if (!outcome.Solved()) return;
  try {
    outcome.arrows = ArrowsForPushes(level, outcome.solve->pushes);
  } catch (const std::logic_error& e) {
    outcome.error = std::string("the solution found cannot be played: ") + e.what();
  }
}

// Checks one level and, when solve is set, also tries to solve it. Text in the notation and
// refused levels end early with a single finding. A level file goes through CheckLevel, and a
// collection's level through CheckLevelData on its placed form. Both reports then fill the same
// fields of the outcome.
LevelOutcome CheckOne(const ToolLevel& level, bool solve, const SolveLimits& limits) {
  LevelOutcome outcome;
  if (level.source && HoldsNotation(level.source->bytes)) {
    // Check prints the label in front of each finding, so the path and the character after it are
    // cut from the message. Otherwise the path would stand twice on the line.
    outcome.findings.push_back(ImportItFirst(level.path).substr(level.path.size() + 1));
    return outcome;
  }
  // A refused level returns here with its refusal as the finding. The code below dereferences
  // level.placed for a level that has no source, so the order matters.
  if (!level.refusal.empty()) {
    outcome.findings.push_back(level.refusal);
    return outcome;
  }
  CheckReport report;
  LevelData data;
  if (level.source) {
    report = CheckLevel(*level.source, solve, limits);
    // A file with fewer than kLevelFileItems items is not read as a level. CheckLevel's report
    // still stands for it, and data keeps the defaults of LevelData.
    if (CountItems(*level.source) >= kLevelFileItems) data = ReadLevel(*level.source);
  } else {
    data = PlacedLevelData(*level.placed);
    report = CheckLevelData(data, data.startX, data.startY, solve, limits);
    if (!level.placed->covered.empty()) report.notes.push_back(CoveredNote(*level.placed));
  }
  outcome.findings = std::move(report.findings);
  outcome.fileFindings = report.fileFindings;
  outcome.notes = std::move(report.notes);
  outcome.solve = std::move(report.solve);
  outcome.blocks = CountingBlocks(data);
  AddArrows(data, outcome);
  return outcome;
}

// After the push search has solved the level, the search for the fewest
// moves for `goal`, in the time the push search left and bounded by its
// solution; when it finishes, its solution replaces the push search's,
// which otherwise stays as the best found.
void SearchMoves(const LevelData& level, MoveGoal goal, const SolveLimits& limits, LevelOutcome& outcome) {
  // The search needs the push solution as its bound, both its pushes and the arrows AddArrows made
  // of them. A level without either is left as it is, with no moveSearch set.
  if (!outcome.Solved() || !outcome.error.empty()) return;
  SolveResult& solve = *outcome.solve;
  SolveLimits left = limits;
  // Without a clock in the limits, the time the push search used is taken off the allowance: of 60
  // seconds with 45 used, 15 are left. The max keeps an overrun from giving a negative limit. With
  // a clock, maxSeconds is passed on unchanged.
  if (!limits.clock) left.maxSeconds = std::max(0.0, limits.maxSeconds - solve.seconds);
  // Both counts are taken before the results below replace solve.pushes and outcome.arrows,
  // because they are the bounds handed to the searches.
  const size_t pushes = solve.pushes.size();
  size_t moves = outcome.arrows.size();
  // Set even when the search does not finish, since PrintSolve looks at it to choose which of
  // moves and pushes comes first.
  outcome.moveGoal = goal;
  // For the fewest moves of all, the fewest moves of the fewest pushes
  // first, in half the time: a bound much closer than the push search's
  // walks, and the best found should the time run out.
  MoveSearchResult first;
  if (goal == MoveGoal::kMovesThenPushes && solve.optimal) {
    SolveLimits half = left;
    if (!limits.clock) half.maxSeconds = left.maxSeconds / 2;
    // The last argument may be a plain true, because this branch is entered only when
    // solve.optimal holds, the value that the main search below passes in the same place.
    first = SearchFewestMoves(level, MoveGoal::kPushesThenMoves, half, std::pair(pushes, moves), true);
    if (first.outcome == SolveOutcome::kSolved) {
      // Stored at once, so that these shorter walks remain as the answer if the main search runs
      // out of time or memory.
      outcome.arrows = first.arrows;
      moves = first.arrows.size();
    }
    // What the first search did not use goes to the second. Of 15 seconds the first may take 7.5;
    // if it ends after 4, the second has 11.
    if (!limits.clock) left.maxSeconds = std::max(0.0, left.maxSeconds - first.seconds);
  }
  // The bound is a pair in the order in which the goal ranks its two numbers. A known solution of
  // 12 pushes and 40 moves is passed as (12, 40) for pushes first and as (40, 12) for moves first.
  outcome.moveSearch = SearchFewestMoves(
      level, goal, left,
      goal == MoveGoal::kPushesThenMoves ? std::pair(pushes, moves) : std::pair(moves, pushes),
      solve.optimal);
  MoveSearchResult& found = *outcome.moveSearch;
  // found refers to the result inside outcome, so the totals that get printed cover both searches.
  found.states += first.states;
  found.seconds += first.seconds;
  // An unfinished search leaves the arrows, the pushes and what is known of their optimality as
  // they were.
  if (found.outcome != SolveOutcome::kSolved) return;
  outcome.arrows = found.arrows;
  // The pushes are worked out again from the new arrows, so that the two lists in the outcome
  // describe one and the same solution.
  std::vector<BlockPush> played = PushesOfArrows(level, found.arrows);
  if (goal == MoveGoal::kPushesThenMoves) {
    // An exact search in the order of pushes first: none has fewer.
    solve.optimal = true;
    solve.lowerBound = played.size();
  } else if (played.size() != pushes || !solve.optimal) {
    // More pushes than the fewest, or none known to be the fewest: what
    // the push search knew is a bound.
    solve.lowerBound = solve.optimal ? pushes : solve.lowerBound;
    // Cleared after the line above has read it, or the proven count would be lost. If 12 pushes
    // were proven the fewest and this solution has 14, lowerBound becomes 12 and optimal false.
    // When the new solution has those same 12 pushes, neither branch runs and optimal stays true.
    solve.optimal = false;
    solve.stoppedBy = SolveOutcome::kSolved;
  }
  solve.pushes = std::move(played);
}

// Solves one level and, when goal is set, goes on to search for fewer moves. The steps depend on
// each other: SearchMoves needs the arrows from AddArrows, which needs the pushes from SolveLevel.
LevelOutcome SolveOne(const ToolLevel& level, const SolveOptions& options, std::optional<MoveGoal> goal) {
  LevelOutcome outcome;
  try {
    const LevelData data = LevelDataOf(level);
    outcome.blocks = CountingBlocks(data);
    outcome.solve = SolveLevel(data, options);
    AddArrows(data, outcome);
    if (goal) SearchMoves(data, *goal, options.limits, outcome);
  } catch (const ToolFileError& e) {
    // Caught here so that the outcome keeps what was filled in before the error. Any other
    // exception goes on to RunOver, which discards this outcome and records just the error's text.
    outcome.error = e.what();
  }
  return outcome;
}

// Runs `one` on every level, `run.jobs` at once, printing each level's
// lines with `print` in the levels' order; then, for several levels, the
// table (when `table`) and the closing counts line, or the JSON summary;
// with --json-out, the JSON lines into that file too, once all are done.
template <typename One, typename Print>
std::vector<LevelOutcome> RunOver(const LevelSet& set, const RunOptions& run, ToolIo& io, bool solved,
                                  bool findings, bool table, One one, Print print) {
  const auto started = std::chrono::steady_clock::now();
  // Sized before the run starts, so each worker writes its own element and the vector never grows
  // while several are at work.
  std::vector<LevelOutcome> outcomes(set.levels.size());
  std::string jsonLines;
  RunLevels(
      set.levels.size(), run.jobs, io.progress,
      [&](size_t i) {
        try {
          // An exception from one level is turned into that level's error, and the other levels
          // still run. The bad_alloc handler must come first, because std::exception is its base
          // and would catch it too.
          outcomes[i] = one(set.levels[i]);
        } catch (const std::bad_alloc&) {
          outcomes[i].error = "out of memory";
        } catch (const std::exception& e) {
          outcomes[i].error = e.what();
        }
      },
      [&](size_t i) {
        // A line is made once and shared by both destinations. With --json-out alone the line goes
        // into the string and the usual report is printed as well.
        if (run.json || run.jsonOut) {
          const std::string line = LevelJson(set.levels[i], outcomes[i], findings) + "\n";
          if (run.json) io.out << line;
          if (run.jsonOut) jsonLines += line;
        }
        if (!run.json) print(set.levels[i], outcomes[i]);
        return outcomes[i].Solved();
      });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string summary = SummaryJson(outcomes, solved, findings, seconds) + "\n";
  if (run.json) {
    io.out << summary;
  } else if (set.levels.size() > 1 && !run.quiet) {
    if (table) WriteSummaryTable(io.out, set.levels, outcomes);
    io.out << CountsLine(outcomes, solved, findings) << "\n";
  }
  // The lines and the summary go out in a single write after the last level, so a run that is
  // broken off leaves no partial result in the file.
  if (run.jsonOut) io.Write(*run.jsonOut, jsonLines + summary);
  return outcomes;
}

// Prints one error line for each input that could not be read and returns the status the command
// starts from. The levels that were read are still worked on, and std::max later keeps the
// bad-input status in place.
int ReportUnreadable(const LevelSet& set, ToolIo& io) {
  for (const std::string& line : set.unreadable) {
    ErrorLine(io.err, line);
  }
  return set.unreadable.empty() ? kToolFine : kToolBadInput;
}

int Check(const Arguments& a, ToolIo& io) {
  // Just the limits are used. The mode stays at its default, as check has no --any among its
  // options.
  const SolveLimits limits = SolveOptionsOf(a).limits;
  const RunOptions run = RunOptionsOf(a);
  const bool solve = a.Has("solve");
  const LevelSet set = GatherLevels(a.operands, a.Value("level"), NotationOf(a), io, CoveredTargetsOf(a));
  int status = ReportUnreadable(set, io);
  const std::vector<LevelOutcome> outcomes = RunOver(
      set, run, io, solve, true, solve,
      [&](const ToolLevel& level) { return CheckOne(level, solve, limits); },
      [&](const ToolLevel& level, const LevelOutcome& o) {
        const std::string& path = level.label;
        if (!o.error.empty()) {
          io.err << kProgram << ": " << path << ": " << os::ShownText(o.error, os::kLongestMessage) << "\n";
          return;
        }
        // With --quiet a level without findings prints nothing. One with findings prints those and
        // stops before its notes and its solution.
        if (run.quiet && o.findings.empty()) return;
        for (const std::string& finding : o.findings) io.out << path << ": " << finding << "\n";
        if (run.quiet) return;
        for (const std::string& note : o.notes) io.out << path << ": note: " << note << "\n";
        const std::string solvable = o.Solved() ? "solvable in " +
                                                      CountText(o.solve->pushes.size(), "push", "pushes") +
                                                      " (" + FewestText(*o.solve) + ")"
                                                : "";
        // A level with findings may still be meant as it is: the solution
        // is worth knowing.
        if (!o.findings.empty()) {
          if (o.Solved()) io.out << path << ": " << solvable << "\n";
          return;
        }
        io.out << path << ": ok" << (o.Solved() ? ", " + solvable : "") << "\n";
      });
  for (const LevelOutcome& o : outcomes) {
    // An error in one level counts as a problem of the level here, like a finding, whereas Solve
    // and Stats raise the status to bad input for it. The max keeps the higher status of an
    // unreadable file.
    if (!o.findings.empty() || !o.error.empty()) status = std::max(status, kToolLevelProblem);
  }
  return status;
}

// The solution line of a solved level and its moves, or why it is not solved.
void PrintSolve(std::ostream& report, std::ostream& err, const std::string& path, const LevelOutcome& o,
                bool quiet) {
  // An outcome with an error may hold no solve at all, for instance when LevelDataOf raised, so
  // this return must come before *o.solve is read.
  if (!o.error.empty()) return ErrorLine(err, o.error);
  const SolveResult& result = *o.solve;
  // Each outcome but kSolved prints its line and returns, even in a quiet run, since those are the
  // failures --quiet keeps. The code after the switch can therefore count on pushes and arrows.
  switch (result.outcome) {
    case SolveOutcome::kSolved: break;
    case SolveOutcome::kUnsolvable:
      report << path << ": unsolvable: " << result.reason << " " << Searched(result) << "\n";
      return;
    case SolveOutcome::kTimeLimit:
    case SolveOutcome::kMemoryLimit:
      report << path << ": no solution found before the search reached its "
             << (result.outcome == SolveOutcome::kTimeLimit ? "time" : "memory") << " limit "
             << Searched(result) << "\n";
      return;
    case SolveOutcome::kUnsupported: report << path << ": cannot solve: " << result.reason << "\n"; return;
  }
  if (quiet) return;
  const std::string pushes = CountText(result.pushes.size(), "push", "pushes");
  const std::string moves = CountText(o.arrows.size(), "move", "moves");
  // With a move search, the positions and seconds of both searches are added up, so the line tells
  // the cost of the whole answer.
  const std::string searched = o.moveSearch ? "(" + std::to_string(result.states + o.moveSearch->states) +
                                                  " positions searched in " +
                                                  Seconds(result.seconds + o.moveSearch->seconds) + ")"
                                            : Searched(result);
  report << path << ": ";
  // A finished search with 40 moves, 14 pushes and a lower bound of 12 prints "14 pushes (the
  // fewest for 40 moves; 12 with more moves)". When pushes are also proven fewest, the text says
  // "and the fewest in all". An unfinished search falls back to FewestText, as its pushes are not
  // proven the fewest for that number of moves.
  if (o.moveSearch && o.moveGoal == MoveGoal::kMovesThenPushes) {
    // The moves come first; the pushes are the fewest for them when the
    // search finished.
    report << moves << " (" << FewestMovesText(o) << "), " << pushes << " ("
           << (o.moveSearch->outcome == SolveOutcome::kSolved
                   ? "the fewest for " + moves + (result.optimal ? ", and the fewest in all" : "") +
                         (!result.optimal && result.lowerBound > 0
                              ? "; " + std::to_string(result.lowerBound) + " with more moves"
                              : "")
                   : FewestText(result))
           << ")";
  } else {
    report << pushes << " (" << FewestText(result) << "), " << moves;
    if (o.moveSearch) report << " (" << FewestMovesText(o) << ")";
  }
  report << " " << searched << "\n" << ArrowText(o.arrows) << "\n";
}

// The pushes and moves of a collection's solution that plays, or nothing.
std::optional<std::pair<size_t, size_t>> PlayedSolution(const ToolLevel& level) {
  // A level without a placement cannot be replayed here. A carried solution that does not parse or
  // does not solve the level gives nothing as well, so WriteSolutions treats it as absent and puts
  // the new one in.
  if (level.solution.empty() || !level.placed) return std::nullopt;
  std::vector<Arrow> arrows;
  std::string error;
  if (!ParseSolutionLetters(level.solution, arrows, error)) return std::nullopt;
  const SolutionCheck check = VerifySolution(PlacedLevelData(*level.placed), arrows);
  if (!check.solves) return std::nullopt;
  return std::pair(check.pushes, check.moves);
}

// Writes each solved level's solution into its collection, unless the
// collection already carries one for it that plays and is no worse (fewer
// pushes, then fewer moves; with --moves-first fewer moves, then fewer
// pushes). Returns the exit status.
int WriteSolutions(const LevelSet& set, const std::vector<LevelOutcome>& outcomes, ToolIo& io,
                   std::ostream& report, bool movesFirst) {
  int status = kToolFine;
  // The levels are grouped by collection, so each file is read again and written at most once,
  // with its new solutions together.
  for (size_t c = 0; c < set.collections.size(); ++c) {
    const Collection& collection = set.collections[c];
    std::vector<std::pair<size_t, std::string>> solutions;
    size_t kept = 0;
    for (size_t i = 0; i < set.levels.size(); ++i) {
      const ToolLevel& level = set.levels[i];
      // Levels from a level file have no collection to write to, and unsolved ones have nothing to
      // write. outcomes runs parallel to set.levels, so one index serves both.
      if (level.source || level.collection != c || !outcomes[i].Solved()) continue;
      std::pair<size_t, size_t> found{outcomes[i].solve->pushes.size(), outcomes[i].arrows.size()};
      std::optional<std::pair<size_t, size_t>> carried = PlayedSolution(level);
      if (movesFirst) {
        // Pairs compare by their first number, then by their second, so swapping both changes what
        // counts as better. Take 12 pushes and 40 moves found against 14 and 36 carried: by
        // default (14, 36) is worse than (12, 40) and is replaced, but with moves first (36, 14)
        // beats (40, 12) and stays.
        std::swap(found.first, found.second);
        if (carried) std::swap(carried->first, carried->second);
      }
      // On a tie the carried solution stays, so running the command twice does not rewrite the
      // file.
      if (carried && *carried <= found) {
        ++kept;
        continue;
      }
      // Level numbers start at 1, while WithSolutions is given an index from 0.
      solutions.emplace_back(static_cast<size_t>(level.number - 1), ArrowText(outcomes[i].arrows));
    }
    if (solutions.empty()) {
      report << "wrote no solution into " << collection.path
             << (kept > 0 ? " (" + CountText(kept, "level carries", "levels carry") + " one as good already)"
                          : "")
             << "\n";
      continue;
    }
    try {
      // A designer may have edited the file while the levels were solved:
      // that edit is never lost.
      if (io.Read(collection.path, kCollectionLimit) != collection.text) {
        throw ToolFileError("cannot write the solutions into " + collection.path +
                            ": it changed while the levels were solved");
      }
      io.Write(collection.path, WithSolutions(collection.text, collection.levels, solutions),
               ToolIo::kReplacesInput);
      report << "wrote " << CountText(solutions.size(), "solution", "solutions") << " into "
             << collection.path << (kept > 0 ? " (" + std::to_string(kept) + " kept as good already)" : "")
             << "\n";
    } catch (const ToolFileError& e) {
      // A collection that cannot be written does not stop the others. The error is printed, the
      // loop goes on, and the status remembers the failure.
      ErrorLine(io.err, e.what());
      status = kToolBadInput;
    }
  }
  return status;
}

int Solve(const Arguments& a, ToolIo& io) {
  const SolveOptions options = SolveOptionsOf(a);
  const RunOptions run = RunOptionsOf(a);
  const std::optional<std::string> script = a.Value("script");
  const std::optional<std::string> animation = a.Value("animate");
  AnimationPace pace;
  pace.speed = SpeedOf(a);
  // The option itself is tested, because pace.speed is 1 both when nothing was given and when
  // "--speed 1" was.
  if (a.Value("speed") && !animation) throw UsageError("--speed needs --animate");
  if (script == "-" && animation == "-")
    throw UsageError("--script and --animate cannot both be standard output");
  // The second would replace the first ("--script s.txt --animate s.<Tab>",
  // "--script - --animate s.gif > s.gif").
  if (script && animation && os::IsSameOutput(*script, *animation)) {
    throw UsageError("--script and --animate name the same file");
  }
  const bool writeSolutions = a.Has("write-solutions");
  std::optional<MoveGoal> goal;
  if (a.Has("moves") && a.Has("moves-first"))
    throw UsageError("--moves and --moves-first cannot be given together");
  if (a.Has("moves")) goal = MoveGoal::kPushesThenMoves;
  if (a.Has("moves-first")) goal = MoveGoal::kMovesThenPushes;
  if (goal && options.mode == SolveMode::kAny) {
    throw UsageError(std::string(a.Has("moves") ? "--moves" : "--moves-first") +
                     " and --any cannot be given together");
  }
  const LevelSet set = GatherLevels(a.operands, a.Value("level"), NotationOf(a), io, CoveredTargetsOf(a));
  if ((script || animation) && a.Has("covered-targets")) {
    // The script and the animation load the level file, which has none of
    // those targets.
    throw UsageError(std::string(script ? "--script" : "--animate") +
                     " plays the level as its file loads, without the --covered-targets");
  }
  // Unreadable inputs count as well. One file that could not be read gives 0 + 1 and passes, so
  // the user sees the reading error and its status and not a complaint about the number of levels.
  if ((script || animation) && set.levels.size() + set.unreadable.size() != 1) {
    throw UsageError(std::string(script ? "--script" : "--animate") +
                     " needs a single level (pick one of a collection with --level N)");
  }
  if (writeSolutions && set.collections.empty()) {
    throw UsageError(
        "--write-solutions needs a collection in the notation (a level file has no room for one)");
  }
  if (script) {
    const std::string& path = a.operands[0];
    // The script loads the level by its name, which standard input lacks.
    if (path == "-") throw UsageError("--script needs the level's file, not standard input");
    // After this test a script's level is known to come from a level file, which lets the code at
    // the end read level.source->name without checking again.
    if (!set.levels.empty() && !set.levels[0].source) throw ToolFileError(ImportItFirst(path));
    if (!LoadableByTypedName(path)) {
      throw UsageError("--script needs a level file NAME.brd whose NAME the game loads when it is typed");
    }
  }
  int status = ReportUnreadable(set, io);
  // With nothing to solve, the run ends before any report or summary, and the reading errors
  // decide the status.
  if (!set.unreadable.empty() && set.levels.empty()) return status;
  // With one of the command's outputs on standard output, its report goes
  // to standard error; so do the notes of a JSON run.
  std::ostream& report = io.ReportStream(script == "-" ? "-" : animation.value_or(""));
  const std::vector<LevelOutcome> outcomes = RunOver(
      set, run, io, true, false, true, [&](const ToolLevel& level) { return SolveOne(level, options, goal); },
      [&](const ToolLevel& level, const LevelOutcome& o) {
        PrintSolve(report, io.err, level.label, o, run.quiet);
      });
  for (const LevelOutcome& o : outcomes) {
    // An unsolved level counts as a level problem, and one with an error as bad input. The max
    // lets the worst level decide.
    if (!o.Solved()) status = std::max(status, o.error.empty() ? kToolLevelProblem : kToolBadInput);
  }
  // In a JSON run standard output holds JSON lines, so the sentences about written solutions go to
  // standard error.
  if (writeSolutions)
    status = std::max(status, WriteSolutions(set, outcomes, io, run.json ? io.err : report,
                                             goal == MoveGoal::kMovesThenPushes));
  // A run over several levels always ends here. The size is tested first, so outcomes[0] is read
  // only when it exists, and the script and animation below need a solved level.
  if (set.levels.size() != 1 || !outcomes[0].Solved()) return status;
  const ToolLevel& level = set.levels[0];
  const LevelOutcome& solved = outcomes[0];
  if (script) {
    io.Write(*script, SolutionScript(level.source->name, solved.arrows, solved.solve->pushes.size()));
  }
  // LoadableSource raises for a level that no level file can hold. That ends the command as bad
  // input, although the solution has been printed by then.
  if (animation) io.Write(*animation, AnimateSolution(LoadableSource(level), solved.arrows, pace));
  return status;
}

// Measures one level, solves it and measures the solution. The results that stats needs are spread
// over outcome.stats and outcome.solve, and a ToolFileError on the way becomes the level's error.
LevelOutcome StatsOne(const ToolLevel& level, const SolveOptions& options) {
  LevelOutcome outcome;
  try {
    const LevelData data = LevelDataOf(level);
    // Raised into the handler below, so the level gets an error line and is neither measured nor
    // solved.
    if (!HasWholeStart(data)) throw ToolFileError(level.label + ": the start position is not a whole square");
    outcome.stats = MeasureLevel(data);
    outcome.blocks = outcome.stats->blocks;
    outcome.solve = SolveLevel(data, options);
    AddArrows(data, outcome);
    if (options.mode == SolveMode::kFewestPushes)
      SearchMoves(data, MoveGoal::kPushesThenMoves, options.limits, outcome);
    // Must follow SearchMoves, which may replace the pushes by those of a solution with fewer
    // moves. Box lines and box changes would otherwise be counted on a solution other than the one
    // whose moves are printed.
    if (outcome.Solved()) MeasureSolution(outcome.solve->pushes, *outcome.stats);
  } catch (const ToolFileError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// "2 blocks, 2 targets, 8 floor squares (2 dead, 0 in tunnels); 2 pushes
// (the fewest), 6 moves (the fewest for 2 pushes), 2 box lines, 2 box
// changes; 6 positions searched"
void PrintStats(std::ostream& out, std::ostream& err, const std::string& path, const LevelOutcome& o,
                bool quiet) {
  // Stats may be empty in an outcome with an error, so the error is handled before *o.stats is
  // read.
  if (!o.error.empty()) return ErrorLine(err, o.error);
  // A quiet run still prints the measures of an unsolved level.
  if (quiet && o.Solved()) return;
  const LevelStats& s = *o.stats;
  out << path << ": " << CountText(s.blocks, "block", "blocks") << ", "
      << CountText(s.targets, "target", "targets") << ", "
      << CountText(s.floor, "floor square", "floor squares") << " (" << s.dead << " dead, " << s.tunnels
      << " in tunnels); ";
  if (o.Solved()) {
    out << CountText(s.pushes, "push", "pushes") << " (" << FewestText(*o.solve) << "), "
        << CountText(o.arrows.size(), "move", "moves")
        << (o.moveSearch ? " (" + FewestMovesText(o) + ")" : "") << ", "
        << CountText(s.boxLines, "box line", "box lines") << ", "
        << CountText(s.boxChanges, "box change", "box changes");
  } else {
    out << (o.solve->outcome == SolveOutcome::kUnsolvable ? "unsolvable" : "not solved within the limits");
  }
  // The sum is formed before it is printed, since + binds tighter than <<. The move search adds
  // its positions when there was one.
  out << "; " << o.solve->states + (o.moveSearch ? o.moveSearch->states : 0) << " positions searched\n";
}

// Follows the same path as Solve, with StatsOne as the worker and without scripts, animations or
// written solutions. The time and memory limits in options are handed to each level anew.
int Stats(const Arguments& a, ToolIo& io) {
  const SolveOptions options = SolveOptionsOf(a);
  const RunOptions run = RunOptionsOf(a);
  const LevelSet set = GatherLevels(a.operands, a.Value("level"), NotationOf(a), io, CoveredTargetsOf(a));
  int status = ReportUnreadable(set, io);
  const std::vector<LevelOutcome> outcomes = RunOver(
      set, run, io, true, false, true, [&](const ToolLevel& level) { return StatsOne(level, options); },
      [&](const ToolLevel& level, const LevelOutcome& o) {
        PrintStats(io.out, io.err, level.label, o, run.quiet);
      });
  for (const LevelOutcome& o : outcomes) {
    if (!o.Solved()) status = std::max(status, o.error.empty() ? kToolLevelProblem : kToolBadInput);
  }
  return status;
}

// A SOLUTION operand: the letters themselves when it holds nothing else,
// otherwise a file of them.
std::string SolutionText(const std::string& operand, ToolIo& io) {
  // Letters win over a file of the same name: "lurd" is played as a solution even if such a file
  // exists, while "./lurd" is read as a file.
  if (IsSolutionLetters(operand)) return operand;
  return io.Read(operand, kCollectionLimit);
}

int Verify(const Arguments& a, ToolIo& io) {
  const RunOptions run = RunOptionsOf(a);
  // Just the first operand names levels. The second, when given, is the solution.
  const LevelSet set =
      GatherLevels({a.operands[0]}, a.Value("level"), NotationOf(a), io, CoveredTargetsOf(a));
  int status = ReportUnreadable(set, io);
  // Returns before set.levels[0] is read below.
  if (set.levels.empty()) return status;
  std::optional<std::string> given;
  if (a.operands.size() > 1) {
    if (set.levels.size() > 1) {
      throw UsageError(
          "a SOLUTION is for one level: pick it with --level N, or leave it out to verify the "
          "solutions the collection carries");
    }
    given = SolutionText(a.operands[1], io);
  } else if (set.levels[0].source) {
    throw UsageError("verify needs a SOLUTION for a level file");
  }
  size_t verified = 0;
  size_t failed = 0;
  size_t without = 0;
  for (const ToolLevel& level : set.levels) {
    // A SOLUTION operand takes the place of whatever the level carries.
    const std::string letters = given.value_or(level.solution);
    // An empty text counts as "no solution" only when it comes from the level. An empty file given
    // as SOLUTION goes on to the parser like any other text.
    if (letters.empty() && !given) {
      ++without;
      continue;
    }
    // The object is left open here. Each path below adds its own fields, and the closing brace is
    // written when the line is printed.
    std::string json = "{\"level\":" + JsonString(level.label) + ",\"title\":" + JsonString(level.title);
    std::string line;
    bool solves = false;
    try {
      std::vector<Arrow> arrows;
      std::string error;
      const LevelData data = LevelDataOf(level);
      if (!ParseSolutionLetters(letters, arrows, error)) {
        line = "not a solution: " + error;
        json += ",\"status\":\"failed\",\"reason\":" + JsonString(line);
      } else {
        const SolutionCheck check = VerifySolution(data, arrows);
        solves = check.solves;
        const std::string counts =
            CountText(check.pushes, "push", "pushes") + ", " + CountText(check.moves, "move", "moves");
        // The counts of what played are added to a failure only from the second move on. If move 4
        // fails after one push, the line ends in "(after 1 push, 3 moves)". With failedMove 0 or 1
        // nothing is added, as the move did not fail or no move came before it.
        line = check.solves ? "the solution solves it in " + counts
                            : "the solution fails: " + check.failure +
                                  (check.failedMove > 1 ? " (after " + counts + ")" : "");
        json += std::string(",\"status\":\"") + (check.solves ? "solves" : "failed") +
                "\",\"pushes\":" + std::to_string(check.pushes) + ",\"moves\":" + std::to_string(check.moves);
        if (!check.solves) {
          json += ",\"failed_move\":" + std::to_string(check.failedMove) +
                  ",\"reason\":" + JsonString(check.failure);
        }
      }
    } catch (const ToolFileError& e) {
      // A level that cannot be loaded becomes one line of the report, and solves is still false,
      // so it is counted as failed and the next level follows.
      line = e.what();
      json += ",\"status\":\"error\",\"reason\":" + JsonString(line);
    }
    solves ? ++verified : ++failed;
    if (run.json) {
      io.out << json << "}\n";
    } else if (!(run.quiet && solves)) {
      io.out << level.label << ": " << os::ShownText(line, os::kLongestMessage) << "\n";
    }
  }
  if (run.json) {
    // Each level adds to exactly one of the three counters, so solves, failed and without_solution
    // sum up to levels.
    io.out << "{\"summary\":{\"levels\":" << set.levels.size() << ",\"solves\":" << verified
           << ",\"failed\":" << failed << ",\"without_solution\":" << without << "}}\n";
  } else if (!run.quiet && (set.levels.size() > 1 || without > 0)) {
    io.out << CountText(set.levels.size(), "level", "levels") << ": " << verified
           << " solved by their solution, " << failed << " not, " << without << " without a solution\n";
  }
  // Playing nothing is no success: a collection without a single solution gives the status of a
  // level problem. The message goes to standard error, so it does not mix with JSON output.
  if (verified + failed == 0) {
    io.err << kProgram << ": " << os::ShownText(a.operands[0]) << ": no level carries a solution to verify\n";
    return std::max(status, kToolLevelProblem);
  }
  return std::max(status, failed > 0 ? kToolLevelProblem : kToolFine);
}

// The picture of a level rendered into a directory: "pack-3.png" for level
// 3 of pack.txt, "level1.png" for level1.brd.
std::string PictureName(const ToolLevel& level, const std::string& directory) {
  const std::string stem = std::filesystem::path(level.path).stem().string();
  return (std::filesystem::path(directory) /
          (stem + (level.number > 0 ? "-" + std::to_string(level.number) : "") + ".png"))
      .string();
}

int Render(const Arguments& a, ToolIo& io) {
  const LevelSet set = GatherLevels({a.operands[0]}, a.Value("level"), NotationOf(a), io);
  // Unlike the commands that go through ReportUnreadable, render stops at the first unreadable
  // input, before any picture is written.
  if (!set.unreadable.empty()) throw ToolFileError(set.unreadable[0]);
  const std::string& out = a.operands[1];
  // What counts is whether OUT is a directory at this moment. For a name that does not exist yet,
  // a single level is written to it as a file, and several levels are refused.
  const bool intoDirectory = os::IsDirectory(out);
  if (set.levels.size() > 1 && !intoDirectory) {
    throw UsageError("rendering " + std::to_string(set.levels.size()) +
                     " levels needs a directory for the pictures (or --level N)");
  }
  int status = kToolFine;
  for (const ToolLevel& level : set.levels) {
    try {
      const LevelSource source = LoadableSource(level);
      const std::string picture = intoDirectory ? PictureName(level, out) : out;
      io.Write(picture, EncodePng(RenderLevel(source)));
      if (set.levels.size() > 1) io.out << level.label << ": " << picture << "\n";
    } catch (const ToolFileError& e) {
      // A single level's error is passed on to RunLevelTool, which prints it and returns the
      // bad-input status. With several levels it is printed here, and the remaining pictures are
      // still drawn.
      if (set.levels.size() == 1) throw;
      ErrorLine(io.err, e.what());
      status = kToolBadInput;
    }
  }
  return status;
}

// The level number for import, 1 when not given. It takes one number and not the lists and ranges
// of the collection commands: for "2-4" the parser stops at the "-", and the text is refused.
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
    // Together with the lower limit in LevelNumberOf this keeps levels[number - 1] inside the
    // vector. The empty collection has its own message above.
    if (number > static_cast<int>(levels.size())) {
      throw UsageError(path + " holds only " + CountText(levels.size(), "level", "levels"));
    }
    const NotationLevel& level = levels[number - 1];
    const PlacedLevel placed = PlaceLevel(level, options);
    const std::string named = "level " + std::to_string(number) +
                              (level.title.empty() ? "" : " (\"" + os::ShownText(level.title) + "\")");
    // A level file cannot hold a block on a target: dropping the target
    // makes another puzzle, so it is done only when asked.
    if (!placed.covered.empty() && !a.Has("drop-covered-targets")) {
      // Raised before anything is written, so a refused level leaves OUT untouched. The handler at
      // the end of this function catches it and returns the status of a level problem.
      throw NotationError(named + " has blocks on targets at " + CoveredSquaresText(placed) +
                          ", which a level file cannot hold; --drop-covered-targets imports them as plain "
                          "blocks without their targets (a different puzzle)");
    }
    io.Write(output, PlacedLevelFile(placed));
    // Chosen by where the level file goes, so that the report does not end up inside a level
    // written to standard output.
    std::ostream& report = io.ReportStream(output);
    if (!placed.covered.empty()) {
      // PlacedLevelData still counts the targets under blocks, so they are subtracted: 6 targets
      // with 2 of them covered leave 4 to fill.
      report << "dropped the targets under the " << CountText(placed.covered.size(), "block", "blocks")
             << " at " << CoveredSquaresText(placed) << ": plain blocks now, with "
             << CountText(PlacedLevelData(placed).targets.size() - placed.covered.size(), "target", "targets")
             << " left to fill\n";
    }
    report << "imported level " << number << " of " << levels.size();
    if (!level.title.empty()) report << " (\"" << os::ShownText(level.title) << "\")";
    if (!level.author.empty()) report << " by " << os::ShownText(level.author);
    report << " from " << os::ShownText(path) << " into " << os::ShownText(output) << "\n";
  } catch (const NotationError& e) {
    // A level that the notation code refuses is a problem of the level, status 1. Files that
    // cannot be read or written raise ToolFileError, which passes this handler and ends as status
    // 2.
    io.err << kProgram << ": " << os::ShownText(path) << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

int Export(const Arguments& a, ToolIo& io) {
  const NotationOptions options = NotationOf(a);
  const LevelSource source = io.ReadLevelFile(a.operands[0]);
  // Tested before the game's reader sees the bytes, so that a collection given by mistake gets the
  // advice to import it and not a bare load error number.
  if (HoldsNotation(source.bytes)) throw ToolFileError(ImportItFirst(source.path));
  const LevelData level = Loaded(source);
  ExportInfo info;
  // Each option name is paired with the address of the field it fills, so title and author share
  // one check and one assignment. An option that is not given leaves its field as ExportInfo set
  // it.
  for (const auto& [name, text] : {std::pair{"title", &info.title}, {"author", &info.author}}) {
    if (const std::optional<std::string> given = a.Value(name)) {
      // One line of text, which import reads back as it stands.
      if (given->find_first_of("\r\n") != std::string::npos ||
          given->find_first_not_of(" \t") == std::string::npos) {
        throw UsageError(std::string("--") + name + " needs one line of text");
      }
      *text = *given;
    }
  }
  // The notation draws the field edge as the game saves it, as Wall; a
  // level that uses an open edge needs --open-edge to keep it.
  size_t open = 0;
  // Counts the edge squares that hold something other than Wall. They matter when --open-edge is
  // absent, because the export then draws them as Wall.
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) open += IsFieldEdge(x, y) && level.field.At(x, y) != kWall;
  }
  // Holds the advice as text and is empty when there is nothing to advise, either because the
  // option is given or because the edge is closed. It serves twice: as an addition to the error if
  // the export fails, and as a note if it succeeds.
  const std::string openEdge = options.openEdge || open == 0
                                   ? ""
                                   : CountText(open, "square", "squares") +
                                         " of the field edge not Wall: --open-edge writes the edge "
                                         "as the file holds it";
  std::string text;
  try {
    text = ExportLevel(level, source.name, options, info);
  } catch (const NotationError& e) {
    // A level the notation cannot express returns before io.Write, so an existing output file
    // keeps its content.
    io.err << kProgram << ": " << os::ShownText(source.path) << ": " << e.what()
           << (openEdge.empty() ? "" : " (" + openEdge + ")") << "\n";
    return kToolLevelProblem;
  }
  const std::string output = a.operands.size() < 2 ? "-" : a.operands[1];
  if (!openEdge.empty()) {
    // Goes to standard error, because the exported text itself may be on standard output.
    io.err << kProgram << ": note: " << os::ShownText(source.path)
           << ": the export draws the field edge as Wall, as the game "
           << "saves it; " << openEdge << "\n";
  }
  io.Write(output, text);
  return kToolFine;
}

// The table of commands, built on the first call and kept for the rest of the run. Each entry
// gives the name, the options, the fewest and most operands, their description and the function.
// An option is its name, whether it takes a value, and a short letter if it has one. A name that a
// command function asks for must be listed in its entry, or the parser has no such option to
// accept.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"check",
       {{"solve"},
        {"max-seconds", true},
        {"max-memory", true},
        {"level", true},
        {"spare", true},
        {"covered-targets", true},
        {"jobs", true, 'j'},
        {"json"},
        {"json-out", true},
        {"quiet", false, 'q'}},
       1,
       SIZE_MAX,
       "one or more level files or collections",
       Check},
      {"solve",
       {{"any"},
        {"moves"},
        {"moves-first"},
        {"max-seconds", true},
        {"max-memory", true},
        {"script", true},
        {"animate", true},
        {"speed", true},
        {"level", true},
        {"spare", true},
        {"covered-targets", true},
        {"jobs", true, 'j'},
        {"json"},
        {"json-out", true},
        {"quiet", false, 'q'},
        {"write-solutions"}},
       1,
       SIZE_MAX,
       "one or more level files or collections",
       Solve},
      {"stats",
       {{"any"},
        {"max-seconds", true},
        {"max-memory", true},
        {"level", true},
        {"spare", true},
        {"covered-targets", true},
        {"jobs", true, 'j'},
        {"json"},
        {"json-out", true},
        {"quiet", false, 'q'}},
       1,
       SIZE_MAX,
       "one or more level files or collections",
       Stats},
      {"verify",
       {{"level", true}, {"spare", true}, {"covered-targets", true}, {"json"}, {"quiet", false, 'q'}},
       1,
       2,
       "a level file or collection and at most one solution",
       Verify},
      {"render",
       {{"level", true}, {"spare", true}},
       2,
       2,
       "a level file or collection and a PNG file or directory",
       Render},
      {"generate",
       {{"any"},
        {"objective", true},
        {"weights", true},
        {"total-seconds", true},
        {"keep-blocks"},
        {"append"},
        {"json"},
        {"jobs", true, 'j'},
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
       {{"level", true}, {"spare", true}, {"open-edge"}, {"drop-covered-targets"}},
       2,
       2,
       "a notation file and a level file",
       Import},
      {"export",
       {{"spare", true}, {"open-edge"}, {"title", true}, {"author", true}},
       1,
       2,
       "a level file and at most one output file",
       Export},
  };
  return commands;
}

int RunCommand(const std::vector<std::string>& args, ToolIo& io) {
  // Parsing stops at the command word, so options behind it are left for the command. For "solve
  // --any a.brd" the operands are "solve", "--any" and "a.brd", and ParseFor reads them again with
  // solve's own options.
  const CommandLine top =
      ParseCommandLine(args, {{"help", false, 'h'}, {"version"}}, Ordering::kStopAtOperand);
  // The word help is caught here because the table has no command of that name.
  if (top.Has("help") || (!top.operands.empty() && top.operands[0] == "help")) {
    io.Write("-", kUsage);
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
    // ParseFor returns early for help without counting operands, so run must not be called with
    // this result.
    if (parsed.Has("help")) {
      io.Write("-", kUsage);
      return kToolFine;
    }
    return command.run(parsed, io);
  }
  throw UsageError("unknown command '" + os::ShownText(top.operands[0]) + "'");
}

}  // namespace

// Lists each command with the names of its options, in the order of the table. --help is missing
// from the lists, since ParseFor adds it to a copy.
std::vector<std::pair<std::string, std::vector<std::string>>> ToolCommandOptions() {
  std::vector<std::pair<std::string, std::vector<std::string>>> table;
  for (const Command& command : Commands()) {
    std::vector<std::string> options;
    for (const OptionSpec& option : command.options) options.push_back(option.name);
    table.emplace_back(command.name, std::move(options));
  }
  return table;
}

int RunLevelTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                 bool progress) {
  // The parser is given a list that starts with the program's name, as in main's argv, while args
  // holds just what follows it.
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolIo io(in, out, err);
  io.progress.shown = progress;
  // The handlers run from the particular to the general, with std::exception last. Usage errors
  // have their own report, and the others print one line and return the bad-input status.
  try {
    return RunCommand(argv, io);
  } catch (const UsageError& e) {
    return ReportUsageError(err, kProgram, e.what());
  } catch (const ToolFileError& e) {
    ErrorLine(err, e.what());
    return kToolBadInput;
  } catch (const std::bad_alloc&) {
    // Streamed from fixed text and not through ErrorLine, whose ShownText would have to build
    // another string while memory is short.
    err << kProgram << ": out of memory\n";
    return kToolBadInput;
  } catch (const std::exception& e) {
    // Nothing else is expected; still one line and a status, never an abort.
    ErrorLine(err, e.what());
    return kToolBadInput;
  }
}

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Progress is shown only when err is the real std::cerr and standard error is a terminal. A
  // caller that passes a string stream gets just the messages, even if the process has a terminal.
  return RunLevelTool(args, std::cin, out, err, &err == &std::cerr && os::IsTerminal(os::kStandardError));
}

}  // namespace pw
