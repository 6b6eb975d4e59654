/*
 * Keeps each distinct row once: Insert hashes the words, asks the index for an equal row and, when
 * there is none, appends to three parallel vectors, so one number finds a row, its parent and its
 * move.
 */
#include "level_tool/solver/state_table.h"

#include <cstring>

namespace pw {

uint64_t StateTable::Hash(const uint16_t* row) const {
  return HashRow(row, words_);
}

std::pair<uint32_t, bool> StateTable::Insert(const uint16_t* row, uint32_t parent, uint16_t move) {
  // Growing comes before Find, because Fill uses the slot that Find returns.
  if (index_.Crowded(size())) index_.Double(size(), [&](uint32_t i) { return Hash(Row(i)); });
  const uint64_t hash = Hash(row);
  const RowIndex::Found found =
      index_.Find(hash, [&](uint32_t i) { return std::memcmp(Row(i), row, sizeof(uint16_t) * words_) == 0; });
  if (found.present) return {found.index, false};
  const auto index = static_cast<uint32_t>(size());
  index_.Fill(found.slot, hash, index);
  rows_.insert(rows_.end(), row, row + words_);
  parents_.push_back(parent);
  moves_.push_back(move);
  return {index, true};
}

size_t StateTable::Bytes() const {
  return rows_.capacity() * sizeof(uint16_t) + parents_.capacity() * sizeof(uint32_t) +
         moves_.capacity() * sizeof(uint16_t) + index_.Bytes();
}

}  // namespace pw
