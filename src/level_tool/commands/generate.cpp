#include "level_tool/commands/generate.h"

#include "level_tool/commands/command_options.h"
#include "level_tool/commands/commands.h"
#include "level_tool/core/describe.h"
#include "level_tool/solver/generator.h"
#include "os/shown_text.h"

namespace pw {
namespace {

// The room: level N of a notation file, with its Walls and floor (blocks
// drawn in it taken away) and its targets.
struct Room {
  LevelData level;
  std::string title;
  int blocks = 0;
  int spares = 0;
};

Room RoomOf(const std::string& path, long number, const std::string& text, const NotationOptions& options) {
  const std::vector<NotationLevel> levels = ParseCollection(text, options);
  if (levels.empty()) throw ToolFileError(path + ": holds no level (no board rows)");
  if (number > static_cast<long>(levels.size())) {
    throw UsageError(path + " holds only " + CountText(levels.size(), "level", "levels"));
  }
  const PlacedLevel placed = PlaceLevel(levels[number - 1], options);
  Room room;
  room.title = levels[number - 1].title.empty() ? LevelNameOf(path) : levels[number - 1].title;
  room.level.startX = placed.startX;
  room.level.startY = placed.startY;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const float v = placed.board.At(x, y);
      room.blocks += v == kBlock;
      room.spares += v == kSpareBlock;
      if (v == kTargetMark) room.level.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      room.level.field.At(x, y) = v == kWall ? kWall : kEmpty;
    }
  }
  return room;
}

struct Made {
  LevelData level;
  SolveResult result;
  uint32_t seed = 0;
};

// Tries the seeds and keeps the level whose solution has the most pushes,
// proven fewest before unproven; `made` counts the levels made.
std::optional<Made> Best(PullSpec spec, long tries, const SolveOptions& solve, long& made) {
  std::optional<Made> best;
  made = 0;
  const uint32_t first = spec.seed;
  for (long i = 0; i < tries; ++i) {
    spec.seed = first + static_cast<uint32_t>(i);
    const std::optional<LevelData> level = PullLevel(spec);
    if (!level) continue;
    ++made;
    const SolveResult result = SolveLevel(*level, solve);
    if (result.outcome != SolveOutcome::kSolved) continue;
    const bool better =
        !best || (result.optimal != best->result.optimal ? result.optimal
                                                         : result.pushes.size() > best->result.pushes.size());
    if (better) best = Made{*level, result, spec.seed};
  }
  return best;
}

}  // namespace

int Generate(const CommandLine& a, ToolIo& io) {
  const NotationOptions notation = NotationOf(a);
  SolveOptions solve = SolveOptionsOf(a);
  if (!a.Has("max-seconds")) solve.limits.maxSeconds = 10;
  const long number = CountOf(a, "level", 1, "a level number from 1").value_or(1);
  const std::optional<long> blocks = CountOf(a, "blocks", 1, "a number of blocks from 1");
  const std::optional<long> spares = CountOf(a, "spares", 0, "a number of SpareBlocks");
  const long seed = CountOf(a, "seed", 0, "a whole number from 0").value_or(1);
  const long tries = CountOf(a, "tries", 1, "a number of tries from 1").value_or(10);
  const std::string& path = a.operands[0];
  const std::string text = io.Read(path, kCollectionLimit);
  try {
    const Room room = RoomOf(path, number, text, notation);
    PullSpec spec;
    spec.room = room.level;
    const int drawn = room.level.targets.empty() ? room.blocks : static_cast<int>(room.level.targets.size());
    spec.blocks = static_cast<int>(std::min(blocks.value_or(drawn > 0 ? drawn : 6), 400L));
    spec.spares = static_cast<int>(std::min(spares.value_or(room.spares), 400L));
    spec.pulls = 60 * spec.blocks;
    spec.seed = static_cast<uint32_t>(seed);
    long levels = 0;
    const std::optional<Made> made = Best(spec, tries, solve, levels);
    if (!made && levels == 0) {
      io.err << "pushwright-level: " << os::ShownText(path) << ": the room has too little floor for "
             << CountText(spec.blocks, "block", "blocks") << " and their targets\n";
      return kToolLevelProblem;
    }
    if (!made) {
      io.err << "pushwright-level: " << os::ShownText(path) << ": the solver settled none of the "
             << CountText(levels, "level", "levels") << " made within its limits\n";
      return kToolLevelProblem;
    }
    const std::string name = room.title + " " + std::to_string(made->seed);
    const std::string rows = ExportLevel(made->level, name, notation);
    io.Write(a.operands.size() < 2 ? "-" : a.operands[1],
             "; made by pushwright-level generate from " + room.title + ", seed " +
                 std::to_string(made->seed) + ": " + CountText(made->result.pushes.size(), "push", "pushes") +
                 " (" + FewestText(made->result) + ")\n" + name + "\n" + rows.substr(rows.find('\n') + 1));
  } catch (const NotationError& e) {
    io.err << "pushwright-level: " << os::ShownText(path) << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

}  // namespace pw
