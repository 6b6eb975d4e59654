#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "level_tool/commands/commands.h"

namespace pw {

// One run of pushwright-level inside the test, as its main runs it: the
// arguments, standard input, and with `progress` the progress line.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "",
                    bool progress = false) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunLevelTool(args, in, out, err, progress);
  return {status, out.str(), err.str()};
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace pw
