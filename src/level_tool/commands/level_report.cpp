/*
 * Turns the outcomes of a run over levels into text: a padded table, a closing line of counts, and
 * JSON objects for a level and for the summary. The outcomes are read and left unchanged. Table
 * and JSON choose their words by the same order of tests: an error first, then whether a solve
 * ran, then how it ended. The closing line and the JSON summary take their numbers from one tally,
 * so they agree. Text that comes from files goes into the JSON through one escaping function,
 * which keeps each object on one line.
 */
#include "level_tool/commands/level_report.h"

#include <algorithm>
#include <cstdio>

#include "level_tool/commands/command_options.h"
#include "level_tool/core/describe.h"
#include "os/shown_text.h"

namespace pw {
namespace {

// Counted in bytes of the shown text. A longer title is made again with a limit of 24 - 3 = 21.
constexpr size_t kTitleWidth = 24;

// Two decimals, so 1.5 gives "1.50". The JSON writes the result as a bare number, without quotes.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// What the table says of the fewest pushes, or of a level not solved.
std::string KnownText(const LevelOutcome& o) {
  // An error wins over whatever else the outcome holds. Without a solve the column tells the
  // result of the checks instead.
  if (!o.error.empty()) return "not read";
  if (!o.solve) return o.findings.empty() ? "ok" : "findings";
  const SolveResult& r = *o.solve;
  switch (r.outcome) {
    case SolveOutcome::kSolved:
      // Solved does not mean proven: a solution may stand while fewer pushes remain possible. A
      // lower bound of 12 then gives "at least 12"; a bound of 0 tells nothing and reads "not
      // proven".
      if (r.optimal) return "proven";
      return r.lowerBound > 0 ? "at least " + std::to_string(r.lowerBound) : "not proven";
    case SolveOutcome::kUnsolvable: return "unsolvable";
    case SolveOutcome::kTimeLimit: return "time limit";
    case SolveOutcome::kMemoryLimit: return "memory limit";
    case SolveOutcome::kUnsupported: return "unsupported";
  }
  // Each listed outcome returns above. The switch has no default, so that a compiler can warn when
  // a new outcome is left out.
  return "";
}

// What the table says of the fewest moves after a search for them.
std::string MovesKnownText(const LevelOutcome& o) {
  // The dash stands both for a level without a moves search and for one that is not solved.
  if (!o.moveSearch || !o.Solved()) return "-";
  const MoveSearchResult& m = *o.moveSearch;
  if (m.outcome == SolveOutcome::kSolved) return "proven";
  // The bound is a pair in the order of the goal, so the place of the moves in it changes: (40,
  // 12) with moves first and (12, 40) with pushes first both give "at least 40".
  const size_t least = o.moveGoal == MoveGoal::kMovesThenPushes ? m.lowerBound.first : m.lowerBound.second;
  return least > 0 ? "at least " + std::to_string(least) : "not proven";
}

const char* GoalName(MoveGoal goal) {
  return goal == MoveGoal::kPushesThenMoves ? "pushes-then-moves" : "moves-then-pushes";
}

// Keeps to the tests of KnownText but gives fixed, hyphenated words for programs to match. Whether
// a solution is proven is left to the "optimal" field.
const char* StatusName(const LevelOutcome& o) {
  if (!o.error.empty()) return "error";
  if (!o.solve) return o.findings.empty() ? "ok" : "findings";
  switch (o.solve->outcome) {
    case SolveOutcome::kSolved: return "solved";
    case SolveOutcome::kUnsolvable: return "unsolvable";
    case SolveOutcome::kTimeLimit: return "time-limit";
    case SolveOutcome::kMemoryLimit: return "memory-limit";
    case SolveOutcome::kUnsupported: return "unsupported";
  }
  return "";
}

// The text is longer than its bracket once an item is in, since JsonString gives at least two
// quotes. So the first item gets no comma, and an empty list gives "[]".
std::string JsonList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (const std::string& item : items) text += (text.size() > 1 ? "," : "") + JsonString(item);
  return text + "]";
}

// Errors, solved, unsolvable and unsettled exclude one another. Proven and movesSearched are parts
// of solved, movesProven is a part of movesSearched, and findings may overlap with the solve
// counts.
struct Counts {
  size_t solved = 0, proven = 0, movesSearched = 0, movesProven = 0, unsolvable = 0, unsettled = 0,
         findings = 0, errors = 0;
};

Counts CountOutcomes(const std::vector<LevelOutcome>& outcomes) {
  Counts c;
  for (const LevelOutcome& o : outcomes) {
    // An unread level counts as an error alone, even if it has findings. CountsLine relies on this
    // when it subtracts both counts from the total.
    if (!o.error.empty()) {
      ++c.errors;
      continue;
    }
    // Counted before the test for a solve, so that a run of the checks alone gets its findings
    // counted too.
    c.findings += !o.findings.empty();
    if (!o.solve) continue;
    if (o.Solved()) {
      ++c.solved;
      c.proven += o.solve->optimal;
      c.movesSearched += o.moveSearch.has_value();
      c.movesProven += o.moveSearch && o.moveSearch->outcome == SolveOutcome::kSolved;
    } else if (o.solve->outcome == SolveOutcome::kUnsolvable) {
      ++c.unsolvable;
    } else {
      // The time limit, the memory limit and an unsupported level all land here: neither a
      // solution nor a proof that there is none.
      ++c.unsettled;
    }
  }
  return c;
}

// The positions and seconds of the push search and the moves search.
size_t Positions(const LevelOutcome& o) {
  // Reads o.solve without a test, as Seconds does, so a caller must first see that a solve ran.
  return o.solve->states + (o.moveSearch ? o.moveSearch->states : 0);
}
double Seconds(const LevelOutcome& o) {
  return o.solve->seconds + (o.moveSearch ? o.moveSearch->seconds : 0);
}

}  // namespace

std::string FewestMovesText(const LevelOutcome& o) {
  if (!o.moveSearch || !o.Solved()) return "";
  const MoveSearchResult& m = *o.moveSearch;
  const bool movesFirst = o.moveGoal == MoveGoal::kMovesThenPushes;
  // With pushes first, the moves are the fewest only among solutions with that many pushes, so the
  // text names the push count.
  if (m.outcome == SolveOutcome::kSolved) {
    return movesFirst ? "the fewest"
                      : "the fewest for " + CountText(o.solve->pushes.size(), "push", "pushes");
  }
  const size_t least = movesFirst ? m.lowerBound.first : m.lowerBound.second;
  std::string text = movesFirst ? "fewer not proven" : "fewer for these pushes not proven";
  text += std::string(": the search reached its ") +
          (m.outcome == SolveOutcome::kMemoryLimit ? "memory" : "time") + " limit";
  if (least > 0) text += ", at least " + std::to_string(least) + " needed";
  return text;
}

// outcomes[i] belongs to levels[i], so there must be an outcome for every level. All cells are
// gathered as text before any is written, because a column's width is known only after its last
// row.
void WriteSummaryTable(std::ostream& out, const std::vector<ToolLevel>& levels,
                       const std::vector<LevelOutcome>& outcomes) {
  // One level with measures brings in the columns for the whole table. Rows without them are
  // filled with dashes, so that each row has as many cells as the header.
  const bool stats =
      std::any_of(outcomes.begin(), outcomes.end(), [](const LevelOutcome& o) { return o.stats; });
  const bool moves =
      std::any_of(outcomes.begin(), outcomes.end(), [](const LevelOutcome& o) { return o.moveSearch; });
  std::vector<std::vector<std::string>> rows = {{"level", "title", "blocks", "pushes", "moves", "fewest"}};
  if (moves) rows[0].push_back("fewest moves");
  if (stats) {
    for (const char* column : {"targets", "floor", "dead", "tunnels", "lines", "changes"})
      rows[0].push_back(column);
  }
  // These two stay last whichever optional columns are in. The order of the headings must match
  // the order in which the cells are added below.
  rows[0].insert(rows[0].end(), {"positions", "seconds"});
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelOutcome& o = outcomes[i];
    // Cut on a whole character or byte name, never inside one.
    std::string title = os::ShownText(levels[i].title);
    if (title.size() > kTitleWidth) title = os::ShownText(levels[i].title, kTitleWidth - 3);
    const bool solved = o.Solved();
    std::vector<std::string> row = {levels[i].label,
                                    title,
                                    o.error.empty() ? std::to_string(o.blocks) : "-",
                                    solved ? std::to_string(o.solve->pushes.size()) : "-",
                                    solved ? std::to_string(o.arrows.size()) : "-",
                                    KnownText(o)};
    if (moves) row.push_back(MovesKnownText(o));
    if (stats) {
      // The measures that belong to a solution, box lines and box changes, show a dash for an
      // unsolved level even when its other measures are known.
      const auto number = [&](size_t LevelStats::*field, bool ofSolution) {
        return o.stats && (!ofSolution || solved) ? std::to_string((*o.stats).*field) : "-";
      };
      for (const std::string& cell :
           {number(&LevelStats::targets, false), number(&LevelStats::floor, false),
            number(&LevelStats::dead, false), number(&LevelStats::tunnels, false),
            number(&LevelStats::boxLines, true), number(&LevelStats::boxChanges, true)}) {
        row.push_back(cell);
      }
    }
    row.push_back(o.solve ? std::to_string(Positions(o)) : "-");
    row.push_back(o.solve ? Fixed(Seconds(o)) : "-");
    rows.push_back(std::move(row));
  }
  // The header row is measured with the others, so a column is never narrower than its heading.
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line;
    // Columns 0, 1 and 5 (level, title, fewest) hold words. Column 6 does so only when the fewest
    // moves are shown; otherwise it is a number, the targets or the positions. A column added
    // before these shifts the indexes.
    for (size_t c = 0; c < row.size(); ++c) {
      // Names to the left, numbers to the right.
      const bool left = c <= 1 || c == 5 || (moves && c == 6);
      // Cannot wrap below zero, as the width is the largest size in the column, this cell
      // included. A cell of 4 bytes in a column of 6 gets 2 spaces.
      const std::string pad(widths[c] - row[c].size(), ' ');
      line += (c > 0 ? "  " : "") + (left ? row[c] + pad : pad + row[c]);
    }
    // For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which empties the
    // line.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
}

std::string CountsLine(const std::vector<LevelOutcome>& outcomes, bool solved, bool findings) {
  const Counts c = CountOutcomes(outcomes);
  std::string line = CountText(outcomes.size(), "level", "levels") + ":";
  if (solved) {
    line += " " + std::to_string(c.solved) + " solved (" + std::to_string(c.proven) +
            " with the fewest pushes proven), " + std::to_string(c.unsolvable) + " unsolvable, " +
            std::to_string(c.unsettled) + " not settled within the limits";
    // Told even when the number is 0, provided a solved level had the search; without any search
    // the 0 would mislead.
    if (c.movesSearched > 0) line += "; " + std::to_string(c.movesProven) + " with the fewest moves proven";
    if (findings) line += "; " + std::to_string(c.findings) + " with findings";
  } else {
    // With 10 levels, 1 error and 3 with findings, 6 are ok. No level is in both counts, so the
    // subtraction cannot wrap.
    line += " " + std::to_string(outcomes.size() - c.errors - c.findings) + " ok, " +
            std::to_string(c.findings) + " with findings";
  }
  if (c.errors > 0) line += "; " + std::to_string(c.errors) + " not read";
  return line;
}

// The object is closed early where a stage did not run: after the error, or after the measures
// when there was no solve. A reader must therefore expect keys to be absent.
std::string LevelJson(const ToolLevel& level, const LevelOutcome& o, bool withFindings) {
  std::string json = "{\"level\":" + JsonString(level.label) + ",\"file\":" + JsonString(level.path) +
                     ",\"number\":" + std::to_string(level.number) + ",\"title\":" + JsonString(level.title) +
                     ",\"status\":\"" + StatusName(o) + "\"";
  if (!o.error.empty()) return json + ",\"error\":" + JsonString(o.error) + "}";
  json += ",\"blocks\":" + std::to_string(o.blocks);
  if (withFindings) {
    // Findings about the file's writing stand first in the list, so a prefix is enough.
    // fileFindings must not exceed the size of the list, or the end iterator runs past it.
    const std::vector<std::string> file(o.findings.begin(),
                                        o.findings.begin() + static_cast<std::ptrdiff_t>(o.fileFindings));
    json += ",\"findings\":" + JsonList(o.findings) + ",\"file_findings\":" + JsonList(file) +
            ",\"notes\":" + JsonList(o.notes);
  }
  if (o.stats) {
    const LevelStats& s = *o.stats;
    json += ",\"targets\":" + std::to_string(s.targets) + ",\"floor\":" + std::to_string(s.floor) +
            ",\"dead\":" + std::to_string(s.dead) + ",\"tunnels\":" + std::to_string(s.tunnels);
    if (o.Solved()) {
      json +=
          ",\"box_lines\":" + std::to_string(s.boxLines) + ",\"box_changes\":" + std::to_string(s.boxChanges);
    }
  }
  if (!o.solve) return json + "}";
  const SolveResult& r = *o.solve;
  if (o.Solved()) {
    json += ",\"pushes\":" + std::to_string(r.pushes.size()) +
            ",\"moves\":" + std::to_string(o.arrows.size()) +
            ",\"optimal\":" + (r.optimal ? "true" : "false");
  }
  // Also written for a level that is not solved, since a search that was stopped may still have
  // reached a bound.
  if (!r.optimal && r.lowerBound > 0) json += ",\"lower_bound\":" + std::to_string(r.lowerBound);
  if (!r.reason.empty()) json += ",\"reason\":" + JsonString(r.reason);
  if (o.moveSearch) {
    const MoveSearchResult& m = *o.moveSearch;
    json += std::string(",\"moves_goal\":\"") + GoalName(o.moveGoal) + "\"";
    if (o.Solved())
      json += std::string(",\"moves_optimal\":") + (m.outcome == SolveOutcome::kSolved ? "true" : "false");
    const size_t least = o.moveGoal == MoveGoal::kMovesThenPushes ? m.lowerBound.first : m.lowerBound.second;
    if (m.outcome != SolveOutcome::kSolved && least > 0)
      json += ",\"moves_lower_bound\":" + std::to_string(least);
    json += ",\"move_positions\":" + std::to_string(m.states);
  }
  // Both totals include the moves search. With 1500 positions and 500 move_positions, the push
  // search alone accounts for 1000.
  json += ",\"positions\":" + std::to_string(Positions(o)) + ",\"seconds\":" + Fixed(Seconds(o));
  if (o.Solved()) json += ",\"solution\":" + JsonString(ArrowText(o.arrows));
  return json + "}";
}

// The two flags choose which groups of keys are written; levels, errors and seconds always are.
// The seconds are the caller's figure, not a sum over the outcomes.
std::string SummaryJson(const std::vector<LevelOutcome>& outcomes, bool solved, bool findings,
                        double seconds) {
  const Counts c = CountOutcomes(outcomes);
  std::string json = "{\"summary\":{\"levels\":" + std::to_string(outcomes.size());
  if (solved) {
    json += ",\"solved\":" + std::to_string(c.solved) + ",\"proven\":" + std::to_string(c.proven) +
            ",\"unsolvable\":" + std::to_string(c.unsolvable) +
            ",\"unsettled\":" + std::to_string(c.unsettled);
    if (c.movesSearched > 0) json += ",\"moves_proven\":" + std::to_string(c.movesProven);
  }
  if (findings) json += ",\"with_findings\":" + std::to_string(c.findings);
  return json + ",\"errors\":" + std::to_string(c.errors) + ",\"seconds\":" + Fixed(seconds) + "}}";
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and pass the
    // test for control characters.
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += static_cast<char>(ch);
      ++i;
    } else if (ch < 0x20 || ch == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      json += escaped;
      ++i;
    } else if (ch == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // A C1 control (U+0080..U+009F), which a terminal obeys as UTF-8 too.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
      json += escaped;
      i += 2;
    } else if (const size_t length = os::Utf8Length(text, i); length > 0) {
      // A whole valid sequence is copied unescaped; a length of 0 leads to the replacement below.
      json.append(text.substr(i, length));
      i += length;
    } else {
      // Steps over one byte only, so that valid text right after a broken sequence is kept. Two
      // stray bytes give two replacements.
      json += "\\ufffd";
      ++i;
    }
  }
  return json + "\"";
}

}  // namespace pw
