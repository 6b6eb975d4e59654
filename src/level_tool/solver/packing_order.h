#pragma once

#include <vector>

#include "level_tool/solver/search_level.h"

namespace pw {

// An order in which to fill the targets so that each filled target stays
// out of the way of the ones still to fill: worked out backwards from the
// solved level, each step emptying the target that a lone block reaches in
// the fewest pushes from a square off the targets while the other filled
// targets are walls. rank[i] is the place of target i (as in
// level.analysis.targets) in the order, from 0. Where no target can be
// emptied that way, the rest take the places left as they come.
std::vector<int> PackingOrder(const SearchLevel& level);

}  // namespace pw
