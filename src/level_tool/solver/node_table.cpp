#include "level_tool/solver/node_table.h"

#include <cstring>

#include "level_tool/solver/row_hash.h"

namespace pw {

NodeTable::NodeTable(int words, size_t maxBytes) : words_(words), maxBytes_(maxBytes) {
  slots_.assign(size_t{1} << 12, 0);
}

uint64_t NodeTable::Hash(const uint16_t* row) const {
  return HashRow(row, words_);
}

size_t NodeTable::ChunkBytes() const {
  return (size_t{1} << kChunkBits) * (sizeof(uint16_t) * words_ + sizeof(Node));
}

size_t NodeTable::Bytes() const {
  return chunks_.size() * ChunkBytes() + slots_.size() * sizeof(uint64_t) +
         chunks_.capacity() * sizeof(Chunk);
}

std::pair<uint32_t, NodeTable::Inserted> NodeTable::Insert(const uint16_t* row) {
  const uint64_t hash = Hash(row);
  const uint64_t tag = hash >> 32;
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    const uint64_t entry = slots_[slot];
    if (entry == 0) break;
    const auto index = static_cast<uint32_t>((entry & 0xFFFFFFFFull) - 1);
    if ((entry >> 32) == tag && std::memcmp(Row(index), row, sizeof(uint16_t) * words_) == 0) {
      return {index, Inserted::kFound};
    }
  }
  if ((size_ + 1) * 2 > slots_.size()) {
    if (!Grow()) return {0, Inserted::kFull};
    return Insert(row);
  }
  if ((size_ >> kChunkBits) >= chunks_.size() && !AddChunk()) return {0, Inserted::kFull};
  const auto index = static_cast<uint32_t>(size_++);
  slots_[slot] = tag << 32 | (index + 1ull);
  std::memcpy(chunks_[index >> kChunkBits].rows.get() + static_cast<size_t>(index & kChunkMask) * words_, row,
              sizeof(uint16_t) * words_);
  At(index) = Node{};
  return {index, Inserted::kAdded};
}

// Doubles the hash index; while it is rebuilt the old one is still held,
// so both count against the budget.
bool NodeTable::Grow() {
  if (size_ >= kNoParent / 2 || Bytes() + 2 * slots_.size() * sizeof(uint64_t) > maxBytes_) return false;
  std::vector<uint64_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t index = 0; index < size_; ++index) {
    const uint64_t hash = Hash(Row(index));
    size_t slot = hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = (hash >> 32) << 32 | (index + 1ull);
  }
  slots_.swap(slots);
  return true;
}

bool NodeTable::AddChunk() {
  if (Bytes() + ChunkBytes() > maxBytes_) return false;
  // Left unwritten: a row and its node are written when a position is
  // added, so memory is only touched as the table fills.
  Chunk chunk;
  chunk.rows = std::make_unique_for_overwrite<uint16_t[]>((size_t{1} << kChunkBits) * words_);
  chunk.nodes = std::make_unique_for_overwrite<Node[]>(size_t{1} << kChunkBits);
  chunks_.push_back(std::move(chunk));
  return true;
}

}  // namespace pw
