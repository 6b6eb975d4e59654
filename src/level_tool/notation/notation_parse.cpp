#include <algorithm>
#include <cctype>

#include "level_tool/notation/notation.h"
#include "os/shown_text.h"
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
    throw NotationError(LineLabel(number) + "unknown character " +
                        os::ByteText(static_cast<unsigned char>(ch)) + " in a board row");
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

bool IsSolutionText(std::string_view text) {
  return text.find_first_not_of("lrudLRUD0123456789 \t") == std::string_view::npos;
}

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    if (ch != ' ' && ch != '\t') out += ch;
  }
  return out;
}

}  // namespace

std::vector<NotationLevel> ParseCollection(std::string_view text, const NotationOptions& options) {
  std::vector<NotationLevel> levels;
  std::string pendingTitle;   // the last text line since the previous level
  std::string pendingAuthor;  // an "Author:" line before the first level
  bool inLevel = false;
  // The lines right below a level's rows that are "Key: value" lines still
  // belong to it; a blank line, a comment or plain text ends them.
  bool inLevelKeys = false;
  bool inSolution = false;  // lines of solution letters go on the section
  int number = 0;
  // A byte order mark (as some editors save UTF-8) is no character of the
  // first line: left there, it made the first row a title.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    ++number;
    const std::string_view line = TakeLine(text);
    if (inSolution && !IsBlank(line) && IsSolutionText(line)) {
      levels.back().solution += WithoutSpaces(line);
      levels.back().solutionLastLine = number;
      levels.back().lastLine = number;
      continue;
    }
    inSolution = false;
    const LineKind kind = Classify(line, number, options);
    if (kind == LineKind::kRow) {
      if (!inLevel) {
        NotationLevel level;
        level.title = pendingTitle;
        level.author = pendingAuthor;
        level.firstLine = number;
        levels.push_back(std::move(level));
        pendingTitle.clear();
        pendingAuthor.clear();
      }
      inLevel = true;
      inLevelKeys = true;
      levels.back().lastLine = number;
      RowCollector rows(levels.back());
      ExpandRow(line, number, rows);
      continue;
    }
    inLevel = false;
    if (kind != LineKind::kText) {
      inLevelKeys = false;
      continue;
    }
    // "Title: ..." follows the level it names; a plain line of text names
    // the level after it; other "Key: value" lines name nothing.
    const std::string textLine = Trimmed(line);
    const std::string key = FieldKey(textLine);
    if (key.empty()) {
      inLevelKeys = false;
      pendingTitle = textLine;
      continue;
    }
    const std::string value = Trimmed(std::string_view(textLine).substr(key.size() + 1));
    NotationLevel* owner = levels.empty() ? nullptr : &levels.back();
    if (owner != nullptr && inLevelKeys) owner->lastLine = number;
    if (key == "Title") {
      if (owner == nullptr) {
        pendingTitle = value;
      } else {
        owner->title = value;
      }
    } else if (key == "Author") {
      if (owner == nullptr) {
        pendingAuthor = value;
      } else {
        owner->author = value;
      }
    } else if (key == "Solution" && owner != nullptr && inLevelKeys && IsSolutionText(value)) {
      owner->solution = WithoutSpaces(value);
      owner->solutionFirstLine = number;
      owner->solutionLastLine = number;
      inSolution = true;
    }
  }
  return levels;
}

std::string WithSolutions(std::string_view text, const std::vector<NotationLevel>& levels,
                          const std::vector<std::pair<size_t, std::string>>& solutions) {
  const size_t firstEnd = text.find('\n');
  const std::string lineEnd =
      firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  // By line number: the lines to leave out, and what to put after a line.
  std::vector<std::pair<int, int>> dropped;
  std::vector<std::pair<int, std::string>> inserted;
  for (const auto& [index, letters] : solutions) {
    const NotationLevel& level = levels.at(index);
    if (level.solutionFirstLine > 0) dropped.emplace_back(level.solutionFirstLine, level.solutionLastLine);
    inserted.emplace_back(level.lastLine, "Solution: " + letters);
  }
  std::string out;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view whole = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(whole.size());
    bool drop = false;
    for (const auto& [first, last] : dropped) drop = drop || (number >= first && number <= last);
    if (!drop) out += whole;
    for (const auto& [after, line] : inserted) {
      if (after != number) continue;
      if (!out.empty() && out.back() != '\n') out += lineEnd;
      out += line;
      out += lineEnd;
    }
  }
  return out;
}

}  // namespace pw
