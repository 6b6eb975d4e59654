#include <algorithm>
#include <cctype>

#include "level_tool/notation/notation.h"
#include "platform/text_lines.h"

namespace pw {
namespace {

constexpr int kLongestRun = 1000;  // where a count stops growing: far past the field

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

bool IsFloor(char ch) {
  return ch == ' ' || ch == '-' || ch == '_';
}

// Collects the rows of one level as their run-length counts are expanded,
// and refuses the level as soon as it cannot fit the field: nothing larger
// than the field is ever held, whatever the counts and the line lengths.
// Floor past the field's width at the end of a row, and rows of nothing but
// floor below the field's height, change nothing and are dropped.
class RowCollector {
 public:
  explicit RowCollector(NotationLevel& level) : level_(level) {}

  void Append(char ch, int count, int number) {
    if (!level_.refusal.empty()) return;
    if (count > kFieldSize) {
      return Refuse(number, "a run-length count of " + std::to_string(count) + " is longer than the field");
    }
    if (!IsFloor(ch)) {
      if (column_ + count > kFieldSize) return Refuse(number, "a row is wider than the field");
      anyPiece_ = true;
    }
    row_.append(std::min(count, kFieldSize - static_cast<int>(row_.size())), ch);
    column_ = std::min(column_ + count, kFieldSize + 1);  // past the field is past it
  }

  void EndRow(int number) {
    if (level_.refusal.empty()) {
      if (static_cast<int>(level_.rows.size()) < kFieldSize) {
        level_.rows.push_back(row_);
      } else if (anyPiece_) {
        Refuse(number, "the level has more rows than the field");
      }
    }
    row_.clear();
    column_ = 0;
    anyPiece_ = false;
  }

 private:
  void Refuse(int number, const std::string& why) {
    level_.refusal = LineLabel(number) + why + " (" + std::to_string(kFieldSize) + " squares)";
    level_.rows.clear();
  }

  NotationLevel& level_;
  std::string row_;        // at most the field's width
  int column_ = 0;         // squares of the row so far, kFieldSize + 1 once past it
  bool anyPiece_ = false;  // the row holds more than floor
};

// Expands the run-length counts of a board row line into the level's rows.
void ExpandRow(std::string_view line, int number, RowCollector& rows) {
  int count = 0;
  bool counting = false;
  for (const char ch : line) {
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      // Any count past the field refuses the level; this only keeps the
      // number from overflowing on the way there.
      count = std::min(count * 10 + (ch - '0'), kLongestRun);
      counting = true;
      continue;
    }
    if (ch == '|') {
      if (counting) throw NotationError(LineLabel(number) + "a run-length count stands before '|'");
      rows.EndRow(number);
      continue;
    }
    if (counting && count == 0) throw NotationError(LineLabel(number) + "a run-length count of 0");
    rows.Append(ch, counting ? count : 1, number);
    count = 0;
    counting = false;
  }
  if (counting) throw NotationError(LineLabel(number) + "the row ends with a run-length count");
  rows.EndRow(number);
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
        levels.push_back({pendingTitle, number, {}, {}});
        pendingTitle.clear();
      }
      inLevel = true;
      RowCollector rows(levels.back());
      ExpandRow(line, number, rows);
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
