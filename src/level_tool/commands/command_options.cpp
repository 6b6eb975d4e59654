/*
 * Turns the text of shared command-line options into solver and notation settings, and a solver's
 * result into a phrase about its pushes. An option that is absent leaves the default of its
 * structure in place, while a value that does not parse whole or lies out of range raises
 * UsageError. Numbers go through NumberOf and CountOf, which leave it to the caller to say what a
 * missing option means.
 */
#include "level_tool/commands/command_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace pw {
namespace {

// A century of 365-day years, 3,153,600,000 seconds.
constexpr double kLongestSearchSeconds = 100.0 * 365 * 24 * 60 * 60;

}  // namespace

std::optional<double> NumberOf(const std::string& text) {
#if defined(__cpp_lib_to_chars)
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "5s" yields 5 with end at the "s".
  // Comparing end with the end of the text refuses it.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
#else
  // The browser's C++ library has no from_chars for doubles: strtod, held
  // to what from_chars takes (no space, sign '+' or hexadecimal first).
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
      text.find_first_of("xX") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  // strtod sets errno on overflow but does not reset it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return value;
#endif
}

std::optional<long> CountOf(const CommandLine& a, const char* option, long least, const char* what) {
  const std::optional<std::string> text = a.Value(option);
  if (!text) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < least) {
    throw UsageError(std::string("--") + option + " needs " + what);
  }
  return value;
}

SolveOptions SolveOptionsOf(const CommandLine& a) {
  SolveOptions options;
  if (const std::optional<std::string> text = a.Value("max-seconds")) {
    const double seconds = NumberOf(*text).value_or(0);
    // Text that is no number became 0 above and fails here too. The negated comparison also
    // refuses a NaN, for which seconds <= 0 would be false.
    if (!(seconds > 0)) {
      throw UsageError("--max-seconds needs a number of seconds greater than 0");
    }
    // A limit beyond what the search's clock counts (some 290 years) is
    // no limit at all; held at a century, it never comes round to the past.
    options.limits.maxSeconds = std::min(seconds, kLongestSearchSeconds);
  }
  // At least 16 MiB, at most what a size_t holds.
  if (const std::optional<long> mebibytes = CountOf(a, "max-memory", 16, "a number of MiB from 16")) {
    // SIZE_MAX >> 20 is the largest count whose shift to bytes still fits. CountOf has already
    // refused anything below 16, so the cast meets no negative number.
    if (static_cast<unsigned long>(*mebibytes) > (SIZE_MAX >> 20))
      throw UsageError("--max-memory is too large");
    options.limits.maxBytes = static_cast<size_t>(*mebibytes) << 20;
  }
  if (a.Has("any")) options.mode = SolveMode::kAny;
  return options;
}

NotationOptions NotationOf(const CommandLine& a) {
  NotationOptions options;
  if (const std::optional<std::string> text = a.Value("spare")) {
    // The notation's rows are read byte by byte: a character of several
    // bytes (anything past ASCII in UTF-8) could never be found in one.
    if (text->size() != 1 || static_cast<unsigned char>((*text)[0]) > 0x7f)
      throw UsageError("--spare needs a single ASCII character: the notation's rows are read byte by byte");
    if (std::string_view("# -_$.*@+|;0123456789").find((*text)[0]) != std::string::npos)
      throw UsageError("--spare needs one character that the notation does not use already");
    options.spare = (*text)[0];
  }
  options.openEdge = a.Has("open-edge");
  return options;
}

std::vector<std::pair<int, int>> CoveredTargetsOf(const CommandLine& a) {
  std::vector<std::pair<int, int>> squares;
  const std::optional<std::string> text = a.Value("covered-targets");
  if (!text) return squares;
  const auto bad = [] {
    return UsageError(
        "--covered-targets needs squares X,Y of the field (1 to 20), parted by ':' (3,20:7,20)");
  };
  const auto number = [&](std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 1 || value > kFieldSize)
      throw bad();
    return value;
  };
  std::string_view rest = *text;
  while (true) {
    const size_t colon = rest.find(':');
    // Without a colon, substr takes all that is left, so the last square needs no case of its own.
    // "3,20:7,20" gives (3,20), then (7,20); a colon at the end leaves an empty square, refused
    // for its missing comma.
    const std::string_view square = rest.substr(0, colon);
    const size_t comma = square.find(',');
    if (comma == std::string_view::npos) throw bad();
    const std::pair<int, int> xy{number(square.substr(0, comma)), number(square.substr(comma + 1))};
    // A square given twice is kept once, at its first place.
    if (std::find(squares.begin(), squares.end(), xy) == squares.end()) squares.push_back(xy);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return squares;
}

std::string FewestText(const SolveResult& r) {
  if (r.optimal) return "the fewest";
  // A bound of 0 says nothing and is left out. With a bound of 7 and the time used up, the text is
  // "at least 7 needed; the search for fewer reached its time limit".
  const std::string bound = r.lowerBound > 0 ? "at least " + std::to_string(r.lowerBound) + " needed; " : "";
  switch (r.stoppedBy) {
    case SolveOutcome::kTimeLimit: return bound + "the search for fewer reached its time limit";
    case SolveOutcome::kMemoryLimit: return bound + "the search for fewer reached its memory limit";
    default: return bound + "fewer not searched for";
  }
}

}  // namespace pw
