// The pushwright command's options and operands.

#include "app/play/play_command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "command_line/command_line.h"

namespace pw::test {
namespace {

using Action = PlayCommand::Action;

// Puts a program name in front, because ParsePlayCommand takes the whole argument list. The list
// comes by value, so the insertion leaves the caller's case as written for its failure message.
PlayCommand Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "pushwright");
  return ParsePlayCommand(args);
}

TEST(PlayCommandLine, OptionsAndOperands) {
  const struct {
    std::vector<std::string> args;  // after the program name
    Action action;
    // The first operand, or nullopt when there is none. Help and version keep it too: {"--help",
    // "a", "b"} yields "a", though {"a", "b"} alone is a usage error.
    std::optional<std::string> directory;
  } cases[] = {
      {{}, Action::kPlay, std::nullopt},
      {{"levels"}, Action::kPlay, "levels"},
      {{"--", "--help"}, Action::kPlay, "--help"},
      {{"-"}, Action::kPlay, "-"},
      {{"--help"}, Action::kHelp, std::nullopt},
      {{"levels", "-h"}, Action::kHelp, "levels"},
      // --help and --version answer whatever else is given, as the other
      // programs do.
      {{"--help", "a", "b"}, Action::kHelp, "a"},
      {{"a", "b", "--version", "--record="}, Action::kVersion, "a"},
      {{"--version"}, Action::kVersion, std::nullopt},
  };
  for (const auto& c : cases) {
    const PlayCommand command = Parse(c.args);
    EXPECT_EQ(command.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(command.directory, c.directory) << testing::PrintToString(c.args);
  }
}

TEST(PlayCommandLine, MistakesAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{"a", "b"}, "only one level directory can be given"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-V"}, "unknown option '-V'"},
      {{"--version=2"}, "option '--version' takes no value"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.args);
      // Reached only when Parse returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << testing::PrintToString(c.args) << " was taken";
    } catch (const UsageError& error) {
      // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(error.what(), c.problem) << testing::PrintToString(c.args);
    }
  }
}

}  // namespace
}  // namespace pw::test
