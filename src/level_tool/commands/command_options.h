#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "level_tool/notation/notation.h"
#include "level_tool/solver/solver.h"

namespace pw {

// Options several of pushwright-level's commands share; each raises
// UsageError for a value it cannot take.

// --any, --max-seconds S and --max-memory M (MiB).
SolveOptions SolveOptionsOf(const CommandLine& a);

// --spare C and --open-edge.
NotationOptions NotationOf(const CommandLine& a);

// --covered-targets X,Y:X,Y...: squares of a level file that stand on a
// target the file cannot hold (LevelSource::covered); none when not given.
std::vector<std::pair<int, int>> CoveredTargetsOf(const CommandLine& a);

// A whole number from `least` on, or nothing when the option is not given;
// `what` names the value for the usage error ("a number of blocks from 1").
std::optional<long> CountOf(const CommandLine& a, const char* option, long least, const char* what);

// A number written as the command line writes one ("2", "0.5", "1e3"):
// the whole text or nothing.
std::optional<double> NumberOf(const std::string& text);

// What is known of the fewest pushes for a solution found: "the fewest",
// or the lower bound and why the search for fewer stopped.
std::string FewestText(const SolveResult& r);

}  // namespace pw
