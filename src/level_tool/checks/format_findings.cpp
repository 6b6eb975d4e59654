/*
 * Compares the raw text of a level file with the line-by-line layout of a written level and
 * returns the differences as sentences. FormatFindings cuts the data at a Ctrl-Z, splits the rest
 * into lines once, and hands those lines to one pass over the line ends and one over the items.
 * The lines are views into the caller's bytes, while the findings own their text. A line's place
 * alone decides what it should hold, so one missing line shifts what is expected of the lines
 * after it.
 */
#include <cctype>
#include <string>

#include "board/board.h"
#include "board/level_file.h"
#include "level_tool/checks/level_check.h"
#include "level_tool/core/describe.h"

namespace pw {
namespace {

// The start line, then for each column its kFieldSize squares and one separator line: 1 + 20 * 21.
constexpr int kLayoutLines = 1 + kFieldSize * (kFieldSize + 1);  // 421
constexpr int kShownLayoutFindings = 8;

struct Line {
  std::string_view text;
  enum class End { kCrLf, kLf, kCr, kNone } end;
};

// Data that ends in a line end gives no extra empty line, so a complete file splits into exactly
// kLayoutLines. Data without a last line end gives a final line marked kNone.
std::vector<Line> SplitLines(std::string_view data) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < data.size()) {
    const size_t stop = data.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      lines.push_back({data.substr(start), Line::End::kNone});
      break;
    }
    Line line{data.substr(start, stop - start), Line::End::kLf};
    start = stop + 1;
    if (data[stop] == '\r') {
      // A CR is looked at together with the byte after it, so that CR LF ends one line and not
      // two. The bytes a, CR, LF, CR, b give "a" with kCrLf, an empty line with kCr, and "b" with
      // kNone.
      line.end = start < data.size() && data[start] == '\n' ? Line::End::kCrLf : Line::End::kCr;
      if (line.end == Line::End::kCrLf) ++start;
    }
    lines.push_back(line);
  }
  return lines;
}

// Whether a text is a whole decimal number as the reader takes it: an
// optional sign, digits with an optional point, an optional exponent.
bool IsNumber(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // At least one digit is needed before or after the point: ".5" and "5." pass, "." and "+" do
  // not. An exponent letter needs digits too, so "1D3" passes and "1e" fails.
  if (mantissa == 0) return false;
  if (i < text.size() && std::string_view("EeDd").find(text[i]) != std::string_view::npos) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// The items of one line, as the reader cuts them: comma-separated parts,
// each its space-separated words or, when it has none, one empty item.
std::vector<std::string> ItemsOf(std::string_view line) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    const std::string_view part =
        line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
    size_t words = 0;
    for (size_t i = 0; i < part.size();) {
      const size_t from = part.find_first_not_of(' ', i);
      if (from == std::string_view::npos) break;
      const size_t to = std::min(part.find(' ', from), part.size());
      std::string word;
      for (const char ch : part.substr(from, to - from)) {
        if (ch != '\0') word += ch;  // the reader drops NUL bytes
      }
      items.push_back(word);
      ++words;
      i = to;
    }
    // Decided by the number of words, not by their text: a word of NUL bytes alone has already
    // added an empty item and must not add a second one here. The line "1, 2 3,," gives "1", "2",
    // "3" and two empty items.
    if (words == 0) items.emplace_back();
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// What the layout puts on line `number` (from 1).
std::string LayoutFinding(int number, const std::vector<std::string>& items) {
  const std::string label = "line " + std::to_string(number);
  if (number == 1) {
    if (items.size() == 2) return {};
    return label + " holds " + CountText(items.size(), "item", "items") +
           "; the start position is two numbers, and the reader takes the items in order";
  }
  const int column = (number - 2) / (kFieldSize + 1) + 1;
  const int row = (number - 2) % (kFieldSize + 1) + 1;
  if (row > kFieldSize) {
    if (items.size() == 1 && items[0].empty()) return {};
    return label + ", a separator line, " +
           (items.size() == 1
                ? std::string("holds text (the reader throws that item away)")
                : "holds " + std::to_string(items.size()) + " items; the squares after it shift");
  }
  const std::string square = " (square " + SquareText(column, row) + ")";
  if (items.size() == 1 && items[0].empty()) return label + square + " is empty; the reader takes 0";
  if (items.size() == 1) return {};
  return label + square + " holds " + std::to_string(items.size()) +
         " items where one value belongs; the squares after it shift";
}

}  // namespace

namespace {

// Line ends that are not CR LF, a last line without one, and NUL bytes.
void LineEndFindings(const std::vector<Line>& lines, std::vector<std::string>& findings) {
  int lf = 0, cr = 0, firstOdd = 0, nulLines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line::End end = lines[i].end;
    lf += end == Line::End::kLf;
    cr += end == Line::End::kCr;
    // firstOdd counts lines from 1, so 0 can mean that none was found yet.
    if ((end == Line::End::kLf || end == Line::End::kCr) && firstOdd == 0) firstOdd = static_cast<int>(i) + 1;
    if (end == Line::End::kNone) findings.push_back("the last line has no line end (CR LF)");
    nulLines += lines[i].text.find('\0') != std::string_view::npos;
  }
  if (const int odd = lf + cr; odd > 0) {
    findings.push_back(std::to_string(odd) + (odd == 1 ? " line end is" : " line ends are") + " not CR LF (" +
                       std::to_string(lf) + " LF alone, " + std::to_string(cr) +
                       " CR alone), the first on line " + std::to_string(firstOdd));
  }
  if (nulLines > 0) {
    findings.push_back(CountText(nulLines, "line holds", "lines hold") +
                       " NUL bytes, which the reader drops");
  }
}

// Items that are not numbers, and lines that break the layout; the first
// few of each, then how many more.
void ItemFindings(const std::vector<Line>& lines, std::vector<std::string>& findings) {
  std::vector<std::string> numbers, layout;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::vector<std::string> items = ItemsOf(lines[i].text);
    for (const std::string& item : items) {
      if (item.empty() || IsNumber(item)) continue;
      numbers.push_back("line " + std::to_string(number) + ": the item \"" + item +
                        "\" is not a number (the reader takes the number it begins with, else 0)");
    }
    // Lines past the layout belong to no square, so only their items are checked; FormatFindings
    // reports the line count.
    if (i >= kLayoutLines) continue;
    if (std::string finding = LayoutFinding(number, items); !finding.empty()) layout.push_back(finding);
  }
  // Each list has its own limit, so many bad numbers cannot crowd out the layout findings. Ten bad
  // items show eight and then "... and 2 more such lines".
  for (const std::vector<std::string>* list : {&numbers, &layout}) {
    for (size_t i = 0; i < list->size() && i < kShownLayoutFindings; ++i) findings.push_back((*list)[i]);
    if (list->size() > kShownLayoutFindings) {
      findings.push_back("... and " + std::to_string(list->size() - kShownLayoutFindings) +
                         " more such lines");
    }
  }
}

}  // namespace

std::vector<std::string> FormatFindings(std::string_view bytes) {
  std::vector<std::string> findings;
  std::string_view data = bytes;
  // The cut comes before the split, so bytes after the Ctrl-Z count neither as lines nor as items.
  // The position is told from 1: a Ctrl-Z at the very start is at byte 1.
  if (const size_t ctrlZ = data.find('\x1a'); ctrlZ != std::string_view::npos) {
    data = data.substr(0, ctrlZ);
    findings.push_back("a Ctrl-Z at byte " + std::to_string(ctrlZ + 1) +
                       " ends the data; the reader ignores the rest");
  }
  const std::vector<Line> lines = SplitLines(data);
  if (lines.size() != kLayoutLines) {
    findings.push_back("the file has " + CountText(lines.size(), "line", "lines") + ", not " +
                       std::to_string(kLayoutLines));
  }
  LineEndFindings(lines, findings);
  ItemFindings(lines, findings);
  return findings;
}

}  // namespace pw
