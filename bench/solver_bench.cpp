// The push-optimal search on each shipped level: time per solve, and the
// positions it stores and the pushes of the solution as counters.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "level_tool/core/level_input.h"
#include "level_tool/solver/solver.h"

namespace {

pw::LevelData Shipped(const std::string& name) {
  pw::LevelSource source;
  std::string error;
  const std::string path = (std::filesystem::path(PUSHWRIGHT_LEVELS_DIR) / (name + ".brd")).string();
  if (!pw::ReadLevelSource(path, source, error)) throw std::runtime_error(error);
  return pw::ReadLevel(source);
}

void SolveShippedLevel(benchmark::State& state, const std::string& name) {
  const pw::LevelData level = Shipped(name);
  pw::SolveResult result;
  for (auto _ : state) {
    result = pw::SolveLevel(level);
    benchmark::DoNotOptimize(result.pushes.data());
  }
  if (result.outcome != pw::SolveOutcome::kSolved) state.SkipWithError("not solved");
  state.counters["states"] = static_cast<double>(result.states);
  state.counters["pushes"] = static_cast<double>(result.pushes.size());
}

BENCHMARK_CAPTURE(SolveShippedLevel, level1, std::string("level1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SolveShippedLevel, level2, std::string("level2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SolveShippedLevel, level3, std::string("level3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SolveShippedLevel, level4, std::string("level4"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SolveShippedLevel, level5, std::string("level5"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
