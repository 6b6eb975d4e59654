#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pw {

// Exit codes of pushwright-level.
inline constexpr int kToolFine = 0;
inline constexpr int kToolLevelProblem = 1;
inline constexpr int kToolBadInput = 2;

// Runs pushwright-level with its arguments (without the program name):
// a FILE of "-" reads `in`, results and an OUT of "-" go to `out`,
// problems to `err`, and with `progress` a progress line of long commands
// to `err` as well (for a terminal). Returns the exit code; never raises.
int RunLevelTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                 bool progress = false);
// The same with standard input; the progress line when `err` is the
// program's stderr and that is a terminal.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Each command's name and the long names of its options (besides --help),
// from the table its command line is parsed by: the tests hold the usage
// text, the guide and the manual page to it.
std::vector<std::pair<std::string, std::vector<std::string>>> ToolCommandOptions();

}  // namespace pw
