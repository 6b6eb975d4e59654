// pushwright-level over whole collections in the notation: check, solve,
// verify and render on several levels, the summary, the JSON lines, the
// solutions written into the collection, and imports that never change a
// puzzle unasked.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "board/level_file.h"
#include "level_tool/checks/level_stats.h"
#include "level_tool/commands/commands.h"
#include "os/shown_text.h"
#include "support/json_value.h"
#include "support/scripted_game.h"
#include "tool_run.h"

namespace pw {
namespace {

// Five small levels: one push; two pushes; a block already on one of its
// two targets ('*'); a block stuck in a corner; a title with a control
// character and a byte that is no UTF-8.
constexpr char kPack[] =
    "; a small pack\n"
    "One\n"
    "#####\n"
    "#@$.#\n"
    "#####\n"
    "Author: Ann\n"
    "\n"
    "Two\n"
    "######\n"
    "#@ $.#\n"
    "#  $.#\n"
    "######\n"
    "\n"
    "Covered\n"
    "######\n"
    "#@$.*#\n"
    "######\n"
    "\n"
    "Stuck\n"
    "#####\n"
    "#@ .#\n"
    "#$  #\n"
    "#####\n"
    "\n"
    "#####\n"
    "#@$.#\n"
    "#####\n"
    "Title: Bell\a\xff\n";

// One run of the tool and what it must give. The texts in present, absent and err are looked for
// as parts of the output, not compared with all of it, so a case names just the words it is about.
struct RunCase {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> present;  // in stdout, with the directory taken off
  std::vector<std::string> absent = {};
  std::string err = "";  // in stderr
};

// Gives each test a directory of its own with the same few inputs, written anew by SetUp, so a
// test may overwrite them or add files without touching the next one. The case tables use bare
// file names: InDir adds the directory to the arguments, and ExpectRuns takes it off the output
// again.
class CollectionCommands : public testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(File("pack.txt"), kPack);
    test::WriteBytes(File("one.txt"), "#####\n#@$.#\n#####\n");
    // A level file by name that holds the notation.
    test::WriteBytes(File("drawn.brd"), "#####\n#@$.#\n#####\n");
    // The picture's squares count from 1, so the start is (7, 10), the block (9, 10) and the
    // target (11, 10): one step and two pushes solve it.
    test::WriteLevel(dir_.path(), "line", {{"", "", "", "", "", "", "", "", "", "      @ $ ."}});
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  void ExpectRuns(const std::vector<RunCase>& cases);
  // The arguments with "pack.txt" and the like put in the test's directory.
  std::vector<std::string> InDir(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& arg : args) {
      const bool file = arg.size() > 4 && (arg.ends_with(".txt") || arg.ends_with(".brd") || arg == "pics");
      // Options, level numbers and move strings such as "r 2R" go through as they are.
      out.push_back(file ? File(arg) : arg);
    }
    return out;
  }
  test::TempDir dir_;
};

// Runs each case and holds its status, stdout (with the test's directory
// taken off) and stderr to it.
void CollectionCommands::ExpectRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    const ToolRun run = Tool(InDir(c.args));
    std::string out = run.out;
    // Each pass cuts out one directory name and the slash after it, so the text gets shorter and
    // the loop ends when none is left. The expected texts can then begin with the bare file name.
    // The error output is not cut, which does no harm to a search for a part of it.
    for (size_t at; (at = out.find(dir_.path().string() + "/")) != std::string::npos;) {
      out.erase(at, dir_.path().string().size() + 1);
    }
    const std::string name = c.args[0] + " " + c.args.back();
    EXPECT_EQ(run.status, c.status) << name << "\n" << out << run.err;
    for (const std::string& part : c.present)
      EXPECT_TRUE(Has(out, part)) << name << ": " << part << "\n" << out;
    for (const std::string& part : c.absent)
      EXPECT_FALSE(Has(out, part)) << name << ": " << part << "\n" << out;
    EXPECT_TRUE(Has(run.err, c.err)) << name << ": " << run.err;
  }
}

TEST_F(CollectionCommands, CheckAndSolveTakeACollectionLevelByLevel) {
  // The status is 1 when a level asked for has a finding or cannot be solved, and 2 when the
  // request itself is refused. Positions are those on the 20 by 20 field, where a drawing is
  // centred: level 4 is 5 wide and 4 high, so its left column is 8 and its top row 9, and the
  // block in its second column and third row is at (9, 11).
  const std::vector<RunCase> cases = {
      {{"check", "pack.txt"},
       1,
       {"pack.txt:1: ok\n", "pack.txt:2: ok\n", "pack.txt:4: the block at (9, 11) can never move\n",
        // The block on its target is no finding, only the import's refusal.
        "pack.txt:3: note: blocks on targets at (12, 10): a level file cannot hold them", "pack.txt:3: ok\n",
        "5 levels: 4 ok, 1 with findings\n"},
       {"fewest"}},
      {{"check", "pack.txt", "--level", "1-2"},
       0,
       {"pack.txt:1: ok\n", "2 levels: 2 ok, 0 with findings\n"},
       {"pack.txt:3"}},
      {{"check", "--quiet", "pack.txt"},
       1,
       {"pack.txt:4: the block at (9, 11) can never move\n"},
       {"ok", "levels"}},
      {{"check", "--solve", "pack.txt", "--level", "3,4"},
       1,
       {"pack.txt:3: ok, solvable in 1 push (the fewest)\n",
        "pack.txt:4: unsolvable: ", "title    blocks  pushes  moves  fewest      positions  seconds\n",
        "  Covered       2       1      1  proven  ", "  Stuck         1       -      -  unsolvable  ",
        "2 levels: 1 solved (1 with the fewest pushes proven), 1 unsolvable, 0 not settled within the "
        "limits; 1 with findings\n"}},
      // In the order asked, each once.
      {{"solve", "pack.txt", "--level", "2,1,2"},
       0,
       {"pack.txt:2: 2 pushes (the fewest), 6 moves (", "\nrdRluR\n", "pack.txt:1: 1 push (the fewest)",
        "2 levels: 2 solved (2 with the fewest pushes proven), 0 unsolvable, 0 not settled"}},
      {{"solve", "pack.txt", "--level", "5"}, 0, {"pack.txt:5: 1 push (the fewest)"}, {"level  "}},
      // A title from the file is escaped before it reaches a terminal.
      {{"solve", "pack.txt", "--level", "4-5"}, 1, {"  Bell<byte 7><byte 255>  "}, {"\a", "\xff"}},
      {{"solve", "--quiet", "pack.txt"}, 1, {"pack.txt:4: unsolvable: "}, {"pack.txt:1", "levels"}},
      // A collection and a level file together.
      {{"solve", "one.txt", "line.brd"},
       0,
       {"one.txt:1: 1 push", "line.brd: 2 pushes", "2 levels: 2 solved"}},
      {{"solve", "pack.txt", "--level", "6"}, 2, {}, {}, "holds only 5 levels"},
      {{"check", "drawn.brd"},
       1,
       {"drawn.brd: holds levels in the notation, not a level file: import it first"}},
      {{"solve", "drawn.brd"}, 2, {}, {}, "import it first (pushwright-level import"},
      {{"solve", "pack.txt", "--script", "out.txt"}, 2, {}, {}, "--script needs a single level"},
      {{"solve", "one.txt", "--script", "out.txt"}, 2, {}, {}, "one.txt holds levels in the notation"},
  };
  ExpectRuns(cases);
}

// Two levels where the fewest moves are no moves of the fewest pushes'
// first solution: a walk round that two more pushes save, and two blocks
// whose order decides the walk between them.
constexpr char kWalks[] =
    "#######\n#   @.#\n#   $$#\n#    .#\n#######\n\n"
    "##########\n#.$ @  $.#\n##########\n";

TEST_F(CollectionCommands, MovesAndMovesFirstSayWhatIsKnownOfTheFewestMoves) {
  // In level 1, rDulldd rUluR takes 3 pushes and 12 moves, while rDLdlUluRR takes 5 pushes and 10
  // moves, so the two goals give different answers. In level 2 the left block first costs 2 + 4 +
  // 1 = 7 moves, the right one first 3 + 4 + 1 = 8; both orders need 2 pushes.
  test::WriteBytes(File("walks.txt"), kWalks);
  const std::vector<RunCase> cases = {
      {{"solve", "--moves", "walks.txt"},
       0,
       {"walks.txt:1: 3 pushes (the fewest), 12 moves (the fewest for 3 pushes) (",
        "walks.txt:2: 2 pushes (the fewest), 7 moves (the fewest for 2 pushes) (", "  fewest moves  ",
        "  proven  proven  ", "2 with the fewest moves proven\n"}},
      {{"solve", "--moves-first", "walks.txt", "--level", "1"},
       0,
       {"walks.txt:1: 10 moves (the fewest), 5 pushes (the fewest for 10 moves; 3 with more moves) ("}},
      {{"stats", "walks.txt", "--level", "1"},
       0,
       {"3 pushes (the fewest), 12 moves (the fewest for 3 pushes), "}},
      {{"solve", "walks.txt", "--level", "2"}, 0, {"walks.txt:2: 2 pushes (the fewest), "}, {"fewest for"}},
      {{"solve", "--moves", "--moves-first", "walks.txt"}, 2, {}, {}, "cannot be given together"},
      {{"solve", "--moves-first", "--any", "walks.txt"}, 2, {}, {}, "--moves-first and --any cannot"},
  };
  ExpectRuns(cases);
  const ToolRun json = Tool({"solve", "--moves-first", "--json", File("walks.txt")});
  const std::vector<test::JsonValue> lines = test::JsonLines(json.out);
  // One line for each of the two levels and a last one for the summary.
  ASSERT_EQ(lines.size(), 3u) << json.out;
  EXPECT_EQ(lines[0]["moves_goal"].string(), "moves-then-pushes");
  EXPECT_TRUE(lines[0]["moves_optimal"].boolean());
  EXPECT_EQ(lines[0]["moves"].number(), 10);
  EXPECT_EQ(lines[0]["pushes"].number(), 5);
  // The field "optimal" speaks of pushes and "moves_optimal" of moves, so a solution can have one
  // without the other: here 5 pushes stand against a lower bound of 3.
  EXPECT_FALSE(lines[0]["optimal"].boolean()) << "more pushes than the fewest";
  EXPECT_EQ(lines[0]["lower_bound"].number(), 3);
  // The solution has one letter for each move, steps and pushes alike.
  EXPECT_EQ(lines[0]["solution"].string().size(), 10u);
  EXPECT_GT(lines[0]["move_positions"].number(), 0);
  EXPECT_EQ(lines[2]["summary"]["moves_proven"].number(), 2);
  // The solutions written are the fewest moves, and verify plays them.
  ASSERT_EQ(Tool({"solve", "--moves-first", "--write-solutions", File("walks.txt")}).status, kToolFine);
  // No solution is given on the command line, so verify has to read the one just written into the
  // collection.
  const ToolRun verify = Tool({"verify", File("walks.txt"), "--level", "1"});
  EXPECT_TRUE(Has(verify.out, "solves it in 5 pushes, 10 moves")) << verify.out;
  // A solution as short in moves stays; --moves puts the fewest pushes first.
  EXPECT_TRUE(
      Has(Tool({"solve", "--moves-first", "--write-solutions", File("walks.txt")}).out, "wrote no solution"));
  // Only level 1 is written again: its 10 moves with 5 pushes give way to 12 moves with 3. Level 2
  // has 7 moves and 2 pushes, the best under either goal, and keeps its solution.
  EXPECT_TRUE(
      Has(Tool({"solve", "--moves", "--write-solutions", File("walks.txt")}).out, "wrote 1 solution"));
}

TEST_F(CollectionCommands, JsonLinesParseAndHoldTheResultsInTheLevelsOrder) {
  // With four jobs the levels need not finish in the order they were started, yet the lines must
  // come out in the collection's order, just as with one job.
  for (const char* jobs : {"1", "4"}) {
    const ToolRun run = Tool({"solve", File("pack.txt"), "--json", "-j", jobs});
    EXPECT_EQ(run.status, kToolLevelProblem);
    EXPECT_EQ(run.err, "") << "stdout holds the results, and nothing else goes anywhere";
    const std::vector<test::JsonValue> lines = test::JsonLines(run.out);
    // Five levels and the summary. The ASSERT stops the test here if lines are missing, before
    // they are reached by index below.
    ASSERT_EQ(lines.size(), 6u) << run.out;
    for (size_t i = 0; i < 5; ++i) {
      // Level numbers count from 1 and the lines from 0, hence the i + 1.
      EXPECT_EQ(lines[i]["level"].string(), File("pack.txt") + ":" + std::to_string(i + 1)) << jobs;
      EXPECT_EQ(lines[i]["number"].number(), static_cast<double>(i + 1));
    }
    EXPECT_EQ(lines[1]["title"].string(), "Two");
    EXPECT_EQ(lines[1]["status"].string(), "solved");
    EXPECT_EQ(lines[1]["pushes"].number(), 2);
    EXPECT_EQ(lines[1]["moves"].number(), 6);
    EXPECT_TRUE(lines[1]["optimal"].boolean());
    EXPECT_EQ(lines[1]["solution"].string(), "rdRluR");
    EXPECT_EQ(lines[3]["status"].string(), "unsolvable");
    // An unsolvable level leaves the key out altogether, so a reader has to ask whether it is
    // there.
    EXPECT_FALSE(lines[3].Has("solution"));
    // A control character escaped, a byte that is no UTF-8 replaced.
    EXPECT_EQ(lines[4]["title"].string(), "Bell\a\xEF\xBF\xBD");
    const test::JsonValue& summary = lines[5]["summary"];
    EXPECT_EQ(summary["levels"].number(), 5);
    EXPECT_EQ(summary["solved"].number(), 4);
    EXPECT_EQ(summary["proven"].number(), 4);
    EXPECT_EQ(summary["unsolvable"].number(), 1);
  }
  // Level 3 has a note and level 4 a finding. The two are kept in separate lists, and only the
  // finding counts in the summary's with_findings.
  const ToolRun check = Tool({"check", File("pack.txt"), "--json", "--level", "3-4"});
  const std::vector<test::JsonValue> lines = test::JsonLines(check.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["findings"].array().size(), 0u);
  ASSERT_EQ(lines[0]["notes"].array().size(), 1u);
  EXPECT_TRUE(Has(lines[0]["notes"].array()[0].string(), "blocks on targets at (12, 10)"));
  EXPECT_EQ(lines[1]["status"].string(), "findings");
  EXPECT_EQ(lines[1]["findings"].array()[0].string(), "the block at (9, 11) can never move");
  EXPECT_EQ(lines[2]["summary"]["with_findings"].number(), 1);
}

// --json-out: the report on standard output exactly as without it, and the
// JSON lines --json gives in the file, a solution among them that verify
// plays; standard output or an input as the file is refused.
TEST_F(CollectionCommands, JsonOutWritesTheJsonLinesBesideTheReport) {
  const std::string json = File("results.json");
  const struct {
    std::vector<std::string> args;
    bool solution;
  } cases[] = {
      {{"check", "--solve", "--level", "2", File("pack.txt")}, true},
      {{"check", "--level", "3", File("pack.txt")}, false},
      {{"solve", "--level", "2", File("pack.txt")}, true},
      {{"stats", "--level", "2", File("pack.txt")}, true},
  };
  for (const auto& c : cases) {
    const std::string name = c.args[0] + " " + c.args[1];
    // Takes away the file of the case before, so that old lines cannot pass for this run's.
    std::filesystem::remove(json);
    std::vector<std::string> args = c.args;
    // The option goes in right after the command's name; the rest of the arguments keep their
    // order, and the second run below uses them without it.
    args.insert(args.begin() + 1, {"--json-out", json});
    const ToolRun both = Tool(args);
    const ToolRun report = Tool(c.args);
    EXPECT_EQ(both.status, report.status) << name;
    // Only the report of check is compared byte for byte. For solve and stats the test asks no
    // more than that no JSON object gets into the report.
    if (c.args[0] == "check") {
      EXPECT_EQ(both.out, report.out) << name;
    }
    EXPECT_FALSE(Has(both.out, "{")) << name << ": " << both.out;
    const std::vector<test::JsonValue> lines = test::JsonLines(test::ReadBytes(json));
    ASSERT_EQ(lines.size(), 2u) << name;
    // In every case the file name is the last argument and the level number the one before it, so
    // size() - 2 finds the number.
    EXPECT_EQ(lines[0]["level"].string(), File("pack.txt") + ":" + c.args[c.args.size() - 2]) << name;
    EXPECT_TRUE(lines[1].Has("summary")) << name;
    EXPECT_EQ(lines[0].Has("solution"), c.solution) << name;
    if (c.solution) {
      // The solution is handed back as the file gave it. The cases that have one all ask for level
      // 2, so the number can stand here as it is.
      EXPECT_EQ(Tool({"verify", "--level", "2", File("pack.txt"), lines[0]["solution"].string()}).status,
                kToolFine);
    }
  }
  // With --json as well, the same lines in both places.
  const ToolRun twice = Tool({"check", "--json", "--json-out", json, "--level", "3", File("pack.txt")});
  // Compares only the text before the first line end on both sides, which is the line of the level
  // and not the summary.
  EXPECT_EQ(twice.out.substr(0, twice.out.find('\n')),
            test::ReadBytes(json).substr(0, test::ReadBytes(json).find('\n')));
  const ToolRun stdoutToo = Tool({"check", "--json-out", "-", File("pack.txt")});
  EXPECT_EQ(stdoutToo.status, kToolBadInput);
  EXPECT_TRUE(Has(stdoutToo.err, "--json-out needs a file")) << stdoutToo.err;
  const ToolRun input = Tool({"check", "--json-out", File("pack.txt"), File("pack.txt")});
  EXPECT_EQ(input.status, kToolBadInput);
  // The refusal must come before the output is opened for writing, or the collection would be
  // lost; so its bytes are compared as well as the status.
  EXPECT_EQ(test::ReadBytes(File("pack.txt")), kPack);
}

// A title's bytes reach the terminal as text in the table and in JSON
// alike: a C1 control (as UTF-8, which terminals obey as well) named or
// escaped, a long title cut on a whole character, never inside one.
TEST_F(CollectionCommands, TitlesReachTheTerminalAsWholeCharactersAndNoControls) {
  // The text is in two pieces because a hex escape takes every hex digit that follows: written in
  // one, the 2 would become part of the escape.
  const std::string csi =
      "\xc2\x9b"
      "2J";
  // Twenty bytes of plain letters, then two characters of three bytes each. A cut after 21 or 22
  // bytes would fall inside the first of them; the table must drop it whole and show the 20
  // letters and the dots.
  const std::string longTitle = std::string(20, 'a') + "\xe2\x82\xac\xe2\x82\xac";
  test::WriteBytes(File("odd.txt"), "#####\n#@$.#\n#####\nTitle: " + csi +
                                        "\n\n#####\n#@$.#\n#####\nTitle: " + longTitle + "\n");
  const ToolRun table = Tool({"solve", File("odd.txt")});
  EXPECT_EQ(table.status, kToolFine) << table.err;
  EXPECT_TRUE(Has(table.out, "<byte 194><byte 155>2J")) << table.out;
  EXPECT_TRUE(Has(table.out, "  " + std::string(20, 'a') + "...  ")) << table.out;
  const ToolRun json = Tool({"solve", File("odd.txt"), "--json"});
  const std::vector<test::JsonValue> lines = test::JsonLines(json.out);
  ASSERT_EQ(lines.size(), 3u) << json.out;
  // The parser undoes the escapes, so the title comes back unchanged although the raw output,
  // checked below, must not hold the control itself.
  EXPECT_EQ(lines[0]["title"].string(), csi);
  EXPECT_EQ(lines[1]["title"].string(), longTitle);
  for (const std::string& out : {table.out, json.out}) {
    EXPECT_FALSE(Has(out, "\xc2\x9b")) << out;
    // Walks from character to character and stops where Utf8Length gives 0. Only text that is
    // UTF-8 throughout brings the position to the very end; otherwise it names the first bad byte.
    size_t at = 0;
    while (at < out.size() && os::Utf8Length(out, at) > 0) at += os::Utf8Length(out, at);
    EXPECT_EQ(at, out.size()) << "no UTF-8 at " << at << ": " << out;
  }
}

TEST_F(CollectionCommands, TheProgressLineIsDrawnAndWipedOnlyWhenAsked) {
  // The last argument asks for the progress line; the run at the end of the test leaves it out and
  // must print nothing there. With one job, level 1 is the first to be shown.
  const ToolRun shown = Tool({"solve", File("pack.txt"), "--level", "1-2", "-j", "1"}, "", true);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with these words.
  EXPECT_EQ(shown.err.rfind("\rlevel 1 of 2, ", 0), 0u) << shown.err;
  // The carriage return goes back to the start of the line and the escape sequence clears it to
  // its end, so that nothing of the progress line stays on the terminal.
  EXPECT_TRUE(shown.err.ends_with("\r\033[K")) << shown.err;
  EXPECT_FALSE(Has(shown.out, "\r"));
  EXPECT_EQ(Tool({"solve", File("pack.txt"), "--level", "1-2"}).err, "");
}

TEST_F(CollectionCommands, WrittenSolutionsGoBelowTheirLevelsAndKeepEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // the file after solve --write-solutions
  };
  // The one push to the right solves this level, so every solution written is the single letter R.
  // L fails at once against the wall, and so does the l that begins the solution over several
  // lines.
  const std::string level = "#####\n#@$.#\n#####\n";
  const std::vector<Case> cases = {
      {"below the level's key lines", "One\n" + level + "Author: Ann\n\nTwo\n" + level,
       "One\n" + level + "Author: Ann\nSolution: R\n\nTwo\n" + level + "Solution: R\n"},
      {"CR LF kept", "#####\r\n#@$.#\r\n#####\r\n\r\n; end\r\n",
       "#####\r\n#@$.#\r\n#####\r\nSolution: R\r\n\r\n; end\r\n"},
      {"no line end at the end", "#####\n#@$.#\n#####", "#####\n#@$.#\n#####\nSolution: R\n"},
      {"a solution that fails is replaced", level + "Solution: L\n\n", level + "Solution: R\n\n"},
      {"a section over several lines is replaced", level + "Solution:\nl\nr\nR\n; next\n",
       level + "Solution: R\n; next\n"},
      {"a solution as good is kept", level + "Solution: R\n", level + "Solution: R\n"},
  };
  for (const Case& c : cases) {
    test::WriteBytes(File("s.txt"), c.before);
    const ToolRun run = Tool({"solve", File("s.txt"), "--write-solutions"});
    EXPECT_EQ(run.status, kToolFine) << c.name << ": " << run.err;
    EXPECT_EQ(test::ReadBytes(File("s.txt")), c.after) << c.name;
    // The case that changes nothing must say so: the expected message follows from whether the two
    // texts are equal.
    EXPECT_TRUE(Has(run.out, c.before == c.after ? "wrote no solution into" : "wrote ")) << c.name << run.out;
    // Plays what the file now holds, which shows that the line written can be read back as part of
    // its level, with either kind of line end.
    const ToolRun verify = Tool({"verify", File("s.txt")});
    EXPECT_EQ(verify.status, kToolFine) << c.name << ": " << verify.out << verify.err;
  }
  const ToolRun fileOnly = Tool({"solve", File("line.brd"), "--write-solutions"});
  EXPECT_EQ(fileOnly.status, kToolBadInput);
  EXPECT_TRUE(Has(fileOnly.err, "--write-solutions needs a collection")) << fileOnly.err;
}

TEST_F(CollectionCommands, VerifyPlaysASolutionAndNamesTheFirstMoveThatFails) {
  // The same moves as rdRluR, with spaces and a line end between them. The second case below gives
  // this file's name in place of the moves.
  test::WriteBytes(File("solution.txt"), "r d R\nl u R\n");
  // Level 1: the cursor at (9, 10), the block at (10, 10), its target at
  // (11, 10), walls around. Level 2: two blocks, the lower one at (11, 11).
  const std::vector<RunCase> cases = {
      {{"verify", "pack.txt", "--level", "1", "R"},
       0,
       {"pack.txt:1: the solution solves it in 1 push, 1 move\n"}},
      {{"verify", "pack.txt", "--level", "2", "solution.txt"}, 0, {"solves it in 2 pushes, 6 moves"}},
      {{"verify", "pack.txt", "--level", "1", "r"},
       1,
       {"move 1 ('r') pushes the block at (10, 10), but a step letter never pushes\n"}},
      {{"verify", "pack.txt", "--level", "1", "L"}, 1, {"move 1 ('L') is refused: (8, 10) holds a Wall"}},
      {{"verify", "pack.txt", "--level", "1", "uR"},
       1,
       {"move 1 ('u') is refused: (9, 9) holds a Wall\n"},
       {"after"}},
      {{"verify", "pack.txt", "--level", "1", "2R"},
       1,
       {"move 2 ('R') is refused: (11, 10) holds a Block, which does not move (after 1 push, 1 move)"}},
      {{"verify", "pack.txt", "--level", "2", "rdRl"},
       1,
       {"after the last move 1 target of 2 still lacks a block"}},
      {{"verify", "pack.txt", "--level", "2", "rdRlU"},
       1,
       {"move 5 ('U') pushes nothing: the cursor walks onto (10, 10) (after 1 push, 4 moves)"}},
      {{"verify", "line.brd", "r 2R"}, 0, {"line.brd: the solution solves it in 2 pushes, 3 moves"}},
      // Pushed past its target.
      {{"verify", "line.brd", "r3R"}, 1, {"after the last move 1 target of 1 still lacks a block"}},
      {{"verify", "pack.txt", "R"}, 2, {}, {}, "a SOLUTION is for one level"},
      {{"verify", "line.brd"}, 2, {}, {}, "verify needs a SOLUTION for a level file"},
      {{"verify", "pack.txt"}, 1, {}, {}, "no level carries a solution to verify"},
  };
  for (const RunCase& c : cases) {
    const ToolRun run = Tool(InDir(c.args));
    const std::string name = c.args.back();
    EXPECT_EQ(run.status, c.status) << name << "\n" << run.out << run.err;
    for (const std::string& part : c.present)
      EXPECT_TRUE(Has(run.out, part)) << name << ": " << part << "\n" << run.out;
    for (const std::string& part : c.absent) EXPECT_FALSE(Has(run.out, part)) << name << ": " << part;
    EXPECT_TRUE(Has(run.err, c.err)) << name << ": " << run.err;
  }
  // Every level that carries a solution, and JSON that parses.
  test::WriteBytes(File("solved.txt"),
                   "#####\n#@$.#\n#####\nSolution: R\n\n#####\n#@$.#\n#####\nSolution: Ru\n\n" +
                       std::string("#####\n#@$.#\n#####\n"));
  // The solution Ru counts as failed though its first move already fills the target: the u then
  // runs into the wall, and every move given has to be possible.
  const ToolRun all = Tool({"verify", File("solved.txt")});
  EXPECT_EQ(all.status, kToolLevelProblem);
  EXPECT_TRUE(Has(all.out, "3 levels: 1 solved by their solution, 1 not, 1 without a solution\n")) << all.out;
  const std::vector<test::JsonValue> lines =
      test::JsonLines(Tool({"verify", File("solved.txt"), "--json"}).out);
  // Two levels and the summary: the third level carries no solution and gets no line, only its
  // place in the summary's count.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["status"].string(), "solves");
  EXPECT_EQ(lines[1]["status"].string(), "failed");
  EXPECT_EQ(lines[1]["failed_move"].number(), 2);
  EXPECT_EQ(lines[2]["summary"]["without_solution"].number(), 1);
}

TEST(LevelStats, BoxLinesAreStraightRunsAndBoxChangesRunsOfOneBlock) {
  // Each push names the block's square before it moves, so a block pushed right from (5, 5) is at
  // (6, 5) for the next push. A push from there goes on with the same block, and with the same
  // line too if the direction is the same; a push from anywhere else begins a new line and a new
  // change.
  const struct {
    const char* name;
    std::vector<BlockPush> pushes;
    size_t lines, changes;
  } cases[] = {
      {"none", {}, 0, 0},
      {"one block straight on", {{{5, 5}, Direction::kRight}, {{6, 5}, Direction::kRight}}, 1, 1},
      {"one block round a corner", {{{5, 5}, Direction::kRight}, {{6, 5}, Direction::kDown}}, 2, 1},
      // The same square again is another block: the first moved on.
      {"two blocks in a row", {{{5, 5}, Direction::kRight}, {{5, 5}, Direction::kRight}}, 2, 2},
      {"back to the first block",
       {{{5, 5}, Direction::kRight}, {{3, 3}, Direction::kUp}, {{6, 5}, Direction::kRight}},
       3,
       3},
  };
  for (const auto& c : cases) {
    LevelStats stats;
    MeasureSolution(c.pushes, stats);
    EXPECT_EQ(stats.pushes, c.pushes.size()) << c.name;
    EXPECT_EQ(stats.boxLines, c.lines) << c.name;
    EXPECT_EQ(stats.boxChanges, c.changes) << c.name;
  }
}

TEST_F(CollectionCommands, StatsMeasureEachLevel) {
  // A block pushed up, then right round the corner: two lines, one block.
  test::WriteBytes(File("corner.txt"), "#####\n#@ .#\n# $ #\n#   #\n#####\n");
  // In corner.txt the target is the top right of 3 by 3 squares. A block in the left column or the
  // bottom row can never leave that wall, which makes 3 + 3 - 1 = 5 dead squares. For level 2 of
  // the pack, stats gives 5 moves (such as rRldR) where solve without --moves gives the 6 of
  // rdRluR, since stats looks for the fewest moves too.
  const std::vector<RunCase> cases = {
      // Floor: the 3 squares of the corridor; the start's square is dead (a
      // block there has no room behind it), the two without the target are
      // walled above and below.
      {{"stats", "pack.txt", "--level", "1"},
       0,
       {"pack.txt:1: 1 block, 1 target, 3 floor squares (1 dead, 2 in tunnels); 1 push (the fewest), 1 move "
        "(the fewest for 1 push), 1 box line, 1 box change; "}},
      {{"stats", "corner.txt"},
       0,
       {"corner.txt:1: 1 block, 1 target, 9 floor squares (5 dead, 0 in tunnels); 2 pushes (the fewest), 5 "
        "moves (the fewest for 2 pushes), 2 box lines, 1 box change;"}},
      {{"stats", "pack.txt", "--level", "2,4"},
       1,
       {"pack.txt:2: 2 blocks, 2 targets, 8 floor squares (2 dead, 0 in tunnels); 2 pushes (the fewest), 5 "
        "moves (the fewest for 2 pushes), 2 box lines, 2 box changes;",
        "pack.txt:4: 1 block, 1 target, 5 floor squares (3 dead, 0 in tunnels); unsolvable;",
        "  lines  changes  ", "2 levels: 1 solved"}},
  };
  for (const RunCase& c : cases) {
    const ToolRun run = Tool(InDir(c.args));
    std::string out = run.out;
    for (size_t at; (at = out.find(dir_.path().string() + "/")) != std::string::npos;) {
      out.erase(at, dir_.path().string().size() + 1);
    }
    EXPECT_EQ(run.status, c.status) << c.args[1] << "\n" << out << run.err;
    for (const std::string& part : c.present) EXPECT_TRUE(Has(out, part)) << part << "\n" << out;
  }
  const std::vector<test::JsonValue> lines =
      test::JsonLines(Tool({"stats", File("corner.txt"), "--json"}).out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["floor"].number(), 9);
  EXPECT_EQ(lines[0]["dead"].number(), 5);
  EXPECT_EQ(lines[0]["box_lines"].number(), 2);
  EXPECT_EQ(lines[0]["box_changes"].number(), 1);
  // After the d, R takes the block from the middle to the right column; d and r lead round below
  // it, and U puts it on the target.
  EXPECT_EQ(lines[0]["solution"].string(), "dRdrU") << "the fewest moves for the fewest pushes";
}

TEST_F(CollectionCommands, ImportRefusesBlocksOnTargetsUnlessToldToDropThem) {
  const ToolRun refused = Tool({"import", File("pack.txt"), "--level", "3", File("covered.brd")});
  EXPECT_EQ(refused.status, kToolLevelProblem);
  EXPECT_TRUE(Has(refused.err,
                  "level 3 (\"Covered\") has blocks on targets at (12, 10), which a level file "
                  "cannot hold; --drop-covered-targets"))
      << refused.err;
  // The whole refusal is a single line, and no level file is left behind.
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
  EXPECT_FALSE(std::filesystem::exists(File("covered.brd")));

  const ToolRun dropped =
      Tool({"import", File("pack.txt"), "--level", "3", "--drop-covered-targets", File("covered.brd")});
  EXPECT_EQ(dropped.status, kToolFine) << dropped.err;
  EXPECT_TRUE(Has(dropped.out,
                  "dropped the targets under the 1 block at (12, 10): plain blocks now, with 1 target "
                  "left to fill\n"))
      << dropped.out;
  // The level as it should be written, built by hand: 6 by 3 squares centred on the field fill
  // columns 8 to 13 and rows 9 to 11. The block at (12, 10) stays without its target, which leaves
  // two blocks for the one target at (11, 10).
  Board board;
  for (int x = 8; x <= 13; ++x) board.At(x, 9) = board.At(x, 11) = kWall;
  board.At(8, 10) = board.At(13, 10) = kWall;
  board.At(10, 10) = board.At(12, 10) = kBlock;
  board.At(11, 10) = kTargetMark;
  EXPECT_EQ(test::ReadBytes(File("covered.brd")), FormatLevelFile(9, 10, board));

  // A level without blocks on targets says whose it is.
  const ToolRun one = Tool({"import", File("pack.txt"), File("one.brd")});
  // Without --level the import takes the first level of the collection, and names it by its title
  // and its Author line.
  EXPECT_TRUE(Has(one.out, "imported level 1 of 5 (\"One\") by Ann from ")) << one.out;
}

TEST_F(CollectionCommands, RenderDrawsEachLevelIntoADirectory) {
  std::filesystem::create_directory(File("pics"));
  // One level that cannot be drawn does not stop the others: the pictures of levels 1 and 2 are
  // there, named after the collection and the level's number, and the status still tells of level
  // 3.
  const ToolRun run = Tool({"render", File("pack.txt"), "--level", "1-3", File("pics")});
  EXPECT_EQ(run.status, kToolBadInput) << "the game cannot load level 3";
  EXPECT_TRUE(std::filesystem::exists(File("pics/pack-1.png")));
  EXPECT_TRUE(std::filesystem::exists(File("pics/pack-2.png")));
  EXPECT_FALSE(std::filesystem::exists(File("pics/pack-3.png")));
  EXPECT_TRUE(
      Has(run.err, "pack.txt:3: the game cannot load it: a level file cannot hold its blocks on targets"));
  // The picture of a collection's level is the one of the level file
  // import makes of it, named after the collection.
  std::filesystem::create_directory(File("files"));
  ASSERT_EQ(Tool({"import", File("pack.txt"), File("files/pack.brd"), "--level", "2"}).status, kToolFine);
  ASSERT_EQ(Tool({"render", File("files/pack.brd"), File("two.png")}).status, kToolFine);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both pictures when they
  // differ.
  EXPECT_TRUE(test::ReadBytes(File("pics/pack-2.png")) == test::ReadBytes(File("two.png")));

  // Five pictures cannot go into one file, so a name that is no directory is refused.
  const ToolRun intoFile = Tool({"render", File("pack.txt"), File("all.png")});
  EXPECT_EQ(intoFile.status, kToolBadInput);
  EXPECT_TRUE(Has(intoFile.err, "rendering 5 levels needs a directory")) << intoFile.err;
}

}  // namespace
}  // namespace pw
