#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "level_tool/solver/row_hash.h"

namespace pw {

// The positions a best-first search has seen, each a fixed-size row of
// 16-bit words with the push that led to it from its parent, its pushes
// from the start and its lower bound. Rows are kept in chunks, so the
// table grows without copying; a hash index finds a row by its words. The
// table never holds more than its byte budget: an insert that would need
// more memory fails instead.
class NodeTable {
 public:
  static constexpr uint32_t kNoParent = UINT32_MAX;

  // Plain data, so that a new chunk of them need not be written at once;
  // Insert gives an added position a zeroed node.
  struct Node {
    uint32_t parent;
    uint16_t move;  // as the search packs it
    uint16_t pushes;
    uint16_t bound;  // the lower bound on the pushes still to come
    bool expanded;
  };

  NodeTable(int words, size_t maxBytes);

  // Finds the row of a position a search reached in `pushes`, or adds it
  // with a zeroed Node: its index and whether it was added, or nothing
  // where it is known with no more pushes, or where the table is full
  // (`full` is then set).
  std::optional<std::pair<uint32_t, bool>> Reach(const uint16_t* row, int pushes, bool& full);
  // Fetches where Reach will look for the row: called while there is
  // other work to do before the Reach.
  void Prefetch(const uint16_t* row) const { index_.Prefetch(Hash(row)); }

  const uint16_t* Row(uint32_t index) const {
    return chunks_[index >> kChunkBits].rows.get() + static_cast<size_t>(index & kChunkMask) * words_;
  }
  Node& At(uint32_t index) { return chunks_[index >> kChunkBits].nodes[index & kChunkMask]; }
  const Node& At(uint32_t index) const { return chunks_[index >> kChunkBits].nodes[index & kChunkMask]; }
  size_t size() const { return size_; }
  size_t Bytes() const;

 private:
  enum class Inserted { kAdded, kFound, kFull };
  std::pair<uint32_t, Inserted> Insert(const uint16_t* row);

  static constexpr int kChunkBits = 16;
  static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
  struct Chunk {
    std::unique_ptr<uint16_t[]> rows;
    std::unique_ptr<Node[]> nodes;
  };

  uint64_t Hash(const uint16_t* row) const;
  bool Grow();
  bool AddChunk();
  size_t ChunkBytes() const;

  int words_;
  size_t maxBytes_;
  size_t size_ = 0;
  std::vector<Chunk> chunks_;
  RowIndex index_;
};

}  // namespace pw
