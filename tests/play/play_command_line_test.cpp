// The pushwright command's options and operands.

#include "app/play/play_command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace pw::test {
namespace {

using Action = PlayCommand::Action;

struct LineCase {
  std::vector<std::string> args;  // after the program name
  Action action;
  std::optional<std::string> directory;
  std::string error;
};

PlayCommand Parse(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"pushwright"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParsePlayCommand(static_cast<int>(words.size()), argv.data());
}

TEST(PlayCommandLine, OptionsAndOperands) {
  const LineCase cases[] = {
      {{}, Action::kPlay, std::nullopt, ""},
      {{"levels"}, Action::kPlay, "levels", ""},
      {{"--", "--help"}, Action::kPlay, "--help", ""},
      {{"-"}, Action::kPlay, "-", ""},
      {{"--help"}, Action::kHelp, std::nullopt, ""},
      {{"-h"}, Action::kHelp, std::nullopt, ""},
      {{"--he"}, Action::kHelp, std::nullopt, ""},
      {{"levels", "--help"}, Action::kHelp, std::nullopt, ""},
      {{"--version"}, Action::kVersion, std::nullopt, ""},
      {{"-V"}, Action::kVersion, std::nullopt, ""},
      {{"--bogus"}, Action::kUsageError, std::nullopt, "unknown option '--bogus'"},
      {{"--bogus=1"}, Action::kUsageError, std::nullopt, "unknown option '--bogus'"},
      {{"-x", "--help"}, Action::kUsageError, std::nullopt, "unknown option '-x'"},
      {{"--version=2"}, Action::kUsageError, std::nullopt, "option '--version' takes no value"},
      {{"a", "b"}, Action::kUsageError, std::nullopt, "one level directory at most, not 2 arguments"},
  };
  for (const LineCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    const PlayCommand command = Parse(c.args);
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.directory, c.directory) << shown;
    EXPECT_EQ(command.error, c.error) << shown;
  }
}

}  // namespace
}  // namespace pw::test
