/*
 * Takes the numbers levels are compared by, with one pass over the analysed cells for the board
 * and one over the pushes for a solution. MeasureLevel starts a fresh LevelStats; MeasureSolution
 * sets only the solution's fields in the one it is given, so it can be called again for another
 * solution.
 */
#include "level_tool/checks/level_stats.h"

#include "level_tool/core/level_analysis.h"

namespace pw {

LevelStats MeasureLevel(const LevelData& level) {
  LevelStats stats;
  stats.targets = level.targets.size();
  const LevelAnalysis a = AnalyseLevel(level);
  const auto fixed = [&](int cell) {
    // Cells off the board count as fixed, and testing for them first keeps the index into the
    // roles in range.
    return cell < 0 || cell >= kCellCount || a.role[cell] == SquareRole::kFixed;
  };
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (InField(cell) && level.field.At(p.x, p.y) == kBlock) ++stats.blocks;
    if (!a.reachable[cell] || !InField(cell) || a.role[cell] == SquareRole::kFixed) continue;
    ++stats.floor;
    if (a.role[cell] == SquareRole::kFloor && !a.live[cell]) ++stats.dead;
    const bool across = fixed(cell - 1) && fixed(cell + 1);
    const bool along = fixed(cell - kBoardSize) && fixed(cell + kBoardSize);
    if ((across || along) && !a.target[cell]) ++stats.tunnels;
  }
  return stats;
}

void MeasureSolution(const std::vector<BlockPush>& pushes, LevelStats& stats) {
  stats.pushes = pushes.size();
  stats.boxLines = 0;
  stats.boxChanges = 0;
  for (size_t i = 0; i < pushes.size(); ++i) {
    const BlockPush& push = pushes[i];
    // The block pushed before stands one square on from where it was.
    const bool sameBlock =
        i > 0 && push.block == Position{pushes[i - 1].block.x + Dx(pushes[i - 1].direction),
                                        pushes[i - 1].block.y + Dy(pushes[i - 1].direction)};
    stats.boxChanges += !sameBlock;
    // The first push has no push before it and so counts in both measures. Right, right, down with
    // one block and then a push of another block give 3 lines and 2 changes.
    stats.boxLines += !(sameBlock && push.direction == pushes[i - 1].direction);
  }
}

}  // namespace pw
