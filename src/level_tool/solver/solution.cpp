/*
 * Turns a list of pushes into the arrow keys that play it, and those into letters or a replay
 * script. The keys are found by playing on a copy of the level's field, while PlaysToSolved plays
 * a key list afresh from the start and looks only at the targets.
 */
#include "level_tool/solver/solution.h"

#include <stdexcept>

#include "board/level_sequence.h"
#include "game/solution_keys.h"

namespace pw {

std::vector<Arrow> ArrowsForPushes(const LevelData& level, const std::vector<BlockPush>& pushes) {
  Board board = level.field;
  Position cursor{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  std::vector<Arrow> arrows;
  for (const BlockPush& push : pushes) {
    // To push a block on (5, 3) right, the cursor must first stand on (4, 3).
    const Position behind{push.block.x - Dx(push.direction), push.block.y - Dy(push.direction)};
    const std::optional<std::vector<Direction>> walk = WalkPath(board, cursor, behind);
    if (!walk) throw std::logic_error("no walk to the square behind a pushed block");
    for (const Direction d : *walk) {
      // The walk is played too, so that the next path starts from where the cursor really is.
      StepCursor(board, cursor, d);
      arrows.push_back({d, false});
    }
    // After a push the cursor stands where the block was; anything else means the list does not
    // fit the level.
    if (!StepCursor(board, cursor, push.direction) || !(cursor == push.block)) {
      throw std::logic_error("a push of the solution is refused");
    }
    arrows.push_back({push.direction, true});
  }
  return arrows;
}

std::string ArrowText(const std::vector<Arrow>& arrows) {
  std::string text;
  for (const Arrow& arrow : arrows) text += ArrowLetter(arrow.direction, arrow.push);
  return text;
}

// Refused keys do not end the replay, and a level without targets counts as solved.
bool PlaysToSolved(const LevelData& level, const std::vector<Direction>& keys) {
  Board board = level.field;
  Position cursor{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  for (const Direction d : keys) StepCursor(board, cursor, d);
  for (const TargetList::Entry& t : level.targets) {
    if (board.At(t.x, t.y) != kBlock) return false;
  }
  return true;
}

std::string SolutionScript(const std::string& levelName, const std::vector<Arrow>& arrows, size_t pushes) {
  std::string script = "# The solution of the level \"" + levelName + "\": " + std::to_string(pushes) +
                       " pushes, " + std::to_string(arrows.size()) + " moves.\n";
  script += "# Written by pushwright-level; play it with pushwright-replay --dir DIR,\n";
  script +=
      "# where DIR holds level1.brd" + (levelName == "level1" ? "" : " and " + levelName + ".brd") + ".\n";
  std::vector<SolutionKey> keys;
  for (const Arrow& arrow : arrows) {
    // The cast needs both enums to number the directions alike.
    keys.push_back({static_cast<SolutionKey::Arrow>(arrow.direction), arrow.push});
  }
  return script + SolutionKeyLines(levelName, keys);
}

}  // namespace pw
