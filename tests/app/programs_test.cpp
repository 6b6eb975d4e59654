// Every program's command line as a user meets it: --help and --version on
// standard output with status 0, a mistake as one line and a pointer to
// --help on standard error with status 2, nothing else printed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_line/version.h"
#include "os/shown_text.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

// The status stays -1 for a program that did not exit by itself, which no expected status matches.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program through the shell in a fresh directory and reads back what it printed. The
// arguments are shell text, so a case quotes its own special characters, as in --spare '#'. The
// shell changes directory first, so a relative program path would be looked up from the temporary
// directory.
ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::string& redirect = "") {
  TempDir dir;
  // The extra redirection comes last because the shell applies them from left to right:
  // ">/dev/full" then replaces the output file, which is still created and reads back empty.
  const std::string command = "cd " + dir.path().string() + " && " + program + " " + arguments + " >" +
                              dir.File("out") + " 2>" + dir.File("err") + " " + redirect;
  // std::system gives a wait status, not an exit status, so it has to be unpacked before it can be
  // compared.
  const int raw = std::system(command.c_str());
  // Both files are read into strings before the temporary directory goes out of scope.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir.path() / "out"),
          ReadBytes(dir.path() / "err")};
}

// The name is what the program calls itself in its output; the path comes from a macro that the
// build defines.
struct Program {
  const char* name;
  const char* path;
};

// The game itself is covered only where the build defines its path; the two tools are needed in
// each build of these tests.
const Program kPrograms[] = {
#ifdef PUSHWRIGHT_PROGRAM
    {"pushwright", PUSHWRIGHT_PROGRAM},
#endif
    {"pushwright-level", PUSHWRIGHT_LEVEL_PROGRAM},
    {"pushwright-replay", PUSHWRIGHT_REPLAY_PROGRAM}};

TEST(Programs, AnswerHelpAndVersion) {
  for (const Program& program : kPrograms) {
    // "--he" checks that the programs accept abbreviations as the shared parser does.
    for (const char* help : {"--help", "-h", "--he"}) {
      const ProgramRun run = RunProgram(program.path, help);
      EXPECT_EQ(run.status, 0) << program.name << " " << help;
      // Searching backwards from position 0 can match only at the start, so 0 means that the
      // output begins with the usage line.
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + program.name + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
    }
    const ProgramRun version = RunProgram(program.path, "--version");
    EXPECT_EQ(version.status, 0) << program.name;
    EXPECT_EQ(version.out, std::string(program.name) + " " + kProjectVersion + "\n");
    EXPECT_EQ(version.err, "");
  }
}

// Input that a message quotes (a keyword of a script, a file name, an
// option, a command, a name from a recording) is someone else's bytes: in
// every program it reaches the terminal with its control bytes named and
// cut short, never as the bytes themselves.
TEST(Programs, QuoteInputWithItsControlBytesNamedAndCutShort) {
  const std::string replay = PUSHWRIGHT_REPLAY_PROGRAM;
  const std::string level = PUSHWRIGHT_LEVEL_PROGRAM;
  // Pipes a board of three rows into the import command. The text ends with a space so that a case
  // can append the file to write, as in "level1.brd && ...". The raw strings leave quotes and
  // backslashes for the shell to interpret.
  const std::string aLevel = R"sh(printf '#####\n#@$.#\n#####\n' | )sh" + level + " import - ";
  struct Case {
    std::string command;  // run by sh in an empty directory
    std::string shown;    // what its standard output and error must hold
  };
  // printf in the shell takes octal, the messages name bytes in decimal: \033 is 27, \007 is 7 and
  // \233 is 155. \302\233 is the pair 194 155, valid UTF-8 for a C1 control, so being well formed
  // is not enough to be shown as it is.
  std::vector<Case> cases = {
      {R"sh(printf '\033]0;pwned\007\033[2J\n' | )sh" + replay + " -",
       "unknown keyword '<byte 27>]0;pwned<byte 7><byte 27>[2J'"},
      {"head -c 16777000 /dev/zero | tr '\\0' a | " + replay + " -", "unknown keyword 'aaaa"},
      {replay + R"sh( "$(printf 'no\033[2Jsuch\233')")sh", "cannot read no<byte 27>[2Jsuch<byte 155>: "},
      {replay + R"sh( s "$(printf -- '--\033x')")sh", "unknown option '--<byte 27>x'"},
      {replay + R"sh( --dir "$(printf 'd\033')" -)sh", "d<byte 27> is not a directory"},
      {R"sh(printf 'r\033' >s && )sh" + replay + " --solution s", "byte 27 is not a solution letter"},
      {aLevel + "level1.brd && " + R"sh(printf 'read other.brd\nkey l\nline \233x\n' | )sh" + replay + " -",
       "the recording lacks the level file <byte 155>x.brd"},
      {level + R"sh( check "$(printf 'a\033b.brd')")sh", "cannot read a<byte 27>b.brd: "},
      {aLevel + R"sh("$(printf 'a\033b.brd')")sh", "into a<byte 27>b.brd"},
      {aLevel + R"sh("$(printf 'a\033b.brd')" && )sh" + level + R"sh( check "$(printf 'a\033b.brd')")sh",
       "a<byte 27>b.brd: ok"},
      {level + R"sh( "$(printf '\302\233c')")sh", "unknown command '<byte 194><byte 155>c'"},
      {level + R"sh( verify a.brd b "$(printf '\033c')")sh", "too many operands for verify: '<byte 27>c'"},
      {level + R"sh( "$(head -c 100000 /dev/zero | tr '\0' '\033')")sh",
       "unknown command '<byte 27><byte 27>"},
      {R"sh(printf '#\033#\n' | )sh" + level + " import - -", "unknown character byte 27 in a board row"},
  };
#ifdef PUSHWRIGHT_PROGRAM
  const std::string play = PUSHWRIGHT_PROGRAM;
  cases.push_back({play + R"sh( "$(printf -- '--\007')")sh", "unknown option '--<byte 7>'"});
  cases.push_back({play + R"sh( "$(printf '/nonexistent/\033x')")sh", "/nonexistent/<byte 27>x: "});
  cases.push_back({play + R"sh( --record "$(printf '/nonexistent/\033x')" .)sh",
                   "cannot record into /nonexistent/<byte 27>x: "});
#endif
  for (const Case& c : cases) {
    TempDir dir;
    // The parentheses make the redirections hold for the whole pipeline, so messages of its
    // earlier commands are captured too. With /dev/null as input, a program that reads standard
    // input meets its end at once and cannot hang the test.
    const std::string command =
        "cd " + dir.path().string() + " && (" + c.command + ") >" + dir.File("shown") + " 2>&1 </dev/null";
    // Hostile input ends in a message and a status, never in a crash (the
    // shell reports a program killed by a signal as 128 and its number).
    const int raw = std::system(command.c_str());
    const std::string shown = ReadBytes(dir.path() / "shown");
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) < 128) << c.command << "\n" << shown;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.command << "\n" << shown;
    // Shows that long input is cut: 100000 escape bytes written as "<byte 27>", nine characters
    // each, would otherwise take 900000 characters.
    EXPECT_LT(shown.size(), 1200u) << c.command;
    // Nothing but printable ASCII, line ends and whole UTF-8 characters
    // other than the C1 controls (U+0080..U+009F).
    size_t at = 0;
    // Steps over one whole character at a time and stops at the first one that may not appear, so
    // reaching the end means that the entire text passed.
    while (at < shown.size()) {
      const auto ch = static_cast<unsigned char>(shown[at]);
      const size_t length = os::Utf8Length(shown, at);
      // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F; from 0xA0 on, the same lead
      // byte starts printable characters.
      const bool c1 = ch == 0xC2 && length == 2 && static_cast<unsigned char>(shown[at + 1]) < 0xA0;
      // A length of 0 marks bytes that form no UTF-8 character. Tab and carriage return count as
      // control bytes here, only the line feed is let through, and 127 is DEL.
      if (length == 0 || c1 || (ch < 32 && ch != '\n') || ch == 127) break;
      at += length;
    }
    // After an early stop, the position is that of the offending byte, which the message gives as
    // a number so that the test log stays readable.
    EXPECT_EQ(at, shown.size()) << c.command << ": byte "
                                << static_cast<int>(static_cast<unsigned char>(shown[at])) << " raw";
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
       "too many operands for verify: 'c' (it takes a level file or collection and at most one "
       "solution)"},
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
    // The expected messages begin with the file name of the program. Without a slash rfind gives
    // npos, and adding 1 wraps to 0, which keeps the whole text.
    const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
    const ProgramRun run = RunProgram(c.program, c.arguments);
    EXPECT_EQ(run.status, 2) << name << " " << c.arguments;
    // Compares the complete error output, so one extra line or a second message fails the case.
    EXPECT_EQ(run.err, name + ": " + c.problem + "\nTry '" + name + " --help' for more information.\n")
        << name << " " << c.arguments;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Programs, ReportAStandardOutputThatCannotBeWritten) {
  // On Linux each write to /dev/full fails with "No space left on device"; where the device is
  // lacking, the failure cannot be provoked this way.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const Program& program : kPrograms) {
    // Help is written to standard output, so even this otherwise successful request must end with
    // status 2 when the text cannot be delivered.
    const ProgramRun run = RunProgram(program.path, "--help", ">/dev/full");
    EXPECT_EQ(run.status, 2) << program.name;
    EXPECT_EQ(run.err,
              std::string(program.name) + ": cannot write standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace pw::test
