#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "level_tool/commands/level_runs.h"
#include "level_tool/core/level_input.h"
#include "os/files.h"

namespace pw {

// A file the tool cannot read or write: one line for the user, status 2.
class ToolFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The level tool's streams and files. A FILE or OUT of "-" is standard input
// or output; every other output is replaced atomically (FileReplacement),
// so a failure leaves the earlier file as it was.
class ToolIo {
 public:
  ToolIo(std::istream& in, std::ostream& results, std::ostream& problems)
      : out(results), err(problems), progress{false, &problems}, in_(in) {}

  // Reads a whole file, or standard input for "-", of at most `limit`
  // bytes; raises ToolFileError.
  std::string Read(const std::string& path, size_t limit);
  // Reads a level file (at most kLevelFileLimit bytes); raises ToolFileError.
  LevelSource ReadLevelFile(const std::string& path);
  // Writes a whole output; raises ToolFileError, also for a file that was
  // read as input (which would be lost), unless the command means to
  // replace it (solutions written into the collection they solve).
  enum InputUse { kKeepsInputs, kReplacesInput };
  void Write(const std::string& path, std::string_view bytes, InputUse use = kKeepsInputs);

  // Where a command's report goes: standard output, unless an output of the
  // command is standard output itself.
  std::ostream& ReportStream(const std::string& outputPath) { return outputPath == "-" ? err : out; }

  std::ostream& out;
  std::ostream& err;
  // The progress line of long commands: shown when stderr is a terminal.
  ProgressLine progress;

 private:
  // Whether `path` is one of the files read (however spelt or linked).
  bool IsAnInput(const std::string& path) const;

  std::istream& in_;
  // The files read.
  std::vector<os::FileStatus> inputs_;
};

}  // namespace pw
