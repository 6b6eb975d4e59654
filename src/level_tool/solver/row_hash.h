#pragma once

#include <cstdint>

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

}  // namespace pw
