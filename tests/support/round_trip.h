#pragma once

#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "board/level_data.h"
#include "platform/number_text.h"

namespace pw::test {

// A value as it comes back from its line in a saved file: its number text,
// parsed by the C library rather than by the game's own reader.
inline float AfterRoundTrip(float value) {
  return std::strtof(NumberText(value).c_str(), nullptr);
}

// What reading the file that a save writes from `marked` (the Board with
// its targets already marked) and the cursor must give: the field edge as
// Wall, every value as its number text gives it, and every value that
// comes back as 3 a target over an Empty square, in column order.
inline LevelData ExpectedReadBack(const Board& marked, float cursorX, float cursorY) {
  LevelData expected;
  expected.startX = std::clamp<float>(AfterRoundTrip(cursorX), 1, kFieldSize);
  expected.startY = std::clamp<float>(AfterRoundTrip(cursorY), 1, kFieldSize);
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const float value = AfterRoundTrip(IsFieldEdge(x, y) ? kWall : marked.At(x, y));
      if (value == kTargetMark) {
        expected.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      } else {
        expected.field.At(x, y) = value;
      }
    }
  }
  return expected;
}

// Whether two level contents agree square for square, target for target.
inline bool SameLevel(const LevelData& a, const LevelData& b) {
  if (a.startX != b.startX || a.startY != b.startY || !(a.field == b.field)) return false;
  if (a.targets.size() != b.targets.size()) return false;
  for (size_t i = 0; i < a.targets.size(); ++i) {
    if (a.targets[i].x != b.targets[i].x || a.targets[i].y != b.targets[i].y) return false;
  }
  return true;
}

}  // namespace pw::test
