#include "level_tool/checks/solution_check.h"

#include <cctype>

#include "level_tool/core/describe.h"
#include "level_tool/core/level_analysis.h"

namespace pw {
namespace {

// A run longer than the field's side can only repeat refused moves; the
// bound also keeps what a text expands to in proportion to its size.
constexpr int kLongestRun = kFieldSize;

bool LetterArrow(char ch, Arrow& arrow) {
  static constexpr std::string_view kSteps = "rldu";
  static constexpr std::string_view kPushes = "RLDU";
  for (const auto& [letters, push] : {std::pair{kSteps, false}, {kPushes, true}}) {
    const size_t at = letters.find(ch);
    if (at != std::string_view::npos) {
      arrow = {kDirections[at], push};
      return true;
    }
  }
  return false;
}

std::string MoveLabel(size_t number, const Arrow& arrow) {
  return "move " + std::to_string(number) + " ('" + ArrowLetter(arrow.direction, arrow.push) + "')";
}

}  // namespace

bool ParseSolutionLetters(std::string_view text, std::vector<Arrow>& arrows, std::string& error) {
  arrows.clear();
  int count = 0;
  bool counting = false;
  size_t column = 0;
  for (const char ch : text) {
    ++column;
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (counting) break;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      count = count * 10 + (ch - '0');
      counting = true;
      if (count > kLongestRun) {
        error = "character " + std::to_string(column) + ": a run-length count above " +
                std::to_string(kLongestRun);
        return false;
      }
      continue;
    }
    Arrow arrow{};
    if (!LetterArrow(ch, arrow)) {
      error = "character " + std::to_string(column) + ": " +
              (std::isprint(static_cast<unsigned char>(ch))
                   ? std::string("'") + ch + "'"
                   : "byte " + std::to_string(static_cast<unsigned char>(ch))) +
              " is not a solution letter (l r u d steps, L R U D pushes)";
      return false;
    }
    if (counting && count == 0) {
      error = "character " + std::to_string(column) + ": a run-length count of 0";
      return false;
    }
    arrows.insert(arrows.end(), counting ? count : 1, arrow);
    count = 0;
    counting = false;
  }
  if (counting) {
    error = "a run-length count stands without a letter after it";
    return false;
  }
  return true;
}

SolutionCheck VerifySolution(const LevelData& level, const std::vector<Arrow>& arrows) {
  SolutionCheck check;
  if (!HasWholeStart(level)) {
    check.failure = "the start position is not a whole square of the field";
    return check;
  }
  Board board = level.field;
  Position cursor{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  for (const Arrow& arrow : arrows) {
    const Position before = cursor;
    const bool pushed = StepCursor(board, cursor, arrow.direction);
    const size_t number = check.moves + 1;
    std::string failure;
    if (pushed && !arrow.push) {
      failure = " pushes the block at " + SquareText(cursor.x, cursor.y) + ", but a step letter never pushes";
    } else if (!pushed && cursor == before) {
      const Position ahead{before.x + Dx(arrow.direction), before.y + Dy(arrow.direction)};
      failure = " is refused: " +
                (ahead.x < 1 || ahead.x > kFieldSize || ahead.y < 1 || ahead.y > kFieldSize
                     ? "the field ends at " + SquareText(before.x, before.y)
                     : SquareText(ahead.x, ahead.y) + " holds " + ContentText(board.At(ahead.x, ahead.y)) +
                           (arrow.push ? ", which does not move" : ""));
    } else if (!pushed && arrow.push) {
      failure = " pushes nothing: the cursor walks onto " + SquareText(cursor.x, cursor.y);
    }
    if (!failure.empty()) {
      check.failedMove = number;
      check.failure = MoveLabel(number, arrow) + failure;
      return check;
    }
    ++check.moves;
    check.pushes += pushed;
  }
  size_t uncovered = 0;
  for (const TargetList::Entry& t : level.targets) uncovered += board.At(t.x, t.y) != kBlock;
  if (uncovered > 0) {
    check.failure = "after the last move " + CountText(uncovered, "target", "targets") + " of " +
                    std::to_string(level.targets.size()) + " still " + (uncovered == 1 ? "lacks" : "lack") +
                    " a block";
    return check;
  }
  check.solves = true;
  return check;
}

}  // namespace pw
