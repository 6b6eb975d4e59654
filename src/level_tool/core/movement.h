#pragma once

#include <array>
#include <optional>
#include <vector>

#include "board/board.h"

namespace pw {

// The four arrow keys, as the level tool plays them.
enum class Direction : unsigned char { kRight, kLeft, kDown, kUp };
inline constexpr std::array<Direction, 4> kDirections = {Direction::kRight, Direction::kLeft,
                                                         Direction::kDown, Direction::kUp};

inline int Dx(Direction d) {
  return d == Direction::kRight ? 1 : d == Direction::kLeft ? -1 : 0;
}
inline int Dy(Direction d) {
  return d == Direction::kDown ? 1 : d == Direction::kUp ? -1 : 0;
}

// The solution letter of an arrow: r l d u for a step, R L D U for a push.
char ArrowLetter(Direction d, bool push);
// The replay script keyword of an arrow: "right", "left", "down", "up".
const char* ArrowKeyword(Direction d);

struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};

// Whether a square is one the cursor may stand on without pushing, by the
// key loop's push test: a value not greater than 0.
inline bool Walkable(float value) {
  return !(value > 0);
}

// What one arrow key does in game mode, with the whole-number cursor of the
// game: the step, the clamp to 1..20 and PushBlock's three conditions (the
// square behind exactly Empty, the pushed square not Wall, the pushed
// square strictly inside the outer ring). Returns whether a block moved.
bool StepCursor(Board& board, Position& cursor, Direction d);

// The result of the step without changing anything: the cursor's new
// square, or nothing when the step would push.
std::optional<Position> WalkStep(const Board& board, Position cursor, Direction d);

// Every square the cursor can get to from `start` without pushing, in
// breadth-first order (start first).
std::vector<Position> WalkableFrom(const Board& board, Position start);

// The shortest run of arrow keys that takes the cursor from `from` to `to`
// without pushing; nothing when no such run exists.
std::optional<std::vector<Direction>> WalkPath(const Board& board, Position from, Position to);

}  // namespace pw
