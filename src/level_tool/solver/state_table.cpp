#include "level_tool/solver/state_table.h"

#include <cstring>

#include "level_tool/solver/row_hash.h"

namespace pw {

uint64_t StateTable::Hash(const uint16_t* row) const {
  return HashRow(row, words_);
}

bool StateTable::Equal(uint32_t index, const uint16_t* row) const {
  return std::memcmp(Row(index), row, sizeof(uint16_t) * words_) == 0;
}

std::pair<uint32_t, bool> StateTable::Insert(const uint16_t* row, uint32_t parent, uint16_t move) {
  if ((size() + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = Hash(row);
  const uint64_t tag = hash >> 32;
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = slots_[slot];
    if (entry == 0) {
      const auto index = static_cast<uint32_t>(size());
      slots_[slot] = tag << 32 | (index + 1ull);
      rows_.insert(rows_.end(), row, row + words_);
      parents_.push_back(parent);
      moves_.push_back(move);
      return {index, true};
    }
    const auto index = static_cast<uint32_t>((entry & 0xFFFFFFFFull) - 1);
    if ((entry >> 32) == tag && Equal(index, row)) return {index, false};
  }
}

void StateTable::Grow() {
  std::vector<uint64_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t index = 0; index < size(); ++index) {
    const uint64_t hash = Hash(Row(index));
    size_t slot = hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = (hash >> 32) << 32 | (index + 1ull);
  }
  slots_.swap(slots);
}

size_t StateTable::Bytes() const {
  return rows_.capacity() * sizeof(uint16_t) + parents_.capacity() * sizeof(uint32_t) +
         moves_.capacity() * sizeof(uint16_t) + slots_.capacity() * sizeof(uint64_t);
}

}  // namespace pw
