/*
 * Turns solution letters into arrows and replays them on a copy of a level's board, stopping at
 * the first arrow whose effect differs from its letter. The replay moves the cursor with
 * StepCursor and compares the push it reports with the one the arrow claims. The targets are
 * looked at once the whole list has played.
 */
#include "level_tool/checks/solution_check.h"

#include "game/solution_keys.h"
#include "level_tool/core/describe.h"
#include "level_tool/core/level_analysis.h"

namespace pw {
namespace {

std::string MoveLabel(size_t number, const Arrow& arrow) {
  return "move " + std::to_string(number) + " ('" + ArrowLetter(arrow.direction, arrow.push) + "')";
}

}  // namespace

bool ParseSolutionLetters(std::string_view text, std::vector<Arrow>& arrows, std::string& error) {
  std::vector<SolutionKey> keys;
  arrows.clear();
  if (!ParseSolutionKeys(text, keys, error)) return false;
  for (const SolutionKey& key : keys) arrows.push_back({kDirections[key.arrow], key.push});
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
    // moves counts the arrows that played, so the arrow being tried is number moves + 1. When the
    // fourth arrow fails, failedMove is 4 and moves stays 3.
    const size_t number = check.moves + 1;
    std::string failure;
    if (pushed && !arrow.push) {
      failure = " pushes the block at " + SquareText(cursor.x, cursor.y) + ", but a step letter never pushes";
    } else if (!pushed && cursor == before) {
      // An unmoved cursor marks a refusal. The square ahead is compared with 1 to kFieldSize
      // before At may read it.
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
  // The replayed board is read here, not level.field, which still shows the blocks where they
  // started.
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
