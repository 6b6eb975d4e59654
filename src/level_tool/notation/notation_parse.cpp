#include <cctype>

#include "level_tool/notation/notation.h"
#include "platform/text_lines.h"

namespace pw {
namespace {

constexpr int kLongestRun = 1000;

bool IsBoardCharacter(char ch, const NotationOptions& options) {
  static constexpr std::string_view kCharacters = "# -_$.*@+";
  return kCharacters.find(ch) != std::string_view::npos || (options.spare != '\0' && ch == options.spare);
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string LineLabel(int number) {
  return "line " + std::to_string(number) + ": ";
}

std::string Describe(char ch) {
  if (std::isprint(static_cast<unsigned char>(ch))) return std::string("'") + ch + "'";
  return "byte " + std::to_string(static_cast<unsigned char>(ch));
}

// A line is a board row when it holds a '#' and nothing but board
// characters, counts and '|'. One that begins with '#' but holds anything
// else is a board row with an unknown character.
enum class LineKind { kBlank, kComment, kText, kRow };

LineKind Classify(std::string_view line, int number, const NotationOptions& options) {
  if (IsBlank(line)) return LineKind::kBlank;
  const size_t first = line.find_first_not_of(' ');
  if (line[first] == ';') return LineKind::kComment;
  bool anyWall = false;
  for (const char ch : line) {
    anyWall = anyWall || ch == '#';
    if (IsBoardCharacter(ch, options) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '|') continue;
    if (line[first] != '#') return LineKind::kText;
    throw NotationError(LineLabel(number) + "unknown character " + Describe(ch) + " in a board row");
  }
  return anyWall ? LineKind::kRow : LineKind::kText;
}

// Expands the run-length counts of a board row line into its rows.
std::vector<std::string> ExpandRow(std::string_view line, int number) {
  std::vector<std::string> rows(1);
  int count = 0;
  bool counting = false;
  for (const char ch : line) {
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      count = count * 10 + (ch - '0');
      counting = true;
      if (count > kLongestRun) throw NotationError(LineLabel(number) + "a run-length count is too large");
      continue;
    }
    if (ch == '|') {
      if (counting) throw NotationError(LineLabel(number) + "a run-length count stands before '|'");
      rows.emplace_back();
      continue;
    }
    if (counting && count == 0) throw NotationError(LineLabel(number) + "a run-length count of 0");
    rows.back().append(counting ? count : 1, ch);
    count = 0;
    counting = false;
  }
  if (counting) throw NotationError(LineLabel(number) + "the row ends with a run-length count");
  return rows;
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A "Key: value" line such as "Author: ..." or "Title: ...": a word of
// letters right before the first colon.
std::string FieldKey(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    if (!std::isalpha(static_cast<unsigned char>(line[i]))) return {};
  }
  return line.substr(0, colon);
}

}  // namespace

std::vector<NotationLevel> ParseCollection(std::string_view text, const NotationOptions& options) {
  std::vector<NotationLevel> levels;
  std::string pendingTitle;  // the last text line since the previous level
  bool inLevel = false;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::string_view line = TakeLine(text);
    const LineKind kind = Classify(line, number, options);
    if (kind == LineKind::kRow) {
      if (!inLevel) {
        levels.push_back({pendingTitle, number, {}});
        pendingTitle.clear();
      }
      inLevel = true;
      for (std::string& row : ExpandRow(line, number)) levels.back().rows.push_back(std::move(row));
      continue;
    }
    inLevel = false;
    if (kind != LineKind::kText) continue;
    // "Title: ..." follows the level it names; a plain line of text names
    // the level after it; other "Key: value" lines name nothing.
    const std::string textLine = Trimmed(line);
    const std::string key = FieldKey(textLine);
    if (key == "Title") {
      const std::string title = Trimmed(std::string_view(textLine).substr(6));
      if (levels.empty()) {
        pendingTitle = title;
      } else {
        levels.back().title = title;
      }
    } else if (key.empty()) {
      pendingTitle = textLine;
    }
  }
  return levels;
}

}  // namespace pw
