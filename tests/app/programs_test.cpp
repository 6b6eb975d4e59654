// Every program's command line as a user meets it: --help and --version on
// standard output with status 0, a mistake as one line and a pointer to
// --help on standard error with status 2, nothing else printed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "command_line/version.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::string& redirect = "") {
  TempDir dir;
  const std::string command = "cd " + dir.path().string() + " && " + program + " " + arguments + " >" +
                              dir.File("out") + " 2>" + dir.File("err") + " " + redirect;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir.path() / "out"),
          ReadBytes(dir.path() / "err")};
}

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {
#ifdef PUSHWRIGHT_PROGRAM
    {"pushwright", PUSHWRIGHT_PROGRAM},
#endif
    {"pushwright-level", PUSHWRIGHT_LEVEL_PROGRAM},
    {"pushwright-replay", PUSHWRIGHT_REPLAY_PROGRAM}};

TEST(Programs, AnswerHelpAndVersion) {
  for (const Program& program : kPrograms) {
    for (const char* help : {"--help", "-h", "--he"}) {
      const ProgramRun run = RunProgram(program.path, help);
      EXPECT_EQ(run.status, 0) << program.name << " " << help;
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + program.name + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
    }
    const ProgramRun version = RunProgram(program.path, "--version");
    EXPECT_EQ(version.status, 0) << program.name;
    EXPECT_EQ(version.out, std::string(program.name) + " " + kProjectVersion + "\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(Programs, ReportAMistakeInOneLineWithStatus2) {
  const struct {
    const char* program;
    const char* arguments;
    const char* problem;
  } cases[] = {
      {PUSHWRIGHT_LEVEL_PROGRAM, "", "no command given"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "frobnicate", "unknown command 'frobnicate'"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "--fast", "unknown option '--fast'"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "check", "check needs one or more level files or collections"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "check x.brd --fast", "unknown option '--fast'"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve x.brd --max-seconds", "option '--max-seconds' needs a value"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve x.brd --max-seconds=0",
       "--max-seconds needs a number of seconds greater than 0"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "verify a.brd b c",
       "too many operands for verify: 'c' (it takes a level file or collection and at most one solution)"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve a.txt --level 3-1",
       "--level needs level numbers from 1: N, N-M, or a list N,M-K"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "import a.txt --spare '#' b.brd",
       "--spare needs one character that the notation does not use already"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "import --level 0 a.txt b.brd", "--level needs a level number from 1"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "", "no script given"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "a b", "only one script can be given"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --dir", "option '--dir' needs a value"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --clock 25:00:00", "--clock needs HH:MM:SS"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --free-bytes=-1", "--free-bytes needs a whole number of bytes"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "--frob s", "unknown option '--frob'"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --animate a.gif --speed 0", "--speed needs a factor from 0.1 to 100"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --speed 2", "--speed needs --animate"},
      {PUSHWRIGHT_REPLAY_PROGRAM, "s --max-dumps 1e3", "--max-dumps needs a whole number"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve x.brd --animate a.gif --speed fast",
       "--speed needs a factor from 0.1 to 100"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve x.brd --speed 2", "--speed needs --animate"},
      {PUSHWRIGHT_LEVEL_PROGRAM, "solve x.brd --script - --animate -",
       "--script and --animate cannot both be standard output"},
#ifdef PUSHWRIGHT_PROGRAM
      {PUSHWRIGHT_PROGRAM, "levels other", "only one level directory can be given"},
      {PUSHWRIGHT_PROGRAM, "--frob", "unknown option '--frob'"},
#endif
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
    const ProgramRun run = RunProgram(c.program, c.arguments);
    EXPECT_EQ(run.status, 2) << name << " " << c.arguments;
    EXPECT_EQ(run.err, name + ": " + c.problem + "\nTry '" + name + " --help' for more information.\n")
        << name << " " << c.arguments;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Programs, ReportAStandardOutputThatCannotBeWritten) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const Program& program : kPrograms) {
    const ProgramRun run = RunProgram(program.path, "--help", ">/dev/full");
    EXPECT_EQ(run.status, 2) << program.name;
    EXPECT_EQ(run.err,
              std::string(program.name) + ": cannot write standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace pw::test
