#pragma once

#include <vector>

#include "level_tool/solver/search_level.h"

namespace pw {

// Freeze deadlocks: an object that can never move again, alone against
// walls or together with other objects that hold it while it holds them.
// Such a group spoils the level when it holds a non-counting object on a
// target, or more counting blocks off their targets than the level has to
// spare.
class FrozenBlocks {
 public:
  explicit FrozenBlocks(const SearchLevel& level) : level_(level) {}

  // Whether the object on `cell` is frozen in a group that spoils the
  // level; `grid` shows the position.
  bool Deadlocked(const Grid& grid, int cell);

  // Whether the object on `cell` can never move again.
  bool Frozen(const Grid& grid, int cell);
  // The objects of the group the last Frozen or Deadlocked found frozen,
  // the one asked about among them (empty when it was not frozen).
  const std::vector<int>& Group() const { return group_; }

 private:
  bool FrozenObject(int cell);
  bool Solid(int cell);
  bool Receives(int cell, bool counting);
  bool AxisBlocked(int cell, int step);

  const SearchLevel& level_;
  const Grid* grid_ = nullptr;
  std::array<bool, kCellCount> assumed_{};  // objects taken as fixed while their neighbours are checked
  std::vector<int> group_;                  // the frozen objects found
  static constexpr int kBudget = 64;        // objects looked at in one check
  int budget_ = 0;
};

}  // namespace pw
