#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_data.h"
#include "level_tool/solver/solution.h"

namespace pw {

// A solution in the letters of the genre's notation, read by the game's
// ParseSolutionKeys: l r u d for steps, L R U D for pushes, a count before
// a letter repeating it ("3r"). False, with `error` set, for anything else.
bool ParseSolutionLetters(std::string_view text, std::vector<Arrow>& arrows, std::string& error);

// How a solution plays on a level under the game's rules.
struct SolutionCheck {
  bool solves = false;
  size_t pushes = 0;  // played: up to the end, or before the failing move
  size_t moves = 0;
  size_t failedMove = 0;  // the move that failed, from 1; 0 when every move played
  std::string failure;    // why it does not solve the level
};

// Plays the arrows from the level's start with the game's move rule: a step
// letter must walk (neither push nor be refused), a push letter must push;
// at the end every target must hold a counting block (exactly 2).
SolutionCheck VerifySolution(const LevelData& level, const std::vector<Arrow>& arrows);

}  // namespace pw
