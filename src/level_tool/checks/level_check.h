#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/level_input.h"
#include "level_tool/solver/solver.h"

namespace pw {

// Deviations of a level file's bytes from the layout the game writes: line
// count, line ends, items that are not numbers, lines holding more or fewer
// items than the layout puts there, Ctrl-Z and NUL bytes. One text each.
std::vector<std::string> FormatFindings(std::string_view bytes);

// What a loaded level holds that no file the game writes does: values
// that are no cell codes, a start outside the field or off a whole square.
// The game's reader takes them all the same.
std::vector<std::string> WritingFindings(const LevelData& level, float writtenStartX, float writtenStartY);

// What a designer must know about a loaded level: values that are no cell
// codes, the start, the targets (count, edge, reach), the counting blocks,
// the field edge, and blocks that can never move.
std::vector<std::string> BoardFindings(const LevelData& level, float writtenStartX, float writtenStartY);

struct CheckReport {
  std::vector<std::string> findings;  // problems; empty: the level is fine
  // How many of the first findings are about how the file is written (the
  // format's and the writing's findings, or that the data ends early):
  // what a file the game wrote never holds. The rest are about the level.
  size_t fileFindings = 0;
  std::vector<std::string> notes;    // worth knowing, but no problem
  std::optional<SolveResult> solve;  // set when asked to solve and the file could be read
};

// Every finding for a level file; with `solve` also whether it can be
// solved (an unsolved level is a finding).
CheckReport CheckLevel(const LevelSource& source, bool solve, const SolveLimits& limits = {});

// The same for a level held as the game would load it (a level of a
// collection): the board's findings, the notes and the solve.
CheckReport CheckLevelData(const LevelData& level, float writtenStartX, float writtenStartY, bool solve,
                           const SolveLimits& limits = {});

}  // namespace pw
