#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pw {

// The hash of a position's row of `words` 16-bit squares, shared by the
// searches' tables: every word mixed in, then the whole finalised, so that
// rows differing in one square spread over the whole table.
inline uint64_t HashRow(const uint16_t* row, int words) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < words; ++i) {
    h = (h ^ row[i]) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 31;
  }
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The hash index of the searches' tables: open addressing over a power of
// two of slots, each 0 when empty, else the hash's upper half above the
// row's index + 1. A row's first slot is named by the hash's top bits,
// which the upper half keeps, so that the index doubles without hashing
// the rows again. The table keeps the rows; the index only finds them.
class RowIndex {
 public:
  explicit RowIndex(size_t slots) : slots_(slots, 0) {
    while ((size_t{1} << bits_) < slots) ++bits_;
  }

  struct Found {
    bool present;
    uint32_t index;  // present: the row's index
    size_t slot;     // not present: the empty slot where it belongs
  };
  // Looks for the row with `hash` among those for which `same(index)`
  // holds.
  template <class Same>
  Found Find(uint64_t hash, Same&& same) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Home(hash, bits_);; slot = (slot + 1) & mask) {
      const uint64_t entry = slots_[slot];
      if (entry == 0) return {false, 0, slot};
      const auto index = static_cast<uint32_t>((entry & 0xFFFFFFFFull) - 1);
      if ((entry >> 32) == (hash >> 32) && same(index)) return {true, index, slot};
    }
  }
  // Asks for the row's first slot to be fetched into the cache, so that
  // work done before the row is looked for hides the wait.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(slots_.data() + Home(hash, bits_)); }
  void Fill(size_t slot, uint64_t hash, uint32_t index) {
    slots_[slot] = (hash >> 32) << 32 | (index + 1ull);
  }

  // Whether one more row would fill it more than half.
  bool Crowded(size_t rows) const { return (rows + 1) * 2 > slots_.size(); }
  // Doubles it, putting the rows 0..rows-1 in again: by the halves of
  // their hashes it holds, or where those are too short to name a slot,
  // by `hashOf(index)`.
  template <class HashOf>
  void Double(size_t rows, HashOf&& hashOf) {
    std::vector<uint64_t> slots(slots_.size() * 2, 0);
    const int bits = bits_ + 1;
    const size_t mask = slots.size() - 1;
    const auto put = [&](uint64_t hash, uint64_t entry) {
      size_t slot = Home(hash, bits);
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = entry;
    };
    if (bits <= 32) {
      for (const uint64_t entry : slots_) {
        if (entry != 0) put(entry & ~uint64_t{0xFFFFFFFF}, entry);
      }
    } else {
      for (uint32_t index = 0; index < rows; ++index) {
        const uint64_t hash = hashOf(index);
        put(hash, (hash >> 32) << 32 | (index + 1ull));
      }
    }
    slots_.swap(slots);
    bits_ = bits;
  }
  size_t Bytes() const { return slots_.capacity() * sizeof(uint64_t); }
  // What Double needs beside what it holds now.
  size_t DoublingBytes() const { return 2 * slots_.size() * sizeof(uint64_t); }

 private:
  static size_t Home(uint64_t hash, int bits) {
    return bits == 0 ? 0 : static_cast<size_t>(hash >> (64 - bits));
  }

  std::vector<uint64_t> slots_;
  int bits_ = 0;  // slots_ holds 2^bits_
};

}  // namespace pw
