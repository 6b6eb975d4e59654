#include "level_tool/solver/node_table.h"

#include <cstring>

namespace pw {

NodeTable::NodeTable(int words, size_t maxBytes)
    : words_(words), maxBytes_(maxBytes), index_(size_t{1} << 12) {}

uint64_t NodeTable::Hash(const uint16_t* row) const {
  return HashRow(row, words_);
}

size_t NodeTable::ChunkBytes() const {
  return (size_t{1} << kChunkBits) * (sizeof(uint16_t) * words_ + sizeof(Node));
}

size_t NodeTable::Bytes() const {
  return chunks_.size() * ChunkBytes() + index_.Bytes() + chunks_.capacity() * sizeof(Chunk);
}

std::pair<uint32_t, NodeTable::Inserted> NodeTable::Insert(const uint16_t* row) {
  const uint64_t hash = Hash(row);
  const RowIndex::Found found =
      index_.Find(hash, [&](uint32_t i) { return std::memcmp(Row(i), row, sizeof(uint16_t) * words_) == 0; });
  if (found.present) return {found.index, Inserted::kFound};
  if (index_.Crowded(size_)) {
    if (!Grow()) return {0, Inserted::kFull};
    return Insert(row);
  }
  if ((size_ >> kChunkBits) >= chunks_.size() && !AddChunk()) return {0, Inserted::kFull};
  const auto index = static_cast<uint32_t>(size_++);
  index_.Fill(found.slot, hash, index);
  std::memcpy(chunks_[index >> kChunkBits].rows.get() + static_cast<size_t>(index & kChunkMask) * words_, row,
              sizeof(uint16_t) * words_);
  At(index) = Node{};
  return {index, Inserted::kAdded};
}

std::optional<std::pair<uint32_t, bool>> NodeTable::Reach(const uint16_t* row, int pushes, bool& full) {
  const auto [index, inserted] = Insert(row);
  if (inserted == Inserted::kFull) {
    full = true;
    return std::nullopt;
  }
  if (inserted == Inserted::kFound && pushes >= At(index).pushes) return std::nullopt;
  return std::pair{index, inserted == Inserted::kAdded};
}

// Doubles the hash index; while it is rebuilt the old one is still held,
// so both count against the budget.
bool NodeTable::Grow() {
  if (size_ >= kNoParent / 2 || Bytes() + index_.DoublingBytes() > maxBytes_) return false;
  index_.Double(size_, [&](uint32_t i) { return Hash(Row(i)); });
  return true;
}

bool NodeTable::AddChunk() {
  if (Bytes() + ChunkBytes() > maxBytes_) return false;
  // Left unwritten: a row and its node are written when a position is
  // added, so memory is only touched as the table fills.
  Chunk chunk;
  chunk.rows.reset(new uint16_t[(size_t{1} << kChunkBits) * words_]);
  chunk.nodes.reset(new Node[size_t{1} << kChunkBits]);
  chunks_.push_back(std::move(chunk));
  return true;
}

}  // namespace pw
