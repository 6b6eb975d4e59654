#pragma once

#include <array>
#include <vector>

#include "board/level_data.h"
#include "level_tool/core/movement.h"

namespace pw {

// Squares of the Board as one number each: y * 22 + x, margin included.
inline constexpr int kCellCount = kBoardSize * kBoardSize;
inline int CellIndex(int x, int y) {
  return y * kBoardSize + x;
}
inline int CellIndex(Position p) {
  return CellIndex(p.x, p.y);
}
inline Position CellPosition(int cell) {
  return {cell % kBoardSize, cell / kBoardSize};
}
inline bool InField(int cell) {
  const Position p = CellPosition(cell);
  return p.x >= 1 && p.x <= kFieldSize && p.y >= 1 && p.y <= kFieldSize;
}
inline bool InsideRing(int cell) {
  return InsideRing(CellPosition(cell));
}
inline int CellStep(Direction d) {
  return Dy(d) * kBoardSize + Dx(d);
}

// What a square is to the movement rules for the whole game.
enum class SquareRole : unsigned char {
  kFixed,      // greater than 0 and never moves: Wall, anything on the outer ring, the margin
  kBareFloor,  // not greater than 0 and not exactly 0 (negative): walked on, never receives a block
  kFloor,      // exactly 0
  kObject,     // greater than 0, not Wall, inside the outer ring: moves when pushed
};

// Facts about a level that hold in every position reachable from its start.
// Each set errs on the safe side: `live` and `reachable` may hold squares
// that are never used, `frozen` only squares that truly never change.
struct LevelAnalysis {
  std::array<SquareRole, kCellCount> role{};
  std::array<bool, kCellCount> target{};
  std::vector<int> targets;  // in TargetList order
  // Squares the cursor reaches from the start without pushing. The cursor
  // stands on a square greater than 0 only here, before its first push.
  std::vector<Position> startWalk;
  std::array<bool, kCellCount> startOnSolid{};
  // A counting block (exactly 2) on a live square can still be pushed onto
  // some target; on any other square it never reaches one.
  std::array<bool, kCellCount> live{};
  // Fixed squares and the objects that can never be pushed.
  std::array<bool, kCellCount> frozen{};
  // Squares the cursor may ever stand on.
  std::array<bool, kCellCount> reachable{};
};

// Whether the start position is a whole square of the field.
bool HasWholeStart(const LevelData& level);

// The analysis of a level whose start is a whole square of the field.
LevelAnalysis AnalyseLevel(const LevelData& level);

}  // namespace pw
