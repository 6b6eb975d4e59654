// The shared command-line parser: the option forms every program accepts
// and the one-line problems it reports.

#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pw {
namespace {

// Each entry holds a name, whether it takes a value, and a one-letter form where there is one.
// "dir" and "dump" share their first letter, so "--d" could mean either, while "--so" fits "solve"
// alone.
const std::vector<OptionSpec> kSpecs = {
    {"dir", true}, {"dump", false}, {"out", true, 'o'}, {"solve", false, 's'}, {"help", false, 'h'}};

// The options as "name=value" words and the operands, for comparing.
std::string Shown(const CommandLine& line) {
  // Each option is followed by a space and each operand preceded by one, so one operand gives
  // "dir=d | x" and none ends the text at the bar. A flag shows an empty value, just as "--dir="
  // does.
  std::string shown;
  for (const auto& [name, value] : line.options) shown += name + "=" + value + " ";
  shown += "|";
  for (const std::string& operand : line.operands) shown += " " + operand;
  return shown;
}

TEST(ParseCommandLine, AcceptsTheUsualForms) {
  const struct {
    std::vector<std::string> args;
    const char* shown;
  } cases[] = {
      {{"p", "--dir", "d", "x"}, "dir=d | x"},
      {{"p", "--dir=d", "x"}, "dir=d | x"},
      {{"p", "--dir="}, "dir= |"},
      {{"p", "x", "--out", "o", "y"}, "out=o | x y"},  // options after operands
      {{"p", "-o", "o", "-s"}, "out=o solve= |"},
      {{"p", "-oo", "-sh"}, "out=o solve= help= |"},
      {{"p", "--so"}, "solve= |"},                 // an unambiguous abbreviation
      {{"p", "--", "--dir", "-s"}, "| --dir -s"},  // "--" ends the options
      {{"p", "-", "--out", "-"}, "out=- | -"},     // "-" is an operand or a value
      {{"p", "--dir", "--out"}, "dir=--out |"},    // a value may begin with "--"
      {{"p", "--dir", "a", "--dir", "b"}, "dir=a dir=b |"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(Shown(ParseCommandLine(c.args, kSpecs)), c.shown) << joined;
  }
  // A repeated option stays in the list twice and Value gives the last one; an option that was not
  // given yields nullopt.
  EXPECT_EQ(ParseCommandLine({"p", "--dir", "a", "--dir", "b"}, kSpecs).Value("dir"), "b");
  EXPECT_EQ(ParseCommandLine({"p"}, kSpecs).Value("dir"), std::nullopt);
}

TEST(ParseCommandLine, StopsAtTheFirstOperandWhenAskedTo) {
  // The first word is the program's name and is skipped. "check" ends the options, so "--solve"
  // stays an operand here; in the second parse "check" stands in the name's place and "--solve" is
  // read as an option.
  const CommandLine line =
      ParseCommandLine({"p", "-h", "check", "--solve", "x"}, kSpecs, Ordering::kStopAtOperand);
  EXPECT_EQ(Shown(line), "help= | check --solve x");
  // The next parse starts afresh.
  EXPECT_EQ(Shown(ParseCommandLine(line.operands, kSpecs)), "solve= | x");
}

TEST(ParseCommandLine, NamesEachMistakeInFewWords) {
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{"p", "--fast"}, "unknown option '--fast'"},
      {{"p", "--fast=3"}, "unknown option '--fast'"},
      {{"p", "-x"}, "unknown option '-x'"},
      {{"p", "-sx"}, "unknown option '-x'"},
      {{"p", "--d"}, "ambiguous option '--d'"},
      {{"p", "x", "--dir"}, "option '--dir' needs a value"},
      {{"p", "-o"}, "option '-o' needs a value"},
      {{"p", "--solve=yes"}, "option '--solve' takes no value"},
      {{"p", "--dump=yes"}, "option '--dump' takes no value"},
  };
  for (const auto& c : cases) {
    try {
      ParseCommandLine(c.args, kSpecs);
      // Reached only when the parse accepts the mistake; it records a failure and lets the
      // remaining cases run.
      ADD_FAILURE() << c.problem << ": accepted";
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.problem);
    }
  }
}

TEST(ReportUsageError, IsOneLineAndAPointerToHelp) {
  std::ostringstream err;
  // The returned 2 is the exit status that the program tests expect after a mistake.
  EXPECT_EQ(ReportUsageError(err, "prog", "no script given"), 2);
  EXPECT_EQ(err.str(), "prog: no script given\nTry 'prog --help' for more information.\n");
}

}  // namespace
}  // namespace pw
