// Makes the levels of the solver's hard suite (levels/suite/hard/) from
// rooms drawn by hand: for each row of its table, the level tool's
// generator fills the room with blocks for its targets (and SpareBlocks)
// under several seeds, and the level kept is the hardest for the solver:
// the one its fast search needs the most positions for, within a budget of
// positions (counted, so the same table always makes the same levels on
// any machine). Usage:
//   hard_levels ROOMS.txt TABLE.txt > LEVELS.txt
// where each line of TABLE is: room number, name, SpareBlocks, first seed,
// seeds to try.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "level_tool/notation/notation.h"
#include "level_tool/solver/generator.h"
#include "level_tool/solver/solver.h"

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The room as the generator takes it: Walls, floor, targets, the start.
pw::LevelData RoomOf(const pw::NotationLevel& notation, const pw::NotationOptions& options) {
  const pw::PlacedLevel placed = pw::PlaceLevel(notation, options);
  pw::LevelData room;
  room.startX = placed.startX;
  room.startY = placed.startY;
  for (int x = 1; x <= pw::kFieldSize; ++x) {
    for (int y = 1; y <= pw::kFieldSize; ++y) {
      const float v = placed.board.At(x, y);
      if (v == pw::kTargetMark) room.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      room.field.At(x, y) = v == pw::kWall ? pw::kWall : pw::kEmpty;
    }
  }
  return room;
}

// The fast search's positions, with a budget counted in clock readings.
pw::SolveResult Measure(const pw::LevelData& level) {
  pw::SolveOptions options;
  options.mode = pw::SolveMode::kAny;
  options.limits.maxSeconds = 400;  // readings, a few hundred positions each
  options.limits.clock = [readings = std::make_shared<long>(0)] { return static_cast<double>(++*readings); };
  return pw::SolveLevel(level, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hard_levels ROOMS.txt TABLE.txt > LEVELS.txt\n");
    return 2;
  }
  pw::NotationOptions options;
  options.spare = 'x';
  const std::vector<pw::NotationLevel> rooms = pw::ParseCollection(ReadAll(argv[1]), options);
  std::istringstream table(ReadAll(argv[2]));
  std::printf("; pushwright: the solver's hard suite, generated part (bench/hard_levels\n");
  std::printf("; makes it from rooms.txt and table.txt). 'x' is a SpareBlock: import with --spare x.\n");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream row(line);
    size_t number = 0;
    std::string name;
    int spares = 0, tries = 0;
    uint32_t seed = 0;
    if (line.empty() || line[0] == '#' || !(row >> number >> name >> spares >> seed >> tries)) continue;
    if (number < 1 || number > rooms.size()) {
      std::fprintf(stderr, "hard_levels: no room %zu\n", number);
      return 2;
    }
    pw::PullSpec spec;
    spec.room = RoomOf(rooms[number - 1], options);
    spec.blocks = static_cast<int>(spec.room.targets.size());
    spec.spares = spares;
    spec.pulls = 400 * spec.blocks;
    // The hardest: a level the fast search does not settle within the
    // budget, else the one it expands the most positions for; the first
    // seed among equals.
    std::unique_ptr<pw::LevelData> best;
    pw::SolveResult bestResult;
    size_t bestScore = 0;
    uint32_t bestSeed = 0;
    int made = 0;
    for (int i = 0; i < tries; ++i) {
      spec.seed = seed + static_cast<uint32_t>(i);
      const std::optional<pw::LevelData> level = pw::PullLevel(spec);
      if (!level) continue;
      ++made;
      const pw::SolveResult result = Measure(*level);
      const size_t score = result.outcome == pw::SolveOutcome::kSolved ? result.expanded : SIZE_MAX;
      if (!best || score > bestScore) {
        best = std::make_unique<pw::LevelData>(*level);
        bestResult = result;
        bestScore = score;
        bestSeed = spec.seed;
      }
    }
    std::fprintf(stderr, "%s: %d of %d made, seed %u: %zu positions, %zu pushes%s\n", name.c_str(), made,
                 tries, bestSeed, bestResult.expanded, bestResult.pushes.size(),
                 bestResult.outcome == pw::SolveOutcome::kSolved ? "" : " (unsettled within the budget)");
    if (!best) continue;
    const std::string title =
        name + (spares > 0 ? "-x" + std::to_string(spares) : "") + "-" + std::to_string(bestSeed);
    const std::string rows = pw::ExportLevel(*best, title, options);
    std::printf("\n; from the room %s, %zu blocks, %d SpareBlocks, seed %u of %u..%u\n%s\n%s", name.c_str(),
                spec.room.targets.size(), spares, bestSeed, seed, seed + tries - 1, title.c_str(),
                rows.substr(rows.find('\n') + 1).c_str());
    std::fflush(stdout);
  }
  return 0;
}
