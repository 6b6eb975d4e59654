#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "level_tool/solver/corrals.h"
#include "level_tool/solver/search_level.h"

namespace pw {

// Goal rooms: groups of at least kLeastTargets targets joined side by side,
// and their doors, the squares off the targets beside them where a block
// can stand. A counting block that reaches a door may be taken on at once,
// push by push, to the room's next target in the packing order (or, when
// it cannot get there, the one after): the goal macro of the fast mode. Where the room fills in that order,
// the search then never tries the ways of filling it that shut targets off.
class GoalRooms {
 public:
  static constexpr int kLeastTargets = 4;

  explicit GoalRooms(const SearchLevel& level);

  bool any() const { return !roomTargets_.empty(); }
  // The room whose door `cell` is, or -1.
  int RoomAtDoor(int cell) const { return door_[cell]; }
  // The room's first target in the packing order that holds no counting
  // block in `grid` (passing over `skip` such targets first), or -1 when
  // there is none.
  int NextTarget(int room, const Grid& grid, int skip = 0) const;

  // The pushes that take the counting block on the door `block`, just
  // pushed in the direction `d` (the cursor behind it), onto `target` of
  // the door's room on its own, through the room's targets and the other
  // objects staying where `grid` has them, in the fewest pushes; false
  // when there is no such way. (Keeping the block inside the room keeps
  // the search small: it runs for every push onto a door.)
  bool Route(const Grid& grid, int block, Direction d, int target, std::vector<Push>& route);

 private:
  std::array<int16_t, kCellCount> door_{};
  std::array<int16_t, kCellCount> roomOf_{};   // each target's room, or -1
  std::vector<std::vector<int>> roomTargets_;  // each room's targets in the packing order
  // The search of Route: each (square, arrow) state's parent state.
  std::vector<int> from_;
  std::vector<int> queue_;
  Grid grid_{};
  WalkMap walk_;
};

}  // namespace pw
