#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pw::bench {

// A level file the benchmarks load: `dir`/`name`.brd.
struct BenchLevel {
  std::string name;
  std::filesystem::path dir;
};

// The levels to measure: the shipped levels of the source tree (levels/)
// when there are any, else throwaway levels written by the game's own
// writer into a directory that lives as long as the process: "level1" (one
// block, one target), "level2" (19 targets, a crowded board) and "empty".
const std::vector<BenchLevel>& BenchLevels();

// The directory of BenchLevels(): every level the game can start on.
const std::filesystem::path& BenchLevelDir();

// Whether BenchLevels() are the shipped levels.
bool UsingShippedLevels();

}  // namespace pw::bench
