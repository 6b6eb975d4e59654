#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "level_tool/solver/row_hash.h"

namespace pw {

// The positions a search has seen: fixed-size rows of 16-bit words kept in
// the order they were added (so the table is also the breadth-first queue),
// each with its parent row and the move that led to it, and a hash index
// that finds a row by its words.
class StateTable {
 public:
  static constexpr uint32_t kNoParent = UINT32_MAX;

  explicit StateTable(int words) : words_(words), index_(size_t{1} << 16) {}

  // Adds a row unless an equal one is present. Returns its index and
  // whether it was added.
  std::pair<uint32_t, bool> Insert(const uint16_t* row, uint32_t parent, uint16_t move);

  const uint16_t* Row(uint32_t index) const { return rows_.data() + static_cast<size_t>(index) * words_; }
  uint32_t Parent(uint32_t index) const { return parents_[index]; }
  uint16_t Move(uint32_t index) const { return moves_[index]; }
  size_t size() const { return parents_.size(); }
  // Memory the table holds, in bytes.
  size_t Bytes() const;

 private:
  uint64_t Hash(const uint16_t* row) const;

  int words_;
  std::vector<uint16_t> rows_;
  std::vector<uint32_t> parents_;
  std::vector<uint16_t> moves_;
  RowIndex index_;
};

}  // namespace pw
