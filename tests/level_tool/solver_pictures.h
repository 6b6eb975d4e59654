#pragma once

// Levels for the solver's tests, drawn as rows from square (1, 1) on,
// whatever the field edge holds: '#' Wall, ' ' Empty, '$' Block, 'x'
// SpareBlock, 'o' the value 7, '-' the value -1, '.' a target, '*' a Block
// on a target (a position reached in play: no level file holds one), '@'
// the start, '+' the start on a target, '=' the start on a Wall. Squares
// left out are Wall.

#include <algorithm>
#include <string>
#include <vector>

#include "board/level_data.h"

namespace pw::test {

inline LevelData Picture(const std::vector<std::string>& rows) {
  LevelData level;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) level.field.At(x, y) = kWall;
  }
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const int x = static_cast<int>(column) + 1;
      const int y = static_cast<int>(row) + 1;
      const char ch = rows[row][column];
      float& v = level.field.At(x, y);
      v = ch == '#' || ch == '='   ? kWall
          : ch == '$' || ch == '*' ? kBlock
          : ch == 'x'              ? kSpareBlock
          : ch == 'o'              ? 7
          : ch == '-'              ? -1
                                   : 0;
      if (ch == '.' || ch == '+' || ch == '*') {
        level.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      }
      if (ch == '@' || ch == '+' || ch == '=') {
        level.startX = static_cast<float>(x);
        level.startY = static_cast<float>(y);
      }
    }
  }
  // The loader lists the targets column by column.
  std::sort(level.targets.begin(), level.targets.end(),
            [](const TargetList::Entry& a, const TargetList::Entry& b) {
              return a.x < b.x || (a.x == b.x && a.y < b.y);
            });
  return level;
}

}  // namespace pw::test
