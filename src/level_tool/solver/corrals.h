#pragma once

#include <vector>

#include "level_tool/core/walk_map.h"
#include "level_tool/solver/search_level.h"

namespace pw {

// One push of a search: the object's square and the arrow.
struct Push {
  int block;
  Direction direction;
};

// Corrals. The squares the cursor cannot reach, joined through floor and
// objects, fall into parts; a part is a corral. Until one of its objects
// is pushed, nothing gets into a corral or out of it. When the level
// cannot be solved with the corral as it is, and every push of its objects
// that the cursor could make from outside goes into it, the next push may
// as well be one of those, all of which the cursor can make now: whatever
// a solution pushes before them it can push after them too. Without any
// such push the corral never changes: a deadlock.
class Corrals {
 public:
  explicit Corrals(const SearchLevel& level) : level_(level) {}

  enum class Verdict { kNone, kPushes, kDeadlock };
  // The corral with the fewest such pushes; `pushes` gets them.
  Verdict Find(const Grid& grid, const WalkMap::Rows& region, std::vector<Push>& pushes);
  // After Find's kPushes: the squares of that corral's counting blocks.
  const std::vector<int>& Blocks() const { return blocks_; }

 private:
  // kNone when the corral of `seed` may stay as it is or has a push out
  // of it; else its pushes into it.
  Verdict Examine(const Grid& grid, const WalkMap::Rows& region, int seed, std::vector<Push>& pushes);

  const SearchLevel& level_;
  WalkMap unreached_;
  WalkMap::Rows seen_{};
  WalkMap::Rows corral_{};
  std::vector<Push> candidate_;
  std::vector<int> candidateBlocks_, blocks_;
};

}  // namespace pw
