#pragma once

#include <cstdint>
#include <optional>

#include "board/level_data.h"

namespace pw {

// How to make a level from a room.
struct PullSpec {
  // The room: Walls and Empty squares, and its targets if it has any.
  // Other values are taken as Wall. Its floor is the Empty squares joined
  // to its start (or the largest part of them when the start is no Empty
  // square); the level's start is where the pulls leave the cursor.
  LevelData room;
  int blocks = 6;     // targets to choose when the room has none
  int spares = 0;     // SpareBlocks to scatter (off the targets) before pulling
  int pulls = 300;    // pulls to make
  uint32_t seed = 1;  // the same seed and room give the same level
};

// A level made backwards: the blocks stand on their targets, and the
// cursor pulls them away (a pull is a push played backwards: the cursor
// steps back from a block next to it and the block follows). Every level
// made this way can be solved, by pushing the pulls back. Prefers pulls
// that take blocks further from the targets, and keeps pulling the same
// block. Nothing when the room has too few squares for the blocks, or
// when the pulls never get every block off the targets together.
std::optional<LevelData> PullLevel(const PullSpec& spec);

}  // namespace pw
