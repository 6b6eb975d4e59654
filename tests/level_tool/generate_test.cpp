// pushwright-level generate: the objective that picks the try, the blocks
// that add nothing taken out, --blocks in a room with targets, the bound
// on the whole run, the progress line and the level added to a collection.

#include "level_tool/commands/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_tool/solver/solver.h"
#include "solver_pictures.h"
#include "support/json_value.h"
#include "support/scripted_game.h"
#include "tool_run.h"

namespace pw {
namespace {

// A hall with pillars: blocks pulled here meet each other and the pillars.
constexpr char kHall[] =
    "Hall\n##########\n#@       #\n#  #  #  #\n#        #\n#  #  #  #\n#        #\n##########\n";
// Three targets drawn in a room.
constexpr char kStore[] = "Store\n#########\n#@      #\n# #   # #\n#   .   #\n#  . .  #\n#########\n";

// Google Test builds a new fixture object for each test and runs SetUp first, so both rooms are on
// disk before a test body names them. What a test writes through File, such as pack.txt, goes into
// that object's own dir_.
class Generate : public testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(File("hall.txt"), kHall);
    test::WriteBytes(File("store.txt"), kStore);
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  test::TempDir dir_;
};

// The comment's seed and score: "; made by ... seed 3: ...; mix 41.2".
std::pair<long, double> SeedAndScore(const std::string& made, const std::string& objective) {
  // The marker ", seed " is 7 characters long, so the number begins 7 after the place found; in
  // "Hall, seed 3: " std::stol reads 3 and stops at the colon. Both markers must be in the text,
  // which is why the callers assert kToolFine first.
  const size_t seed = made.find(", seed ") + 7;
  // The 3 counts the "; " before the objective's name and the space after it. For "; mix 41.2"
  // that is 3 + 3 = 6 characters, and std::stod reads 41.2 from there.
  const size_t score = made.find("; " + objective + " ") + objective.size() + 3;
  return {std::stol(made.substr(seed)), std::stod(made.substr(score))};
}

TEST_F(Generate, KeepsTheTryThatScoresHighestByTheObjective) {
  for (const std::string objective : {"pushes", "changes", "effort", "mix"}) {
    SCOPED_TRACE(objective);
    // Each seed alone, then all three together, several at once. In this
    // hall seed 2 makes the most pushes and effort, and seeds 1 and 3 as
    // many box changes, of which the earlier wins.
    std::vector<std::pair<long, double>> alone;
    // --tries 1 ties each run to the one seed given, so alone holds the three scores in seed
    // order. That order matters below, where it settles a tie.
    for (const char* seed : {"1", "2", "3"}) {
      const ToolRun one = Tool({"generate", File("hall.txt"), "--blocks", "2", "--objective", objective,
                                "--seed", seed, "--tries", "1", "--keep-blocks"});
      ASSERT_EQ(one.status, kToolFine) << one.err;
      alone.push_back(SeedAndScore(one.out, objective));
      EXPECT_EQ(alone.back().first, std::stol(seed));
    }
    // No --seed is given, and the result must still match the best of seeds 1 to 3. With -j 3 the
    // tries may end in any order, which must not change the one that is kept.
    const ToolRun all = Tool({"generate", File("hall.txt"), "--blocks", "2", "--objective", objective,
                              "--tries", "3", "-j", "3", "--keep-blocks"});
    ASSERT_EQ(all.status, kToolFine) << all.err;
    // std::max_element returns the first of equal maxima. When seeds 1 and 3 tie on changes, best
    // is therefore seed 1, the rule the tool itself has to follow.
    const auto best = std::max_element(alone.begin(), alone.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // Comparing the scores exactly is sound here, because both doubles are parsed from numbers the
    // tool printed in the same form.
    EXPECT_EQ(SeedAndScore(all.out, objective), *best) << all.out;
  }
}

TEST_F(Generate, OptionsItRefusesSayWhy) {
  // Two of the --weights cases give no --objective and still get as far as the check of the
  // numbers, since mix is the default. "1,-2,3" does have three numbers, but a negative one is
  // refused with the same words.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--objective", "fun"}, "--objective needs pushes, changes, effort or mix"},
      {{"--objective", "pushes", "--weights", "1,2,3"}, "--weights needs --objective mix"},
      {{"--weights", "1,2"}, "--weights needs three numbers"},
      {{"--weights", "1,-2,3"}, "--weights needs three numbers"},
      {{"--total-seconds", "0"}, "--total-seconds needs a number of seconds greater than 0"},
      {{"--append"}, "--append needs a collection file OUT"},
  };
  for (const auto& c : cases) {
    // The room is a valid one and comes first, so the options added after it are the sole reason
    // for a refusal.
    std::vector<std::string> args = {"generate", File("hall.txt")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
  }
}

TEST_F(Generate, BlocksInARoomWithTargetsKeepThatManyOfThem) {
  const auto count = [](const std::string& text, char c) { return std::count(text.begin(), text.end(), c); };
  const ToolRun two = Tool({"generate", File("store.txt"), "--blocks", "2", "--tries", "3", "--keep-blocks"});
  ASSERT_EQ(two.status, kToolFine) << two.err;
  // Counting starts at the first line that begins with a wall. The comment above the rows may hold
  // a score such as 41.2, whose point would be counted as a target.
  const std::string rows = two.out.substr(two.out.find("\n#"));
  EXPECT_EQ(count(rows, '$'), 2) << two.out;
  // A target under the start square is drawn as + instead of a point, so both signs are added up.
  // Of the three targets in the room two must be left, one for each block.
  EXPECT_EQ(count(rows, '.') + count(rows, '+'), 2) << two.out;
  // Without --blocks the room's own targets set the number, so three blocks are expected.
  const ToolRun all = Tool({"generate", File("store.txt"), "--tries", "2", "--keep-blocks"});
  ASSERT_EQ(all.status, kToolFine) << all.err;
  EXPECT_EQ(count(all.out.substr(all.out.find("\n#")), '$'), 3) << all.out;
  const ToolRun more = Tool({"generate", File("store.txt"), "--blocks", "4"});
  EXPECT_EQ(more.status, 2);
  EXPECT_TRUE(Has(more.err, "the room has 3 targets: --blocks takes at most 3")) << more.err;
}

// These cases call PruneIdleBlocks directly on small pictures, where the pushes can be counted by
// hand. In twoBlocks each block is 2 squares from its target, so the pair takes 4 pushes and one
// block alone would take 2.
TEST(GeneratePrune, TakesOutWhatAddsNothingByTheObjective) {
  // Each block brings its pushes, and its own box change.
  const std::vector<std::string> twoBlocks = {"########", "#@$ .  #", "#      #", "# $ .  #", "########"};
  // The idle SpareBlock sits in a corner, and the solution takes 2 pushes with or without it. In
  // the second picture the block needs 3 pushes and the SpareBlock in its row 1 more, so taking it
  // out would lower the score from 4 to 3.
  const struct {
    const char* name;
    std::vector<std::string> rows;
    GenerateObjective objective;
    size_t pruned;
  } cases[] = {
      // A SpareBlock out of every way: the pushes are the same without it.
      {"an idle SpareBlock",
       {"########", "#@ $ . #", "#      #", "#     x#", "########"},
       GenerateObjective::kPushes,
       1},
      // Pushed aside, the SpareBlock brings its push.
      {"a SpareBlock in the way",
       {"#######", "#@    #", "# $x .#", "#     #", "#######"},
       GenerateObjective::kPushes,
       0},
      {"two blocks by pushes", twoBlocks, GenerateObjective::kPushes, 0},
      {"two blocks by changes", twoBlocks, GenerateObjective::kChanges, 0},
  };
  for (const auto& c : cases) {
    const LevelData level = test::Picture(c.rows);
    const SolveResult solved = SolveLevel(level);
    ASSERT_TRUE(solved.optimal) << c.name;
    ObjectiveSpec objective;
    objective.objective = c.objective;
    // The last argument is a callback that says whether there is still time; returning true lets
    // the pruning run to its end.
    const PruneResult kept = PruneIdleBlocks(level, solved, objective, {}, [] { return true; });
    EXPECT_EQ(kept.pruned, c.pruned) << c.name;
    EXPECT_EQ(kept.result.outcome, SolveOutcome::kSolved) << c.name;
    // Pruning may raise the score but must not lower it, hence at least and not equal.
    EXPECT_GE(ScoreOf(objective, kept.result), ScoreOf(objective, solved)) << c.name;
    EXPECT_EQ(kept.level.targets.size(), level.targets.size())
        << c.name << ": only blocks of its own were taken";
  }
  // Nothing is tried once the time is out.
  const LevelData idle = test::Picture(cases[0].rows);
  // This is the picture that loses one block by pushes when the callback returns true. Here it
  // returns false from the first call, so the level must come back whole.
  EXPECT_EQ(PruneIdleBlocks(idle, SolveLevel(idle), {}, {}, [] { return false; }).pruned, 0u);
}

TEST_F(Generate, TheWholeRunStopsAtItsTimeAndSaysSo) {
  // A nanosecond is gone before the room is read.
  const ToolRun run = Tool({"generate", File("hall.txt"), "--total-seconds", "1e-9", "--tries", "3"});
  EXPECT_EQ(run.status, kToolLevelProblem);
  EXPECT_TRUE(Has(run.err, "tried 0 of 3 seeds: the total time of ")) << run.err;
  EXPECT_TRUE(Has(run.err, "hall.txt: no try began within the total time\n")) << run.err;
}

TEST_F(Generate, ShowsProgressAndAddsTheLevelToACollection) {
  const ToolRun shown =
      Tool({"generate", File("hall.txt"), "--blocks", "2", "--tries", "2", "-j", "1"}, "", true);
  // rfind with position 0 can match only at the start, so this is a test for a prefix. With -j 1
  // the tries run one after another, which makes try 1 the first to be shown.
  EXPECT_EQ(shown.err.rfind("\rtry 1 of 2, ", 0), 0u) << shown.err;
  EXPECT_FALSE(Has(shown.out, "\r"));

  // The collection ends without a line end. The tool therefore has to close the last row and leave
  // an empty line before it adds a level, which is the "\n\n" expected below.
  const std::string before = "; my pack\nFirst\n#####\n#@$.#\n#####";
  test::WriteBytes(File("pack.txt"), before);
  for (const char* seed : {"1", "2"}) {
    const ToolRun run = Tool({"generate", File("hall.txt"), "--blocks", "2", "--tries", "1", "--seed", seed,
                              "--append", File("pack.txt")});
    ASSERT_EQ(run.status, kToolFine) << run.err;
    EXPECT_TRUE(Has(run.out, "added Hall " + std::string(seed) + " to ")) << run.out;
  }
  const std::string after = test::ReadBytes(File("pack.txt"));
  // The old bytes must stand unchanged at the front, with the first added level directly after
  // them.
  EXPECT_EQ(after.rfind(before + "\n\n; made by pushwright-level generate from Hall, seed 1", 0), 0u)
      << after;
  EXPECT_TRUE(Has(after, "\n\n; made by pushwright-level generate from Hall, seed 2")) << after;
  const ToolRun check = Tool({"check", "--solve", File("pack.txt")});
  EXPECT_EQ(check.status, kToolFine) << check.out << check.err;
  // The three are First, Hall 1 and Hall 2; solving them all shows that the added text did not run
  // into its neighbours.
  EXPECT_TRUE(Has(check.out, "3 levels: 3 solved")) << check.out;
}

TEST_F(Generate, JsonHoldsTheMeasuresAndTheLevel) {
  const ToolRun run = Tool({"generate", File("hall.txt"), "--blocks", "2", "--tries", "3", "--json"});
  ASSERT_EQ(run.status, kToolFine) << run.err;
  const std::vector<test::JsonValue> lines = test::JsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const test::JsonValue& made = lines[0];
  EXPECT_EQ(made["room"].string(), "Hall");
  EXPECT_EQ(made["objective"].string(), "mix");
  EXPECT_EQ(made["tries"].number(), 3);
  EXPECT_EQ(made["tried"].number(), 3);
  EXPECT_TRUE(made["optimal"].boolean());
  EXPECT_GT(made["pushes"].number(), 0);
  EXPECT_GE(made["effort"].number(), 0);
  // The level is the one the comment tells of, and it imports and solves in
  // as many pushes.
  const std::string level = made["level"].string();
  // JSON numbers are read as doubles. The cast to long makes std::to_string write "2" and not
  // "2.000000", which would not match the comment.
  EXPECT_EQ(level.rfind("; made by pushwright-level generate from Hall, seed " +
                            std::to_string(static_cast<long>(made["seed"].number())) + ": ",
                        0),
            0u)
      << level;
  test::WriteBytes(File("made.txt"), level);
  const ToolRun solved = Tool({"solve", "--json", File("made.txt")});
  // The size is asserted before the first line is indexed; that line is the one with the level's
  // own pushes.
  ASSERT_EQ(test::JsonLines(solved.out).size(), 2u) << solved.out;
  EXPECT_EQ(test::JsonLines(solved.out)[0]["pushes"].number(), made["pushes"].number());
}

}  // namespace
}  // namespace pw
