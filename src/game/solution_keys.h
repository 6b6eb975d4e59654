#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pw {

// A solution in the letters of the genre's notation, as the game's keys:
// r l d u a step, R L D U a push, of the cursor right, left, down, up.
struct SolutionKey {
  enum Arrow : unsigned char { kRight, kLeft, kDown, kUp };
  Arrow arrow = kRight;
  bool push = false;
};

// Reads solution letters: a count before a letter repeats it ("3r", at
// most 20, the field's side: a longer run only repeats refused moves, and
// the bound keeps the keys in proportion to the text); spaces, tabs and
// line ends are ignored. False, with `error` naming the character, for
// anything else.
bool ParseSolutionKeys(std::string_view text, std::vector<SolutionKey>& keys, std::string& error);

// Whether a command-line operand is solution letters themselves (letters,
// counts and spaces only) rather than the name of a file holding them.
bool IsSolutionLetters(std::string_view operand);

// The lines of a key script (docs/replay.md) that play the keys from
// start-up and press space: the game starts on "level1"; any other level is
// loaded with "l" and its name, and the fallback level "empty", which opens
// in build mode, is followed by the mode key.
std::string SolutionKeyLines(const std::string& levelName, const std::vector<SolutionKey>& keys);

}  // namespace pw
