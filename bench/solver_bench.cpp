// The solver on each shipped level, both ways: the fewest pushes (proven)
// and some solution (--any); time per solve, with the positions stored,
// positions per second and the pushes of the solution as counters. The
// suite of larger levels is measured by solver_suite.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "level_tool/core/level_input.h"
#include "level_tool/solver/solver.h"

namespace {

pw::LevelData Shipped(const std::string& name) {
  return pw::ReadLevel(
      pw::ReadLevelSource((std::filesystem::path(PUSHWRIGHT_LEVELS_DIR) / (name + ".brd")).string()));
}

void SolveShippedLevel(benchmark::State& state, const std::string& name, pw::SolveMode mode) {
  const pw::LevelData level = Shipped(name);
  pw::SolveOptions options;
  options.mode = mode;
  pw::SolveResult result;
  double seconds = 0;
  for (auto _ : state) {
    result = pw::SolveLevel(level, options);
    seconds += result.seconds;
    benchmark::DoNotOptimize(result.pushes.data());
  }
  if (result.outcome != pw::SolveOutcome::kSolved) state.SkipWithError("not solved");
  state.counters["states"] = static_cast<double>(result.states);
  state.counters["pushes"] = static_cast<double>(result.pushes.size());
  state.counters["positions/s"] = static_cast<double>(result.states) * state.iterations() / seconds;
}

#define PW_SHIPPED(level)                                                                                 \
  BENCHMARK_CAPTURE(SolveShippedLevel, level##_fewest, std::string(#level), pw::SolveMode::kFewestPushes) \
      ->Unit(benchmark::kMillisecond);                                                                    \
  BENCHMARK_CAPTURE(SolveShippedLevel, level##_any, std::string(#level), pw::SolveMode::kAny)             \
      ->Unit(benchmark::kMillisecond)

PW_SHIPPED(level1);
PW_SHIPPED(level2);
PW_SHIPPED(level3);
PW_SHIPPED(level4);
PW_SHIPPED(level5);

}  // namespace

BENCHMARK_MAIN();
