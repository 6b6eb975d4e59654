/*
 * Plays arrow keys on a Board and finds the squares a cursor can walk to. StepCursor carries out
 * what PlayArrow decides, and WalkStep tries it on a copy. GrowWalkTree searches with WalkStep, so
 * walks obey the same rule as pushes. WalkableFrom returns the tree's order, while WalkPath
 * follows its parent links.
 */
#include "level_tool/core/movement.h"

#include <algorithm>

namespace pw {
namespace {

constexpr int kCells = kBoardSize * kBoardSize;

int CellOf(Position p) {
  return p.y * kBoardSize + p.x;
}

}  // namespace

char ArrowLetter(Direction d, bool push) {
  static constexpr char kSteps[] = "rldu";
  static constexpr char kPushes[] = "RLDU";
  // Both strings follow the order of Direction's enumerators: kDown is 2, giving 'd' or 'D'.
  return (push ? kPushes : kSteps)[static_cast<int>(d)];
}

const char* ArrowKeyword(Direction d) {
  static constexpr const char* kKeywords[] = {"right", "left", "down", "up"};
  return kKeywords[static_cast<int>(d)];
}

namespace {

// A Board's values as the move rule reads them.
struct BoardSquares {
  const Board& board;
  bool Stops(Position p) const { return board.At(p.x, p.y) > 0; }
  bool Movable(Position p) const { return board.At(p.x, p.y) != kWall; }
  bool Receives(Position p) const { return board.At(p.x, p.y) == kEmpty; }
};

}  // namespace

bool StepCursor(Board& board, Position& cursor, Direction d) {
  const ArrowStep step = PlayArrow(BoardSquares{board}, cursor, d);
  if (step.pushed) {
    float& pushed = board.At(step.cursor.x, step.cursor.y);
    // The value moves as it is, and must be copied ahead before its old square is emptied.
    board.At(step.cursor.x + Dx(d), step.cursor.y + Dy(d)) = pushed;
    pushed = kEmpty;
  }
  cursor = step.cursor;
  return step.pushed;
}

std::optional<Position> WalkStep(const Board& board, Position cursor, Direction d) {
  Board copy = board;
  if (StepCursor(copy, cursor, d)) return std::nullopt;
  return cursor;
}

namespace {

// Breadth-first search over walking steps; `parent` gets, for every square
// reached, the square it was reached from and the key (-1 for the start).
struct WalkTree {
  std::vector<Position> order;
  std::vector<int> from = std::vector<int>(kCells, -1);
  std::vector<int> key = std::vector<int>(kCells, -1);
  std::vector<bool> seen = std::vector<bool>(kCells, false);
};

WalkTree GrowWalkTree(const Board& board, Position start, std::optional<Position> stopAt) {
  WalkTree tree;
  tree.order.push_back(start);
  tree.seen[CellOf(start)] = true;
  // `order` doubles as the queue: it grows during the loop, hence the index and the copied `here`.
  for (size_t i = 0; i < tree.order.size(); ++i) {
    const Position here = tree.order[i];
    if (stopAt && here == *stopAt) break;
    for (const Direction d : kDirections) {
      const std::optional<Position> there = WalkStep(board, here, d);
      // A refused push normally returns `here`, already seen. From a solid start at (20, 5),
      // though, right is clamped to (20, 5), refused, and ends on (19, 5), which counts as a
      // walking step.
      if (!there || tree.seen[CellOf(*there)]) continue;
      tree.seen[CellOf(*there)] = true;
      tree.from[CellOf(*there)] = CellOf(here);
      tree.key[CellOf(*there)] = static_cast<int>(d);
      tree.order.push_back(*there);
    }
  }
  return tree;
}

}  // namespace

std::vector<Position> WalkableFrom(const Board& board, Position start) {
  return GrowWalkTree(board, start, std::nullopt).order;
}

std::optional<std::vector<Direction>> WalkPath(const Board& board, Position from, Position to) {
  const WalkTree tree = GrowWalkTree(board, from, to);
  if (!tree.seen[CellOf(to)]) return std::nullopt;
  std::vector<Direction> keys;
  // Goes back from `to` by parents, so the keys come out last first; when `from` equals `to` the
  // path is empty.
  for (int cell = CellOf(to); cell != CellOf(from); cell = tree.from[cell]) {
    keys.push_back(static_cast<Direction>(tree.key[cell]));
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

}  // namespace pw
