/*
 * Keeps a list that one closing entry ends, and copies out the entries before it.
 */
#include "board/board.h"

namespace pw {

void TargetList::AddTarget(float x, float y) {
  count_ = count_ + 1;
  const auto index = static_cast<size_t>(RoundToInt(count_));
  // Behaviour: Target list grows
  if (index >= entries_.size()) entries_.resize(index + 1, Entry{0, 0});
  entries_[index] = {x, y};
  // The closing entry is stored before the count resets, so the next add overwrites entry 1.
  if (x == -1) count_ = 0;
}

std::vector<TargetList::Entry> TargetList::Targets() const {
  std::vector<Entry> out;
  Walk([&](float x, float y) { out.push_back({x, y}); });
  return out;
}

}  // namespace pw
