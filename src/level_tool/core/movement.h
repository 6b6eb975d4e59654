#pragma once

#include <algorithm>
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

// Strictly inside the field's outer ring: the only squares PushBlock moves.
inline bool InsideRing(Position p) {
  return p.x > 1 && p.x < kFieldSize && p.y > 1 && p.y < kFieldSize;
}

// The move rule of the game mode's arrow keys on whole squares, written
// once for the tool's boards and the searches' grids (the game keeps its
// own, in key_loop.cpp and push.cpp). `Squares` answers three questions of
// a square of the field or its margin: Stops(p), whether the cursor's step
// onto it tries a push (the square is greater than 0); Movable(p), whether
// PushBlock may move what stands there (it is not Wall); Receives(p),
// whether it takes a pushed thing (it is exactly Empty).
struct ArrowStep {
  Position cursor;      // where the cursor stands after the key
  bool pushed = false;  // the thing on `cursor` moved one square on
};

// PushBlock's three conditions for the thing on `p` and the arrow `d`. The
// ring test comes first: it keeps the square behind inside the field, so
// that a grid of the field and its margin is never asked about a square
// beyond it.
template <class Squares>
bool PushAllowed(const Squares& squares, Position p, Direction d) {
  return InsideRing(p) && squares.Movable(p) && squares.Receives(Position{p.x + Dx(d), p.y + Dy(d)});
}

// One arrow key: the step with the clamp to 1..20, then, onto a square
// greater than 0, the push or its refusal, which steps back against the
// key; after a clamp that is a step away from the edge, onto whatever
// stands there.
template <class Squares>
ArrowStep PlayArrow(const Squares& squares, Position cursor, Direction d) {
  ArrowStep step{{std::clamp(cursor.x + Dx(d), 1, kFieldSize), std::clamp(cursor.y + Dy(d), 1, kFieldSize)}};
  if (!squares.Stops(step.cursor)) return step;
  step.pushed = PushAllowed(squares, step.cursor, d);
  if (!step.pushed) step.cursor = {step.cursor.x - Dx(d), step.cursor.y - Dy(d)};
  return step;
}

// What one arrow key does to a Board in game mode, by PlayArrow. Returns
// whether a block moved.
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
