// pushwright-level: the level designer's tool (check, solve, render, import,
// export), built from the game's own reader, writer, display and headless
// platform.

#include <iostream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "level_tool/commands/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = pw::RunLevelTool(args, std::cout, std::cerr);
  // A failed write of standard output that a command met was reported then.
  const bool written = pw::FinishStandardOutput("pushwright-level", status != pw::kToolBadInput);
  return written ? status : pw::kToolBadInput;
}
