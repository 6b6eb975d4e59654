/*
 * Makes a new level out of an existing one: the drawn level is stripped to its walls, floor and
 * targets, and a run of seeds is tried on it. Each try fills the room through PullLevel and hands
 * the result to SolveLevel; the solved tries are ranked by ScoreOf, and the winner goes through
 * PruneIdleBlocks before it is written as notation, as JSON or both. Parallel tries share only a
 * vector with one slot per seed, and ranking starts after RunLevels returns. One clock, started on
 * entry to Generate, bounds the tries and the pruning together.
 */
#include "level_tool/commands/generate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "level_tool/checks/level_stats.h"
#include "level_tool/commands/command_options.h"
#include "level_tool/commands/commands.h"
#include "level_tool/commands/level_report.h"
#include "level_tool/commands/level_runs.h"
#include "level_tool/core/describe.h"
#include "level_tool/solver/generator.h"
#include "os/files.h"
#include "os/shown_text.h"

namespace pw {
namespace {

// The room: level N of a notation file, with its Walls and floor (blocks
// drawn in it taken away) and its targets.
struct Room {
  LevelData level;
  std::string title;
  // How many blocks and spares were drawn. The field no longer holds them, so these counts are all
  // that is left to set the defaults in Generate.
  int blocks = 0;
  int spares = 0;
};

// `number` counts from 1 and has to be at least 1 already, since only the upper end is checked
// here; Generate's CountOf call sets the lower one. A file without levels and a number past the
// last level raise different errors.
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
      // Whatever is not a wall turns into plain floor, so blocks, spares and target marks survive
      // only in the counts and the target list.
      room.level.field.At(x, y) = v == kWall ? kWall : kEmpty;
    }
  }
  return room;
}

}  // namespace

// These words serve both ways: ObjectiveOf matches the option's value against them, and the
// reports print them.
const char* ObjectiveName(GenerateObjective objective) {
  switch (objective) {
    case GenerateObjective::kPushes: return "pushes";
    case GenerateObjective::kChanges: return "changes";
    case GenerateObjective::kEffort: return "effort";
    case GenerateObjective::kMix: break;
  }
  return "mix";
}

// Under a single objective the score is the bare count, and for effort that is the raw number of
// expanded positions. Only the mix applies the weights and the logarithm.
double ScoreOf(const ObjectiveSpec& objective, const SolveResult& result) {
  LevelStats stats;
  MeasureSolution(result.pushes, stats);
  const double pushes = static_cast<double>(result.pushes.size());
  const double changes = static_cast<double>(stats.boxChanges);
  // The effort grows by a factor with every idea a level adds: its
  // logarithm grows by a step, as the pushes and changes do.
  const double effort = static_cast<double>(result.expanded);
  switch (objective.objective) {
    case GenerateObjective::kPushes: return pushes;
    case GenerateObjective::kChanges: return changes;
    case GenerateObjective::kEffort: return effort;
    case GenerateObjective::kMix: break;
  }
  // The 1 added keeps the logarithm defined, and at 0, when nothing was expanded. With weights 1,
  // 2 and 0.5, a solution of 40 pushes, 5 changes and 1023 expanded positions scores 40 + 10 + 0.5
  // * 10 = 55.
  return objective.pushes * pushes + objective.changes * changes + objective.effort * std::log2(1 + effort);
}

// Greedy: takes out one object, solves again, and keeps the smaller level if its score did not
// drop. It then starts over from that level, until a full round finds nothing to remove or the
// time is up. Each success removes an object, so the rounds must end. `timeLeft` is asked between
// solves; a running solve is bounded by `options`.
PruneResult PruneIdleBlocks(const LevelData& level, const SolveResult& solved, const ObjectiveSpec& objective,
                            const SolveOptions& options, const std::function<bool()>& timeLeft) {
  PruneResult pruned{level, solved, 0};
  // Scores are compared between proven solutions only, so a level whose solution is unproven comes
  // back unchanged with a count of 0.
  if (!solved.optimal) return pruned;
  for (bool again = true; again && timeLeft();) {
    again = false;
    // Each object's square at the start, and where the solution leaves it.
    struct Object {
      Position start, end;
    };
    std::vector<Object> objects;
    for (int x = 1; x <= kFieldSize; ++x) {
      for (int y = 1; y <= kFieldSize; ++y) {
        const float v = pruned.level.field.At(x, y);
        if (v == kBlock || v == kSpareBlock) objects.push_back({{x, y}, {x, y}});
      }
    }
    // Replays the solution: a push names the square its block stands on before moving, so the
    // object whose current end is that square moves one step on. A block at (3,4) pushed twice in
    // the +x direction matches first at (3,4), then at (4,4), and ends at (5,4).
    for (const BlockPush& push : pruned.result.pushes) {
      for (Object& o : objects) {
        if (o.end != push.block) continue;
        o.end = {push.block.x + Dx(push.direction), push.block.y + Dy(push.direction)};
        break;
      }
    }
    // Counts the kBlock objects only. Spares have no target and may all go, while the last block
    // must stay.
    const size_t counting =
        static_cast<size_t>(std::count_if(objects.begin(), objects.end(), [&](const Object& o) {
          return pruned.level.field.At(o.start.x, o.start.y) == kBlock;
        }));
    for (const Object& o : objects) {
      if (!timeLeft()) break;
      const bool counts = pruned.level.field.At(o.start.x, o.start.y) == kBlock;
      if (counts && counting <= 1) continue;  // a level keeps a block
      LevelData without = pruned.level;
      without.field.At(o.start.x, o.start.y) = kEmpty;
      if (counts) {
        // The block's target goes with it: the one its last push fills.
        const auto target = std::find_if(without.targets.begin(), without.targets.end(), [&](const auto& t) {
          return static_cast<int>(t.x) == o.end.x && static_cast<int>(t.y) == o.end.y;
        });
        // A block that does not finish on a target is left alone: there is no target to remove
        // with it, and blocks and targets have to go in pairs.
        if (target == without.targets.end()) continue;
        without.targets.erase(target);
      }
      const SolveResult result = SolveLevel(without, options);
      // It added nothing when the level scores as high without it.
      if (result.outcome != SolveOutcome::kSolved || !result.optimal ||
          ScoreOf(objective, result) < ScoreOf(objective, pruned.result)) {
        continue;
      }
      // Level and result are replaced together, because the next round replays the result's pushes
      // on the level's field.
      pruned.level = without;
      pruned.result = result;
      ++pruned.pruned;
      again = true;
      // The object list and its end squares describe the level before this removal, so the outer
      // loop has to build them anew.
      break;
    }
  }
  return pruned;
}

int Generate(const CommandLine& a, ToolIo& io) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  const NotationOptions notation = NotationOf(a);
  SolveOptions solve = SolveOptionsOf(a);
  // A try gets 10 seconds of solving unless the command line sets its own limit.
  if (!a.Has("max-seconds")) solve.limits.maxSeconds = 10;
  const long number = CountOf(a, "level", 1, "a level number from 1").value_or(1);
  const std::optional<long> blocks = CountOf(a, "blocks", 1, "a number of blocks from 1");
  const std::optional<long> spares = CountOf(a, "spares", 0, "a number of SpareBlocks");
  const long seed = CountOf(a, "seed", 0, "a whole number from 0").value_or(1);
  const long tries = std::min(CountOf(a, "tries", 1, "a number of tries from 1").value_or(10), 100000L);
  const ObjectiveSpec objective = ObjectiveOf(a);
  double totalSeconds = 120;
  if (const std::optional<std::string> text = a.Value("total-seconds")) {
    totalSeconds = NumberOf(*text).value_or(0);
    // Text that is not a number became 0 above and fails here too; written as a negation, the test
    // also turns away NaN.
    if (!(totalSeconds > 0)) {
      throw UsageError("--total-seconds needs a number of seconds greater than 0");
    }
  }
  unsigned jobs = DefaultJobs();
  if (const std::optional<long> given = CountOf(a, "jobs", 1, "a number of tries at once from 1")) {
    jobs = static_cast<unsigned>(std::min<long>(*given, 1024));
  }
  const bool append = a.Has("append");
  const bool json = a.Has("json");
  const std::string& path = a.operands[0];
  const std::string output = a.operands.size() < 2 ? "-" : a.operands[1];
  // Checked before the room is read or any try runs, so a wrong command line costs no work.
  if (append && output == "-") throw UsageError("--append needs a collection file OUT to add the level to");
  const std::string text = io.Read(path, kCollectionLimit);
  const auto secondsLeft = [&] {
    return totalSeconds - std::chrono::duration<double>(Clock::now() - started).count();
  };
  try {
    const Room room = RoomOf(path, number, text, notation);
    PullSpec spec;
    spec.room = room.level;
    const int drawnTargets = static_cast<int>(room.level.targets.size());
    if (blocks && drawnTargets > 0 && *blocks > drawnTargets) {
      throw UsageError("the room has " + CountText(drawnTargets, "target", "targets") +
                       ": --blocks takes at most " + std::to_string(drawnTargets) +
                       ", a block for each target it keeps");
    }
    // The drawn targets decide the default number of blocks, then the drawn blocks, then 6. A room
    // with no targets and 3 blocks gets 3.
    const int drawn = drawnTargets == 0 ? room.blocks : drawnTargets;
    spec.blocks = static_cast<int>(std::min(blocks.value_or(drawn > 0 ? drawn : 6), 400L));
    spec.spares = static_cast<int>(std::min(spares.value_or(room.spares), 400L));
    spec.pulls = 60 * spec.blocks;
    const uint32_t first = static_cast<uint32_t>(seed);

    struct Try {
      bool ran = false;
      std::optional<LevelData> level;
      SolveResult result;
      double score = 0;
    };
    // Sized once, before the tries start: each try writes only its own slot, and `best` later
    // points into this storage, so it must not grow.
    std::vector<Try> made(static_cast<size_t>(tries));
    ProgressLine progress = io.progress;
    progress.unit = "try";
    RunLevels(
        made.size(), jobs, progress,
        [&](size_t i) {
          const double left = secondsLeft();
          // A try that starts too late leaves `ran` false, which is how the report knows how many
          // seeds were really tried.
          if (left <= 0) return;
          PullSpec one = spec;
          one.seed = first + static_cast<uint32_t>(i);
          // Fewer blocks than the room's targets: each try keeps its own
          // choice of them.
          if (drawnTargets > spec.blocks) {
            // Seeded from the try's own seed, not from a generator shared by the tries, so the
            // choice does not depend on which try runs first. std::shuffle may order differently
            // under another standard library.
            std::mt19937 pick(one.seed);
            std::shuffle(one.room.targets.begin(), one.room.targets.end(), pick);
            one.room.targets.resize(static_cast<size_t>(spec.blocks));
            // Back to the column by column order in which RoomOf lists targets, so that only the
            // choice differs and not the order.
            std::sort(one.room.targets.begin(), one.room.targets.end(),
                      [](const auto& p, const auto& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
          }
          Try& t = made[i];
          t.ran = true;
          t.level = PullLevel(one);
          if (!t.level) return;
          SolveOptions options = solve;
          // The last tries may not outlive the total time: with 4 seconds left and a limit of 10,
          // the solver gets 4.
          options.limits.maxSeconds = std::min(solve.limits.maxSeconds, left);
          t.result = SolveLevel(*t.level, options);
          if (t.result.outcome == SolveOutcome::kSolved) t.score = ScoreOf(objective, t.result);
        },
        [&](size_t i) { return made[i].result.outcome == SolveOutcome::kSolved && made[i].level; });
    // Proven fewest pushes before unproven, then the higher score, then the
    // earlier seed.
    const Try* best = nullptr;
    size_t ran = 0, levels = 0;
    for (const Try& t : made) {
      ran += t.ran;
      levels += t.level.has_value();
      if (!t.level || t.result.outcome != SolveOutcome::kSolved) continue;
      // A proven level scoring 12 beats an unproven one scoring 40. The strict comparison leaves
      // the earlier seed in place on a tie.
      if (!best || (t.result.optimal != best->result.optimal ? t.result.optimal : t.score > best->score)) {
        best = &t;
      }
    }
    // With --json standard output holds the one object, and nothing else.
    std::ostream& report = json ? io.err : io.ReportStream(output);
    if (ran < made.size()) {
      report << "tried " << ran << " of " << CountText(made.size(), "seed", "seeds") << ": the total time of "
             << totalSeconds << " s ran out\n";
    }
    // The order of these three checks matters: when no try ran, `levels` is 0 as well, and the
    // next message would wrongly blame the room's floor.
    if (!best && ran == 0) {
      io.err << "pushwright-level: " << os::ShownText(path) << ": no try began within the total time\n";
      return kToolLevelProblem;
    }
    if (!best && levels == 0) {
      io.err << "pushwright-level: " << os::ShownText(path) << ": the room has too little floor for "
             << CountText(spec.blocks, "block", "blocks") << " and their targets\n";
      return kToolLevelProblem;
    }
    if (!best) {
      io.err << "pushwright-level: " << os::ShownText(path) << ": the solver settled none of the "
             << CountText(levels, "level", "levels") << " made within its limits\n";
      return kToolLevelProblem;
    }
    // The slot's index gives back the seed: with a first seed of 7, slot 3 was made from seed 10.
    const uint32_t bestSeed = first + static_cast<uint32_t>(best - made.data());
    PruneResult kept{*best->level, best->result, 0};
    if (!a.Has("keep-blocks")) {
      SolveOptions options = solve;
      // Pruning lives on what the tries left of the total time; with none left, the level stays as
      // it was found.
      kept =
          PruneIdleBlocks(*best->level, best->result, objective, options, [&] { return secondsLeft() > 0; });
    }
    LevelStats stats;
    MeasureSolution(kept.result.pushes, stats);
    char score[32];
    std::snprintf(score, sizeof score, "%.1f", ScoreOf(objective, kept.result));
    const std::string name = room.title + " " + std::to_string(bestSeed);
    const std::string rows = ExportLevel(kept.level, name, notation);
    // The first line of the exported text is dropped, and a `;` line with the figures and the name
    // stand in its place. The figures are those after pruning, so they fit the rows below them.
    const std::string level =
        "; made by pushwright-level generate from " + room.title + ", seed " + std::to_string(bestSeed) +
        ": " + CountText(kept.result.pushes.size(), "push", "pushes") + " (" + FewestText(kept.result) +
        "), " + CountText(stats.boxChanges, "box change", "box changes") + ", " +
        CountText(kept.result.expanded, "position", "positions") + " expanded; " +
        ObjectiveName(objective.objective) + " " + score +
        (kept.pruned > 0 ? "; " + CountText(kept.pruned, "block", "blocks") + " that added nothing taken out"
                         : "") +
        "\n" + name + "\n" + rows.substr(rows.find('\n') + 1);
    if (append) {
      // A collection that is not there yet starts with this level.
      const std::string before = os::StatusOf(output) ? io.Read(output, kCollectionLimit) : std::string();
      // Leaves one blank line between the old text and the new level: text ending in a single line
      // break gets one more, text ending in none gets two.
      const std::string gap = before.empty()             ? ""
                              : before.ends_with("\n\n") ? ""
                              : before.ends_with("\n")   ? "\n"
                                                         : "\n\n";
      // Writes the whole collection again, old text first, rather than adding to the end of the
      // file.
      io.Write(output, before + gap + level, ToolIo::kReplacesInput);
      report << "added " << name << " to " << os::ShownText(output) << "\n";
    } else if (!json || output != "-") {
      io.Write(output, level);
    }
    // The level is always inside the object as well, so with OUT as "-" it appears only here.
    // `effort` is the raw count of expanded positions, even where the mix scored its logarithm.
    if (json) {
      io.out << "{\"room\":" << JsonString(room.title) << ",\"seed\":" << bestSeed
             << ",\"name\":" << JsonString(name) << ",\"pushes\":" << kept.result.pushes.size()
             << ",\"optimal\":" << (kept.result.optimal ? "true" : "false")
             << ",\"box_changes\":" << stats.boxChanges << ",\"effort\":" << kept.result.expanded
             << ",\"objective\":\"" << ObjectiveName(objective.objective) << "\",\"score\":" << score
             << ",\"pruned\":" << kept.pruned << ",\"tried\":" << ran << ",\"tries\":" << made.size()
             << ",\"level\":" << JsonString(level) << "}\n";
    }
  } catch (const NotationError& e) {
    // Only notation errors become an exit code here; usage and file errors travel on to the
    // caller.
    io.err << "pushwright-level: " << os::ShownText(path) << ": " << e.what() << "\n";
    return kToolLevelProblem;
  }
  return kToolFine;
}

ObjectiveSpec ObjectiveOf(const CommandLine& a) {
  ObjectiveSpec spec;
  const std::string name = a.Value("objective").value_or("mix");
  bool known = false;
  // A new objective has to be added to this list as well as to ObjectiveName, or its name is
  // refused.
  for (const GenerateObjective o : {GenerateObjective::kPushes, GenerateObjective::kChanges,
                                    GenerateObjective::kEffort, GenerateObjective::kMix}) {
    if (name == ObjectiveName(o)) {
      spec.objective = o;
      known = true;
    }
  }
  if (!known) throw UsageError("--objective needs pushes, changes, effort or mix");
  if (const std::optional<std::string> weights = a.Value("weights")) {
    // Weights would have no effect on a single objective, so giving them there is an error rather
    // than ignored.
    if (spec.objective != GenerateObjective::kMix) throw UsageError("--weights needs --objective mix");
    double* into[] = {&spec.pushes, &spec.changes, &spec.effort};
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i) {
      // Each number up to the next comma; the last one up to the end.
      const size_t comma = i == 2 ? weights->size() : weights->find(',', at);
      // For "1,2,0.5" the pieces start at 0, 2 and 4. In "1,2" the second number finds no comma
      // after it, so the text is refused.
      const std::optional<double> number =
          comma == std::string::npos ? std::nullopt : NumberOf(weights->substr(at, comma - at));
      // Zero is allowed and switches that part of the mix off; negative numbers and NaN fail the
      // test.
      if (!number || !(*number >= 0)) {
        throw UsageError("--weights needs three numbers from 0, P,C,E (pushes, box changes, effort)");
      }
      *into[i] = *number;
      at = comma + 1;
    }
  }
  return spec;
}

}  // namespace pw
