#include "command_line/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "command_line/version.h"
#include "os/error.h"
#include "os/shown_text.h"

namespace pw {
namespace {

// getopt_long's value for the option at `index` that has no short name;
// above every character, so it never clashes with a short option.
constexpr int kLongOnly = 256;

struct GetoptTables {
  std::string shortOptions;
  std::vector<option> longOptions;
};

GetoptTables TablesOf(const std::vector<OptionSpec>& specs, Ordering ordering) {
  GetoptTables tables;
  // '+' stops at the first operand; ':' makes a missing value return ':'.
  tables.shortOptions = ordering == Ordering::kStopAtOperand ? "+:" : ":";
  for (size_t i = 0; i < specs.size(); ++i) {
    const OptionSpec& spec = specs[i];
    const int value = spec.shortName != '\0' ? spec.shortName : kLongOnly + static_cast<int>(i);
    tables.longOptions.push_back(
        {spec.name.c_str(), spec.takesValue ? required_argument : no_argument, nullptr, value});
    if (spec.shortName != '\0') {
      tables.shortOptions += spec.shortName;
      if (spec.takesValue) tables.shortOptions += ':';
    }
  }
  tables.longOptions.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

const OptionSpec* SpecOf(const std::vector<OptionSpec>& specs, int value) {
  for (size_t i = 0; i < specs.size(); ++i) {
    if (value == kLongOnly + static_cast<int>(i) || (value < kLongOnly && value == specs[i].shortName)) {
      return &specs[i];
    }
  }
  return nullptr;
}

// The option as typed, without a value given with '='.
std::string Typed(const char* arg) {
  const std::string text = arg;
  return text.substr(0, text.find('='));
}

std::string Quoted(const std::string& text) {
  return "'" + os::ShownText(text) + "'";
}

// Why getopt_long refused a long option: no name or several start with it.
std::string LongOptionProblem(const std::vector<OptionSpec>& specs, const std::string& typed) {
  const std::string given = typed.substr(2);
  int matches = 0;
  for (const OptionSpec& spec : specs) matches += spec.name.compare(0, given.size(), given) == 0;
  return (matches > 1 ? "ambiguous option " : "unknown option ") + Quoted(typed);
}

[[noreturn]] void RaiseProblem(const std::vector<OptionSpec>& specs, int result, const char* lastArg) {
  const bool typedLong = lastArg != nullptr && std::strncmp(lastArg, "--", 2) == 0;
  const std::string typed = typedLong ? Typed(lastArg) : std::string("-") + static_cast<char>(optopt);
  if (result == ':') throw UsageError("option " + Quoted(typed) + " needs a value");
  if (optopt != 0 && typedLong && SpecOf(specs, optopt) != nullptr) {
    throw UsageError("option " + Quoted(typed) + " takes no value");
  }
  if (typedLong) throw UsageError(LongOptionProblem(specs, typed));
  throw UsageError("unknown option " + Quoted(typed));
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  for (const auto& [option, value] : options) {
    if (option == name) return true;
  }
  return false;
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [option, value] : options) {
    if (option == name) found = value;
  }
  return found;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                             Ordering ordering) {
  std::vector<std::string> storage = args;
  if (storage.empty()) storage.emplace_back("");
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  const GetoptTables tables = TablesOf(specs, ordering);

  CommandLine parsed;
  optind = 0;  // glibc: start afresh, so that a program may parse more than once
  opterr = 0;  // the problems are reported here, in one line
  for (;;) {
    const int result =
        getopt_long(argc, argv.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') RaiseProblem(specs, result, optind > 0 ? argv[optind - 1] : nullptr);
    const OptionSpec* spec = SpecOf(specs, result);
    parsed.options.emplace_back(spec->name, spec->takesValue && optarg != nullptr ? optarg : "");
  }
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
  return parsed;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + kProjectVersion + "\n";
}

int ReportUsageError(std::ostream& err, std::string_view program, std::string_view problem) {
  err << program << ": " << os::ShownText(problem, os::kLongestMessage) << "\n"
      << "Try '" << program << " --help' for more information.\n";
  return kUsageStatus;
}

bool FinishStandardOutput(std::string_view program, bool report) {
  errno = 0;
  std::cout.flush();  // flushes stdout itself: the streams are synchronised
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout.good();
  int err = errno;
  if (std::fclose(stdout) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written || !report) return written;
  // An earlier failed write leaves only its mark, not its reason.
  std::cerr << program << ": " << os::FailureText("write", "standard output", err) << "\n";
  return false;
}

}  // namespace pw
