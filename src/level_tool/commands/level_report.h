#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "level_tool/checks/level_stats.h"
#include "level_tool/commands/level_set.h"
#include "level_tool/solver/move_search.h"
#include "level_tool/solver/solution.h"
#include "level_tool/solver/solver.h"

namespace pw {

// What check or solve found for one level.
struct LevelOutcome {
  std::string error;                  // the level could not be read or placed: one line
  std::vector<std::string> findings;  // check's findings
  size_t fileFindings = 0;            // how many of the first are about the file's writing
  std::vector<std::string> notes;
  std::optional<SolveResult> solve;
  std::vector<Arrow> arrows;        // solved: the moves
  size_t blocks = 0;                // counting blocks (code 2)
  std::optional<LevelStats> stats;  // stats: the level's measures
  // --moves, --moves-first and stats: the search for the fewest moves that
  // ran after the push search, and what it counted. When it solved the
  // level, `arrows` and solve->pushes are its solution.
  std::optional<MoveSearchResult> moveSearch;
  MoveGoal moveGoal = MoveGoal::kPushesThenMoves;

  bool Solved() const { return solve && solve->outcome == SolveOutcome::kSolved; }
};

// The table of a run over several levels: level, title, blocks, pushes,
// moves, what is known of the fewest, positions, seconds; with the levels'
// measures (stats), targets, floor, dead and tunnel squares, box lines and
// box changes too.
void WriteSummaryTable(std::ostream& out, const std::vector<ToolLevel>& levels,
                       const std::vector<LevelOutcome>& outcomes);

// What is known of the moves of a solved level's solution after a search
// for the fewest: "the fewest with 12 pushes", or what stopped the search
// and the lower bound it reached. Empty when no such search ran.
std::string FewestMovesText(const LevelOutcome& o);

// The closing line: "3 levels: 2 solved (1 proven fewest), 1 unsolvable";
// with `findings`, also how many levels have findings.
std::string CountsLine(const std::vector<LevelOutcome>& outcomes, bool solved, bool findings);

// One JSON object on one line for a level, and the summary object.
std::string LevelJson(const ToolLevel& level, const LevelOutcome& outcome, bool withFindings);
std::string SummaryJson(const std::vector<LevelOutcome>& outcomes, bool solved, bool findings,
                        double seconds);

// A JSON string: quoted, escaped, and valid UTF-8 (a byte that is not is
// replaced by U+FFFD).
std::string JsonString(std::string_view text);

}  // namespace pw
