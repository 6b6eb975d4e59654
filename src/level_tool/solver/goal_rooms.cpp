/*
 * Groups joined targets into rooms once, when built, and then plans how one block goes from a door
 * to a target inside. A caller looks up the room at a door, asks for its next unfilled target and
 * has the route searched on a scratch copy of the grid. The search buffers are members reused by
 * each call, so one object cannot serve two searches at once.
 */
#include "level_tool/solver/goal_rooms.h"

#include <algorithm>

namespace pw {

GoalRooms::GoalRooms(const SearchLevel& level) : from_(kCellCount * 4) {
  door_.fill(-1);
  roomOf_.fill(-1);
  std::array<int16_t, kCellCount> room{};
  room.fill(-1);
  for (const int seed : level.analysis.targets) {
    if (room[seed] >= 0) continue;
    std::vector<int> members{seed};
    room[seed] = static_cast<int16_t>(roomTargets_.size());
    for (size_t i = 0; i < members.size(); ++i) {
      for (const Direction d : kDirections) {
        const int next = members[i] + CellStep(d);
        if (InsideRing(next) && level.analysis.target[next] && room[next] < 0) {
          room[next] = room[seed];
          members.push_back(next);
        }
      }
    }
    if (static_cast<int>(members.size()) < kLeastTargets) {
      // Any value from 0 up stops a later seed from growing this group again. roomTargets_ has not
      // grown, so the next group takes the same number.
      for (const int t : members) room[t] = static_cast<int16_t>(kCellCount);  // seen, no room
      continue;
    }
    std::sort(members.begin(), members.end(),
              [&](int a, int b) { return level.packingRank[a] < level.packingRank[b]; });
    int doors = 0;
    for (const int t : members) {
      for (const Direction d : kDirections) {
        const int next = t + CellStep(d);
        if (!InsideRing(next) || level.analysis.target[next] || !level.world.holds[next]) continue;
        // A square beside two rooms keeps the number of the one handled last.
        door_[next] = room[seed];
        ++doors;
      }
    }
    if (doors == 0) {
      for (const int t : members) room[t] = static_cast<int16_t>(kCellCount);
      continue;
    }
    for (const int t : members) roomOf_[t] = room[seed];
    roomTargets_.push_back(std::move(members));
  }
}

int GoalRooms::NextTarget(int room, const Grid& grid, int skip) const {
  for (const int t : roomTargets_[room]) {
    // The skip count drops only at unfilled targets: with the first of three filled, a skip of 1
    // gives the third.
    if (grid[t] != kCounting && skip-- == 0) return t;
  }
  return -1;
}

// A breadth-first search over (square, arrow of the push that brought the
// block there) pairs: the cursor stands behind the block, walks where it
// can with the block there, and pushes it on.
bool GoalRooms::Route(const Grid& grid, int block, Direction d, int target, std::vector<Push>& route) {
  grid_ = grid;
  grid_[block] = kOpen;
  WalkMap::Rows walk{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (IsWalkable(grid_[cell])) walk[cell / kBoardSize] |= 1u << (cell % kBoardSize);
  }
  walk_.Assign(walk);
  std::fill(from_.begin(), from_.end(), -1);
  queue_.clear();
  // The block must stand on a door: a room of -1 would match squares outside the rooms below.
  const int room = door_[block];
  // Square 37 with direction index 2 is state 150; 150 / 4 and 150 % 4 give them back.
  const int start = block * 4 + static_cast<int>(d);
  from_[start] = start;
  queue_.push_back(start);
  int found = -1;
  for (size_t head = 0; head < queue_.size() && found < 0; ++head) {
    const int state = queue_[head];
    const int cell = state / 4;
    const int cursor = cell - CellStep(static_cast<Direction>(state % 4));
    // The block stands here only while this state is expanded, and is lifted again below, even
    // after the break.
    grid_[cell] = kCounting;
    walk_.Set(cell, false);
    const WalkMap::Rows region = walk_.Region(cursor);
    for (const Direction push : kDirections) {
      const int next = cell + CellStep(push);
      const int to = next * 4 + static_cast<int>(push);
      if ((roomOf_[next] != room && door_[next] != room) || from_[to] >= 0 ||
          !WalkMap::Has(region, cell - CellStep(push)) || !CanPush(grid_, cell, push)) {
        continue;
      }
      from_[to] = state;
      queue_.push_back(to);
      if (next == target) {
        found = to;
        break;
      }
    }
    grid_[cell] = kOpen;
    walk_.Set(cell, true);
  }
  if (found < 0) return false;
  route.clear();
  for (int state = found; state != start; state = from_[state]) {
    const auto push = static_cast<Direction>(state % 4);
    // A state holds the square after its push, so one step back gives where the block was pushed
    // from.
    route.push_back({state / 4 - CellStep(push), push});
  }
  std::reverse(route.begin(), route.end());
  return true;
}

}  // namespace pw
