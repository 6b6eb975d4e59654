// pushwright-level's commands as a user runs them: outputs, messages and
// exit codes.

#include "level_tool/commands/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "board/level_file.h"
#include "level_tool/commands/render.h"
#include "platform/headless/dump.h"
#include "support/json_value.h"
#include "support/scripted_game.h"
#include "tool_run.h"

namespace pw {
namespace {

// A manual page's text with its escapes undone: "\-" a dash, no font
// changes.
std::string ManText(const std::string& page) {
  // Any other backslash is copied as it stands, including one at the very end of the page, which
  // the length checks keep from reading past the string.
  std::string text;
  for (size_t i = 0; i < page.size(); ++i) {
    // For example "\-\-solve" becomes "--solve", which is the form the option search in the test
    // below looks for.
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') {
      text += '-';
      ++i;
    } else if (page[i] == '\\' && i + 2 < page.size() && page[i + 1] == 'f') {
      // Skips the "f" and a one-letter font name, and the loop's own step then passes the last of
      // the three characters: "\fBcheck\fR" gives "check". A longer font name would leave its
      // remaining letters in the text.
      i += 2;
    } else {
      text += page[i];
    }
  }
  return text;
}

// A newcomer adds a command to the table: it fails here until the usage
// text, the guide and the manual page show the command and every option.
TEST(LevelToolDocs, EveryCommandAndOptionIsInTheUsageTheGuideAndTheManualPage) {
  // The guide and the manual page are read from the source tree when the test runs, so the tree
  // must still be there then. The usage text comes from the tool itself.
  const std::string source = PUSHWRIGHT_SOURCE_DIR;
  const struct {
    const char* place;
    std::string text;
    // Each place sets a command off in its own way, so the mark carries the line start, backquote
    // or macro around the name. Searching for the bare word would also match "check" in ordinary
    // prose. The lambdas capture nothing, which is what lets them convert to a plain function
    // pointer.
    std::string (*commandMark)(const std::string&);
  } places[] = {
      {"the usage text", Tool({"--help"}).out, [](const std::string& c) { return "\n  " + c + " "; }},
      {"docs/level-tool.md", test::ReadBytes(source + "/docs/level-tool.md"),
       [](const std::string& c) { return "`" + c + " "; }},
      {"data/man/pushwright-level.6", ManText(test::ReadBytes(source + "/data/man/pushwright-level.6")),
       [](const std::string& c) { return ".B pushwright-level " + c + "\n"; }},
  };
  const auto table = ToolCommandOptions();
  // An empty table would make the loops below run zero times and the test pass without looking at
  // anything.
  ASSERT_FALSE(table.empty());
  for (const auto& place : places) {
    ASSERT_FALSE(place.text.empty()) << place.place;
    for (const auto& [command, options] : table) {
      EXPECT_TRUE(Has(place.text, place.commandMark(command))) << place.place << " lacks " << command;
      for (const std::string& option : options) {
        // The option is searched for in the whole text, not in the part about its command. An
        // option that two commands share therefore counts for both once it is shown for either.
        EXPECT_TRUE(Has(place.text, "--" + option)) << place.place << " lacks " << command << " --" << option;
      }
    }
  }
}

// googletest builds a new fixture object for each test, so every test starts with its own
// directory holding line.brd and stuck.brd. Tests may overwrite or add files freely, but one that
// counts directory entries depends on SetUp writing exactly these two.
class LevelToolCommands : public testing::Test {
 protected:
  void SetUp() override {
    // Cursor at (7, 10), a block at (9, 10), its target at (11, 10).
    test::WriteLevel(dir_.path(), "line", {{"", "", "", "", "", "", "", "", "", "      @ $ ."}});
    // The same with the block in the corner at (2, 19).
    std::vector<std::string> rows(19);
    // Indexes count from 0 and squares from 1: rows[9] is y = 10, where index 6 puts the cursor at
    // x = 7 and index 9 the target at x = 10. rows[18] with index 1 is the corner (2, 19).
    rows[9] = "      @  .";
    rows[18] = " $";
    test::WriteLevel(dir_.path(), "stuck", {rows});
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  test::TempDir dir_;
};

TEST_F(LevelToolCommands, UsageMistakesExitWith2InOneLine) {
  // The first element names its type because nested braces alone give the compiler nothing to
  // deduce the list's type from. It is also a case of its own: running the tool with no arguments
  // is a usage mistake too.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"frobnicate"},
                                               {"check"},
                                               {"verify", "a", "b", "c"},
                                               {"check", "x", "--jobs", "0"},
                                               {"check", "x.txt", "--level", "2-1"},
                                               {"check", "x.txt", "--level", "1,"},
                                               {"solve", "x", "--json", "--quiet"},
                                               {"solve", "x", "--max-seconds", "0"},
                                               {"solve", "x", "--max-memory", "8"},
                                               {"solve", "x", "--any=yes"},
                                               {"generate"},
                                               {"generate", "room.txt", "--blocks", "0"},
                                               {"generate", "room.txt", "--tries", "many"},
                                               {"check", "x", "--fast"},
                                               {"import", "a.txt", "--spare", "#", "b.brd"},
                                               {"import", "a.txt", "--spare", "xy", "b.brd"},
                                               {"import", "a.txt", "--spare", "\xC3\xA9", "b.brd"}}) {
    // The files named here are never created, so the message must come from judging the arguments.
    // A complaint about an unreadable file would also exit with 2 but would lack the "Try" line.
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, kToolBadInput);
    // The leading newline in the expected text requires the message itself to stand on a line
    // before the hint.
    EXPECT_TRUE(Has(run.err, "\nTry 'pushwright-level --help' for more information.\n")) << run.err;
    EXPECT_FALSE(Has(run.err, "usage:")) << run.err;
  }
  // A SpareBlock character is refused by what is wrong with it.
  for (const auto& [spare, says] :
       {std::pair<std::string, std::string>{"#", "one character that the notation does not"},
        {"xy", "a single ASCII character"},
        {"\xC3\xA9", "a single ASCII character"}}) {
    const ToolRun run = Tool({"import", "a.txt", "--spare", spare, "b.brd"});
    EXPECT_TRUE(Has(run.err, "--spare needs " + says)) << run.err;
  }
  // A request for help wins over the rest of the line: "check" without a file and "export" with
  // three names would not run as commands, yet both exit with 0 here.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"help"}, {"check", "--help"}, {"export", "-h", "x", "y", "z"}}) {
    const ToolRun help = Tool(args);
    EXPECT_EQ(help.status, kToolFine) << args[0];
    EXPECT_TRUE(Has(help.out, "Exit status: 0 fine, 1 the level has a problem, 2 bad usage"));
  }
}

TEST_F(LevelToolCommands, CheckReportsPerFileAndExitsByTheWorstFile) {
  ToolRun run = Tool({"check", File("line.brd")});
  EXPECT_EQ(run.status, kToolFine);
  EXPECT_EQ(run.out, File("line.brd") + ": ok\n");

  // The fixture's line level needs its block moved from x = 9 to x = 11, hence 2 pushes. One good
  // file and one with a problem give status 1, whichever order they are named in.
  run = Tool({"check", File("line.brd"), File("stuck.brd"), "--solve"});
  EXPECT_EQ(run.status, kToolLevelProblem);
  EXPECT_TRUE(Has(run.out, File("line.brd") + ": ok, solvable in 2 pushes (the fewest)\n"));
  EXPECT_TRUE(Has(run.out, File("stuck.brd") + ": the block at (2, 19) can never move\n")) << run.out;
  EXPECT_TRUE(Has(run.out, File("stuck.brd") + ": unsolvable: ")) << run.out;

  // The missing file is named first to show that check goes on to the files after it, while the
  // exit status still remembers the failure: 2 outranks the 0 of line.brd.
  run = Tool({"check", File("missing.brd"), File("line.brd")});
  EXPECT_EQ(run.status, kToolBadInput);
  EXPECT_TRUE(Has(run.err, "cannot read " + File("missing.brd")));
  EXPECT_TRUE(Has(run.out, File("line.brd") + ": ok"));
}

// --json keeps the findings about the file's writing apart (file_findings,
// the first of findings), so that a program can tell a file the game never
// wrote from a level with problems of its design.
TEST_F(LevelToolCommands, CheckJsonNamesTheFindingsAboutTheFilesWriting) {
  std::string bytes = test::ReadBytes(File("stuck.brd"));
  // Each pass removes the CR of the first CR LF left and keeps its LF, until none is found. The
  // level stays the same and only its line ends change, so any new finding must be about the
  // writing.
  for (size_t i; (i = bytes.find("\r\n")) != std::string::npos;) bytes.erase(i, 1);
  test::WriteBytes(File("lf.brd"), bytes);
  const ToolRun run = Tool({"check", "--json", File("stuck.brd"), File("lf.brd")});
  const std::vector<test::JsonValue> lines = test::JsonLines(run.out);
  // Two files give three lines of JSON. The first two belong to the files in the order of the
  // arguments, which the indexes below rely on.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0]["file_findings"].array().size(), 0u) << run.out;
  const auto& design = lines[0]["findings"].array();
  ASSERT_FALSE(design.empty()) << run.out;
  const auto& file = lines[1]["file_findings"].array();
  ASSERT_EQ(file.size(), 1u) << run.out;
  // The count covers the whole file: all 421 line ends lost their CR above. A change to the number
  // of lines in the level format changes this text.
  EXPECT_EQ(file[0].string(), "421 line ends are not CR LF (421 LF alone, 0 CR alone), the first on line 1");
  // The file's findings first, then the same findings about the level.
  const auto& all = lines[1]["findings"].array();
  // Exactly one finding more than stuck.brd has: the line ends add their own and must not hide or
  // alter those about the level.
  ASSERT_EQ(all.size(), design.size() + 1) << run.out;
  EXPECT_EQ(all[0].string(), file[0].string());
  for (size_t i = 0; i < design.size(); ++i) EXPECT_EQ(all[i + 1].string(), design[i].string());
}

// A position in play with a block pushed home, which no level file holds:
// --covered-targets puts the targets under the file's blocks, for every
// command that checks or solves.
TEST_F(LevelToolCommands, CoveredTargetsStandUnderTheLevelFilesBlocks) {
  // The line level with its block home: no target in the file.
  test::WriteLevel(dir_.path(), "home", {{"", "", "", "", "", "", "", "", "", "      @   $"}});
  // A collection in text notation, used at the end of the test. Its block stands at column 3 of
  // row 2, so "3,2" is a fitting place and only the kind of file can be the reason for the
  // refusal.
  test::WriteBytes(File("room.txt"), "#####\n#@$.#\n#####\n");
  // The line level has a block at (9, 10) and a target at (11, 10). Covering 9,10 makes two
  // targets for one block, which cannot be solved; naming 11,10 twice adds nothing, so the level
  // still takes 2 pushes. Both spellings of the option, with "=" and with a space, are in use.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole of it, or part of it when it ends in no line end
  } cases[] = {
      {{"check", "--solve", "home.brd"},
       kToolFine,
       "home.brd: note: no targets: the first space key in game mode reports the level solved\n"
       "home.brd: ok, solvable in 0 pushes (the fewest)\n"},
      {{"check", "--solve", "--covered-targets", "11,10", "home.brd"},
       kToolFine,
       "home.brd: ok, solvable in 0 pushes (the fewest)\n"},
      // The block home and the file's own target still to fill.
      {{"check", "--covered-targets", "9,10", "line.brd"},
       kToolLevelProblem,
       "line.brd: 2 targets but only 1 counting block (code 2): the level cannot be solved\n"},
      {{"solve", "--covered-targets=9,10:11,10", "line.brd"}, kToolLevelProblem, "line.brd: unsolvable: "},
      // A target the file has already is no second one.
      {{"solve", "--covered-targets", "11,10:11,10", "line.brd"},
       kToolFine,
       "line.brd: 2 pushes (the fewest)"},
      {{"verify", "--covered-targets", "11,10", "home.brd", "l"},
       kToolFine,
       "home.brd: the solution solves it"},
  };
  // The table holds bare file names because the directory differs from run to run. They are turned
  // into paths here, and the paths are cut out of the output again before it is compared.
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.back() = File(args.back());
    // In verify the solution "l" comes last and the file before it, so the arguments are rebuilt
    // from the table, discarding the path the line above made out of "l".
    if (c.args[0] == "verify") args = {c.args[0], c.args[1], c.args[2], File(c.args[3]), c.args[4]};
    const ToolRun run = Tool(args);
    std::string out = run.out;
    // Without this the expected texts could not be constants, since each report begins with the
    // full path of its file.
    for (size_t at; (at = out.find(dir_.path().string() + "/")) != std::string::npos;) {
      out.erase(at, dir_.path().string().size() + 1);
    }
    const std::string name = c.args[c.args.size() - 2];
    EXPECT_EQ(run.status, c.status) << name << "\n" << out << run.err;
    // A text ending in a newline must be the whole output, which also proves that no further note
    // was printed: the second case shows the "no targets" note gone. The other texts stop mid-line
    // or leave out what follows.
    if (c.out.ends_with("\n")) {
      EXPECT_EQ(out, c.out) << name;
    } else {
      EXPECT_TRUE(Has(out, c.out)) << name << "\n" << out;
    }
  }
  // Columns 0 and 21 lie just outside the board at either end. The next three are malformed: a
  // lone number, three numbers, and a colon with nothing after it. The last is well formed but
  // cannot go with --script, as a script has the game load the file by name and the file lacks
  // these targets.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--covered-targets", "0,5"},
                                               {"--covered-targets", "21,3"},
                                               {"--covered-targets", "3"},
                                               {"--covered-targets", "3,4,5"},
                                               {"--covered-targets", "3,4:"},
                                               {"--covered-targets", "3,4", "--script", File("out.txt")}}) {
    std::vector<std::string> all = {"solve", File("home.brd")};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun run = Tool(all);
    EXPECT_EQ(run.status, kToolBadInput) << args[1];
    EXPECT_TRUE(Has(run.err, "--covered-targets")) << run.err;
  }
  const ToolRun collection = Tool({"check", "--covered-targets", "3,2", File("room.txt")});
  EXPECT_EQ(collection.status, kToolBadInput);
  EXPECT_TRUE(Has(collection.err, "--covered-targets is for level files")) << collection.err;
}

TEST_F(LevelToolCommands, SolvePrintsPushesMovesArrowsAndWritesAScript) {
  // The cursor walks from x = 7 to 8, then pushes the block from 9 to 10 and from 10 to 11. That
  // is 3 moves of which 2 push, shown as "rRR" with a small letter for the walk and capitals for
  // the pushes.
  const ToolRun run = Tool({"solve", File("line.brd"), "--script", File("line.txt")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_TRUE(Has(run.out, File("line.brd") + ": 2 pushes (the fewest), 3 moves (")) << run.out;
  EXPECT_TRUE(Has(run.out, "\nrRR\n")) << run.out;
  // The script opens with lines that are not compared here, so the comparison starts at "key l".
  // If that were absent, find would return npos and substr would throw, which fails the test as
  // well.
  EXPECT_EQ(test::ReadBytes(File("line.txt")).substr(test::ReadBytes(File("line.txt")).find("key l")),
            "key l\nline line\nright\nright\nright\nspace\n");

  const ToolRun stuck = Tool({"solve", File("stuck.brd")});
  EXPECT_EQ(stuck.status, kToolLevelProblem);
  EXPECT_TRUE(Has(stuck.out, "unsolvable"));
}

TEST_F(LevelToolCommands, AScriptIsWrittenOnlyForALevelTheGameLoadsByItsTypedName) {
  // The script types the name at the game's "? " prompt, which keeps what
  // the name rules and the prompt's own reading leave of it.
  const std::string bytes = test::ReadBytes(File("line.brd"));
  // Each name holds the same good level bytes, so the name alone can cause the refusal. Spaces are
  // refused at the start and before the extension, but the "with space" case below shows that one
  // inside the name is fine.
  for (const std::string name : {"two.dots.brd", "noextension", " leading.brd", "trailing .brd", "a,b.brd",
                                 "\"quoted.brd", "new\nline.brd", "star*.brd"}) {
    test::WriteBytes(File(name), bytes);
    const ToolRun run = Tool({"solve", File(name), "--script", File("script.txt")});
    EXPECT_EQ(run.status, kToolBadInput) << name;
    EXPECT_TRUE(Has(run.err, "--script needs a level file NAME.brd")) << name << ": " << run.err;
    // The refusal has to come before anything is written. A script left behind by one name would
    // also make the check fail for the names after it.
    EXPECT_FALSE(std::filesystem::exists(File("script.txt"))) << name;
  }
  test::WriteBytes(File("with space.brd"), bytes);
  const ToolRun run = Tool({"solve", File("with space.brd"), "--script", File("script.txt")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_TRUE(Has(test::ReadBytes(File("script.txt")), "\nline with space\n"));
}

TEST_F(LevelToolCommands, AnOutputThatIsTheInputFileIsRefusedAndTheInputKept) {
  // A completed name ("render level1.brd level1.<Tab>") would replace the
  // level with a picture of it.
  test::WriteBytes(File("pack.txt"), "#####\n#@$.#\n#####\n");
  // The link gives the level a second path with a different name, so comparing path texts would
  // miss it. "./line.brd" below tests the same for another spelling of one path.
  ASSERT_EQ(::symlink(File("line.brd").c_str(), File("link.brd").c_str()), 0);
  const std::string level = test::ReadBytes(File("line.brd"));
  const std::string pack = test::ReadBytes(File("pack.txt"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"render", "line.brd", "line.brd"},
                                               {"export", "line.brd", "./line.brd"},
                                               {"export", "line.brd", "link.brd"},
                                               {"solve", "line.brd", "--script", "line.brd"},
                                               {"solve", "line.brd", "--animate", "line.brd"},
                                               {"import", "pack.txt", "pack.txt"}}) {
    std::vector<std::string> inDir;
    // Arguments with a dot are file names and get the test's directory; commands and options have
    // none and pass unchanged. A new case must keep to this.
    for (const std::string& arg : args) inDir.push_back(arg.find('.') != std::string::npos ? File(arg) : arg);
    const ToolRun run = Tool(inDir);
    EXPECT_EQ(run.status, kToolBadInput) << args[0] << " " << args.back();
    EXPECT_TRUE(Has(run.err, "it is the input file")) << run.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole level twice.
    EXPECT_TRUE(test::ReadBytes(File("line.brd")) == level) << args[0] << " " << args.back();
    EXPECT_EQ(test::ReadBytes(File("pack.txt")), pack);
  }
}

TEST_F(LevelToolCommands, ATimeLimitTooLongToCountIsNoLimit) {
  // level3 takes well under a second; a limit past what the clock can count
  // must not turn into one that has passed already.
  const std::string level = std::string(PUSHWRIGHT_LEVELS_DIR) + "/level3.brd";
  // In nanoseconds 1e10 seconds is 1e19, more than the roughly 9.2e18 a signed 64-bit count can
  // hold. 1e300 is far beyond any integer type, and "inf" has no integer value at all, so a
  // conversion before the range check would go wrong.
  for (const char* seconds : {"1e10", "1e300", "inf"}) {
    const ToolRun run = Tool({"solve", level, "--max-seconds", seconds});
    EXPECT_EQ(run.status, kToolFine) << seconds << ": " << run.err;
    EXPECT_FALSE(Has(run.out, "time limit")) << seconds << ": " << run.out;
  }
}

TEST_F(LevelToolCommands, SolveAnyTellsWhatIsKnownOfTheFewest) {
  // Two blocks, the upper one three pushes from the lower target, the lower
  // one three from the upper: the first solution found is longer than the
  // fewest, which --any does not look for.
  test::WriteLevel(dir_.path(), "two", {{"", "", "", "", "", "", "", "       $ .", "      @", "       $ ."}});
  // Rows 8 and 10 each have a block at x = 8 and a target at x = 10. Each block needs 2 pushes to
  // the nearest target, so no solution can take fewer than 4, and a solution of 4 found under
  // --any is reported as the fewest.
  const ToolRun any = Tool({"solve", "--any", File("two.brd")});
  EXPECT_EQ(any.status, kToolFine) << any.err;
  EXPECT_TRUE(Has(any.out, File("two.brd") + ": 4 pushes (the fewest), ")) << any.out;

  // The ordinary search must arrive at the same 4 pushes, here with a memory limit of 64, where
  // the usage test has 8 refused.
  const ToolRun fewest = Tool({"solve", File("two.brd"), "--max-memory", "64"});
  EXPECT_EQ(fewest.status, kToolFine) << fewest.err;
  EXPECT_TRUE(Has(fewest.out, ": 4 pushes (the fewest), ")) << fewest.out;
}

TEST_F(LevelToolCommands, GenerateWritesALevelThatImportsAndSolves) {
  test::WriteBytes(
      File("room.txt"),
      "; a room\nHall\n##########\n#@       #\n#  #  #  #\n#        #\n#  #  #  #\n#        #\n##########\n");
  const ToolRun run = Tool({"generate", File("room.txt"), "--blocks", "3", "--tries", "3", File("made.txt")});
  ASSERT_EQ(run.status, kToolFine) << run.err;
  const std::string made = test::ReadBytes(File("made.txt"));
  // rfind with position 0 can match only at the start, so this asks whether the file begins with
  // the comment.
  EXPECT_EQ(made.rfind("; made by pushwright-level generate from Hall, seed ", 0), 0u) << made;
  EXPECT_TRUE(Has(made, "\nHall ")) << made;
  // The generated file goes through import first, which shows that it is valid notation, and solve
  // then works on the resulting level file.
  ASSERT_EQ(Tool({"import", File("made.txt"), File("made.brd")}).status, kToolFine);
  const ToolRun solved = Tool({"solve", File("made.brd")});
  EXPECT_EQ(solved.status, kToolFine);
  // The pushes the comment promises.
  const size_t from = made.find(": ") + 2;
  // The number is cut out between the first ": " of the comment and the " push" after it: "...: 12
  // pushes" gives "12", and ": 12 push" is looked for in the solver's report. This works because
  // the title "Hall" has no ": " in it. Stopping at "push" fits both one push and several.
  EXPECT_TRUE(Has(solved.out, ": " + made.substr(from, made.find(" push", from) - from) + " push"))
      << made << solved.out;

  // The room is 8 by 5 squares inside its outer walls, less 4 inner wall squares, which leaves 36
  // including the player's. 40 blocks can never fit. The command line itself is valid, so the
  // status is 1 and not 2.
  const ToolRun small = Tool({"generate", File("room.txt"), "--blocks", "40"});
  EXPECT_EQ(small.status, kToolLevelProblem);
  EXPECT_TRUE(Has(small.err, "too little floor for 40 blocks")) << small.err;
}

TEST_F(LevelToolCommands, UnreadableInputExitsWith2) {
  // This begins like a level file but ends after two lines, so it can be opened and yet not read
  // as a level. Both kinds of failure must give the same status.
  test::WriteBytes(File("short.brd"), " 3            5 \r\n 1 \r\n");
  for (const char* command : {"solve", "export"}) {
    for (const char* name : {"missing.brd", "short.brd"}) {
      const ToolRun run = Tool({command, File(name)});
      EXPECT_EQ(run.status, kToolBadInput) << command << " " << name;
      EXPECT_FALSE(run.err.empty());
    }
  }
  // render and import are run apart from the loop because they are given an output name as well.
  EXPECT_EQ(Tool({"render", File("short.brd"), File("out.png")}).status, kToolBadInput);
  EXPECT_EQ(Tool({"import", File("missing.txt"), File("out.brd")}).status, kToolBadInput);
}

TEST_F(LevelToolCommands, ImportWritesTheLevelOrRefusesWith1) {
  test::WriteBytes(File("pack.txt"), "One\n#####\n#@$.#\n#####\n\nTwo\n####\n#@ #\n####\n");
  // Without --level the outcome would not show that the option picks a level, so the report must
  // name both the number and the title.
  ToolRun run = Tool({"import", File("pack.txt"), "--level", "1", File("one.brd")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_TRUE(Has(run.out, "imported level 1 of 2 (\"One\")"));
  // 5 x 3 squares, centred: columns 8..12, rows 9..11.
  Board board;
  // The expected level is built by hand: the row "#@$.#" starts at x = 8, which puts the player at
  // 9, the block at 10 and the target at 11. The cursor is not part of the Board and goes to
  // FormatLevelFile separately.
  board.At(10, 10) = kBlock;
  board.At(11, 10) = kTargetMark;
  for (int x = 8; x <= 12; ++x) board.At(x, 9) = board.At(x, 11) = kWall;
  board.At(8, 10) = board.At(12, 10) = kWall;
  EXPECT_EQ(test::ReadBytes(File("one.brd")), FormatLevelFile(9, 10, board));

  // Asking for a level the file does not hold is bad input and exits with 2. A level that is there
  // but has no player is a problem of the level and exits with 1, and then no output file may
  // appear.
  run = Tool({"import", File("pack.txt"), "--level", "3", File("three.brd")});
  EXPECT_EQ(run.status, kToolBadInput);
  EXPECT_TRUE(Has(run.err, "holds only 2 levels"));

  test::WriteBytes(File("bad.txt"), "#####\n# $.#\n#####\n");
  run = Tool({"import", File("bad.txt"), File("bad.brd")});
  EXPECT_EQ(run.status, kToolLevelProblem);
  EXPECT_TRUE(Has(run.err, "no player"));
  EXPECT_FALSE(std::filesystem::exists(File("bad.brd")));
}

TEST_F(LevelToolCommands, ExportWritesTheNotationToAFileOrStandardOutput) {
  ToolRun run = Tool({"export", File("line.brd")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  // The title is the file's name without directory or extension; "; line" and its newline are 7
  // characters.
  EXPECT_EQ(run.out.substr(0, 7), "; line\n");
  EXPECT_TRUE(Has(run.out, "@ $ .")) << run.out;
  run = Tool({"export", File("line.brd"), File("line.txt")});
  EXPECT_EQ(run.status, kToolFine);
  EXPECT_TRUE(Has(test::ReadBytes(File("line.txt")), "@ $ ."));
}

TEST_F(LevelToolCommands, RenderWritesTheScreenAsPng) {
  const ToolRun run = Tool({"render", File("line.brd"), File("line.png")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  const std::string png = test::ReadBytes(File("line.png"));
  // A PNG file starts with a byte that is not text, and the three letters follow it.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(Tool({"render", File("line.brd"), File("no/such/dir/x.png")}).status, kToolBadInput);
}

// Two outputs that are one file would leave only the second (the script
// lost to the picture), whatever the spelling: refused before the search,
// as the pair on standard output is, and nothing is written.
TEST_F(LevelToolCommands, TwoOutputsThatAreOneFileAreRefused) {
  std::filesystem::create_directory(File("sub"));
  test::WriteBytes(File("kept.txt"), "earlier");
  ASSERT_EQ(::link(File("kept.txt").c_str(), File("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink(File("kept.txt").c_str(), File("soft.txt").c_str()), 0);
  ASSERT_EQ(::symlink(File("sub").c_str(), File("linked").c_str()), 0);
  // new.txt does not exist yet, so its pairs can be matched only by resolving the directory and
  // comparing the name. kept.txt and hard.txt are two names of one existing file, which no
  // resolving of paths reveals; only the file's identity does. The links cover the mixtures.
  const struct {
    const char* script;
    const char* animation;
  } cases[] = {
      {"new.txt", "new.txt"},        {"new.txt", "./new.txt"},
      {"new.txt", "sub/../new.txt"}, {"sub/new.txt", "linked/new.txt"},
      {"kept.txt", "kept.txt"},      {"kept.txt", "hard.txt"},
      {"soft.txt", "kept.txt"},      {"hard.txt", "soft.txt"},
  };
  for (const auto& c : cases) {
    const ToolRun run =
        Tool({"solve", File("line.brd"), "--script", File(c.script), "--animate", File(c.animation)});
    EXPECT_EQ(run.status, kToolBadInput) << c.script << " " << c.animation;
    EXPECT_TRUE(Has(run.err, "--script and --animate name the same file")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("new.txt"))) << c.script << " " << c.animation;
    EXPECT_FALSE(std::filesystem::exists(File("sub/new.txt"))) << c.script << " " << c.animation;
    // hard.txt and soft.txt lead to the same contents, so this one check covers all the existing
    // names.
    EXPECT_EQ(test::ReadBytes(File("kept.txt")), "earlier") << c.script << " " << c.animation;
  }
  // Two files side by side are two outputs.
  const ToolRun run =
      Tool({"solve", File("line.brd"), "--script", File("new.txt"), "--animate", File("sub/new.txt")});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_EQ(test::ReadBytes(File("new.txt")).substr(0, 2), "# ");
  EXPECT_EQ(test::ReadBytes(File("sub/new.txt")).substr(0, 3), "GIF");
}

// "-" is standard input or output wherever a file is read or written; a
// command's own report then goes to standard error, so that standard output
// holds the file alone.
TEST_F(LevelToolCommands, ADashIsStandardInputOrOutput) {
  const std::string line = test::ReadBytes(File("line.brd"));
  // The second argument of Tool is what the command reads from standard input.
  ToolRun run = Tool({"check", "-"}, line);
  EXPECT_EQ(run.status, kToolFine);
  EXPECT_EQ(run.out, "-: ok\n");

  run = Tool({"export", "-", "-"}, line);
  EXPECT_EQ(run.status, kToolFine) << run.err;
  // With no file name to take a title from, the "-" itself becomes the title.
  EXPECT_EQ(run.out.substr(0, 4), "; -\n");
  const std::string notation = "#####\n#@$.#\n#####\n";
  run = Tool({"import", "-", "-"}, notation);
  EXPECT_EQ(run.status, kToolFine) << run.err;
  test::WriteBytes(File("pack.txt"), notation);
  ASSERT_EQ(Tool({"import", File("pack.txt"), File("pack.brd")}).status, kToolFine);
  // The output must match, byte for byte, what the same import writes to a file; a report mixed
  // into it would break the equality.
  EXPECT_EQ(run.out, test::ReadBytes(File("pack.brd")));
  EXPECT_EQ(run.err, "imported level 1 of 1 from - into -\n");

  run = Tool({"render", File("line.brd"), "-"});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_EQ(run.out.substr(1, 3), "PNG");

  run = Tool({"solve", File("line.brd"), "--script", "-"});
  EXPECT_EQ(run.status, kToolFine) << run.err;
  EXPECT_EQ(run.out.substr(0, 2), "# ") << "the script alone";
  EXPECT_TRUE(Has(run.err, ": 2 pushes (the fewest), 3 moves")) << run.err;

  // The script types the level's name in the game, and a level from standard input has none. A
  // dash for the script itself, as above, is fine.
  run = Tool({"solve", "-", "--script", File("x.txt")}, line);
  EXPECT_EQ(run.status, kToolBadInput);
  EXPECT_TRUE(Has(run.err, "--script needs the level's file, not standard input")) << run.err;
}

// Every output replaces its file as a save does: the mode of the file
// replaced stays, and nothing else is left in the directory.
TEST_F(LevelToolCommands, OutputsReplaceTheirFileAndKeepItsMode) {
  test::WriteBytes(File("pack.txt"), "#####\n#@$.#\n#####\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", File("pack.txt"), File("out")},
        {"export", File("line.brd"), File("out")},
        {"solve", File("line.brd"), "--script", File("out")},
        {"render", File("line.brd"), File("out")}}) {
    // The old contents are put back in every round, so that the output of the command before
    // cannot pass for this one's. Mode 0600 is narrower than the 0644 a new file gets under the
    // common umask, so a replacement that ignored the old mode would show.
    test::WriteBytes(File("out"), "earlier");
    ::chmod(File("out").c_str(), 0600);
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, kToolFine) << args[0] << ": " << run.err;
    EXPECT_NE(test::ReadBytes(File("out")), "earlier") << args[0];
    EXPECT_EQ(std::filesystem::status(File("out")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << args[0];
    // The four are line.brd and stuck.brd from SetUp, pack.txt and out. A temporary file left
    // behind would make it five, and so would any file added to the fixture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 4) << args[0];
  }
}

// render draws exactly what the game shows after its start-up load.
TEST_F(LevelToolCommands, RenderIsTheScreenOfTheGameAfterLoading) {
  // The game and RenderLevel both read this copy, so any difference between the pictures comes
  // from the drawing and not from the level.
  std::filesystem::copy_file(File("stuck.brd"), File("level1.brd"));
  test::ScriptedGame game("", dir_.path());
  ASSERT_EQ(game.Run(), std::nullopt);
  const Framebuffer rendered = RenderLevel(ReadLevelSource(File("level1.brd")));
  // memcmp counts bytes, and the length given is the number of pixels on the screen.
  EXPECT_EQ(std::memcmp(rendered.data(), game.screen().data(), kScreenWidth * kScreenHeight), 0);
}

}  // namespace
}  // namespace pw
