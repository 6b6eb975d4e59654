#pragma once

#include <functional>

#include "command_line/command_line.h"
#include "level_tool/commands/tool_io.h"
#include "level_tool/solver/solver.h"

namespace pw {

// What generate keeps the try with the most of.
enum class GenerateObjective {
  kPushes,   // the fewest pushes
  kChanges,  // the box changes of the solution
  kEffort,   // the positions the optimal search expands
  kMix,      // weighted: pushes, box changes and the effort's logarithm
};

struct ObjectiveSpec {
  GenerateObjective objective = GenerateObjective::kMix;
  // kMix: the weights of the pushes, the box changes and log2(1 + effort).
  double pushes = 1;
  double changes = 3;
  double effort = 4;
};

// "pushes", "changes", "effort" or "mix".
const char* ObjectiveName(GenerateObjective objective);

// --objective NAME and --weights P,C,E; raises UsageError.
ObjectiveSpec ObjectiveOf(const CommandLine& a);

// The score of a solved level by the objective.
double ScoreOf(const ObjectiveSpec& objective, const SolveResult& solved);

struct PruneResult {
  LevelData level;
  SolveResult result;
  size_t pruned = 0;  // blocks and SpareBlocks taken out
};

// Takes out, one at a time while `timeLeft`, each block (with the target
// its solution fills) or SpareBlock that adds nothing: without it the
// level, its fewest pushes proven, scores no lower by the objective. Needs
// the fewest pushes of `solved` proven; a level keeps one block.
PruneResult PruneIdleBlocks(const LevelData& level, const SolveResult& solved, const ObjectiveSpec& objective,
                            const SolveOptions& options, const std::function<bool()>& timeLeft);

// pushwright-level generate: a level made from a room drawn in the
// notation, by pulling blocks off their targets (see PullLevel), of
// several tries at once the one that scores highest by the objective, with
// the blocks that add nothing taken out, written in the notation (or added
// to a collection) with a comment that tells its seed and measures.
// Returns the exit status.
int Generate(const CommandLine& a, ToolIo& io);

}  // namespace pw
