#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pw {

// Exit codes of pushwright-level.
inline constexpr int kToolFine = 0;
inline constexpr int kToolLevelProblem = 1;
inline constexpr int kToolBadInput = 2;

// Runs pushwright-level with its arguments (without the program name):
// results on `out`, problems on `err`. Returns the exit code.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pw
