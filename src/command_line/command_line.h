#pragma once

// What every pushwright program does the same way on its command line:
// options parsed by getopt_long ("--opt value", "--opt=value", unambiguous
// abbreviations, "--" ends the options, options and operands in any order),
// the --version text, the one-line usage error and the check that standard
// output took everything written to it.

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The exit status of a usage error.
inline constexpr int kUsageStatus = 2;

// A mistake on the command line, in a few words ("unknown option '--fast'").
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  std::string name;  // the long name without "--"
  bool takesValue = false;
  char shortName = '\0';  // '\0' for none
};

struct CommandLine {
  // The options in the order given: long name, value ("" for a flag).
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  // The value of the last occurrence of the option.
  std::optional<std::string> Value(std::string_view name) const;
};

enum class Ordering {
  kPermute,        // options may follow operands
  kStopAtOperand,  // the first operand ends the options (a command name)
};

// Parses `args` (args[0] is the program or command name, as argv[0]) with
// getopt_long. Raises UsageError for an unknown or ambiguous option, a
// missing value or a value given to a flag.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                             Ordering ordering = Ordering::kPermute);

// "PROGRAM VERSION" and a line end.
std::string VersionText(std::string_view program);

// The usage error: "PROGRAM: PROBLEM" and the line that points to --help.
// Returns kUsageStatus.
int ReportUsageError(std::ostream& err, std::string_view program, std::string_view problem);

// Flushes and closes standard output at the end of main; when that fails
// (a full disk, a closed pipe), writes one line to stderr (unless `report`
// is false: the failure was reported already) and returns false.
bool FinishStandardOutput(std::string_view program, bool report = true);

}  // namespace pw
