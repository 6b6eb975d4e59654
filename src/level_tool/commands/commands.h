#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace pw {

// Exit codes of pushwright-level.
inline constexpr int kToolFine = 0;
inline constexpr int kToolLevelProblem = 1;
inline constexpr int kToolBadInput = 2;

// Runs pushwright-level with its arguments (without the program name):
// a FILE of "-" reads `in`, results and an OUT of "-" go to `out`,
// problems to `err`. Returns the exit code; never raises.
int RunLevelTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);
// The same with standard input.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pw
