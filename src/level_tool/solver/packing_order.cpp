#include "level_tool/solver/packing_order.h"

#include <deque>
#include <optional>

namespace pw {
namespace {

// The fewest pushes that bring a lone block from a square off the targets
// onto `target`, with the squares of `walls` taken as Walls, counting only
// that the cursor can stand behind each push (not how it gets there).
std::optional<int> PushesFromOutside(const SearchLevel& level, int target, const std::vector<bool>& walls) {
  std::vector<int> distance(kCellCount, -1);
  std::deque<int> work{target};
  distance[target] = 0;
  while (!work.empty()) {
    const int to = work.front();
    work.pop_front();
    if (!level.analysis.target[to]) return distance[to];
    for (const Direction d : kDirections) {
      // A target may lie on the outer ring (a hand-made level's open edge):
      // `from` is then outside the field, and the square behind it outside
      // the cells, so the ring test comes before anything is looked up.
      const int from = to - CellStep(d);
      if (!InsideRing(from)) continue;
      const int behind = from - CellStep(d);
      if (distance[from] >= 0 || walls[from] || walls[behind]) continue;
      if (!level.world.holds[from] || !level.world.stands[behind]) continue;
      distance[from] = distance[to] + 1;
      work.push_back(from);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<int> PackingOrder(const SearchLevel& level) {
  const std::vector<int>& targets = level.analysis.targets;
  std::vector<int> rank(targets.size(), -1);
  std::vector<bool> walls(kCellCount, false);
  for (const int t : targets) walls[t] = true;
  for (int place = static_cast<int>(targets.size()) - 1; place >= 0; --place) {
    // The target filled last is the one nearest the outside.
    int chosen = -1, nearest = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      if (rank[i] >= 0) continue;
      walls[targets[i]] = false;
      const std::optional<int> pushes = PushesFromOutside(level, targets[i], walls);
      walls[targets[i]] = true;
      if (pushes && (chosen < 0 || *pushes < nearest)) chosen = static_cast<int>(i), nearest = *pushes;
    }
    for (size_t i = 0; i < targets.size() && chosen < 0; ++i) {
      if (rank[i] < 0) chosen = static_cast<int>(i);
    }
    rank[chosen] = place;
    walls[targets[chosen]] = false;
  }
  return rank;
}

}  // namespace pw
