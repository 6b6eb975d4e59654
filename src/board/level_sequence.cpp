/*
 * Steps through a fixed list of names and wraps at its end marker.
 */
#include "board/level_sequence.h"

namespace pw {

void LevelSequence::TakeLevelName() {
  name_ = kEntries[readPosition_ - 1];
  ++readPosition_;
}

bool LevelSequence::AdvanceLevelSequence() {
  TakeLevelName();
  if (name_ != "end") return false;
  // Position 7 has no entry, so the rewind must precede the next take.
  RewindLevelSequence();
  TakeLevelName();
  return true;
}

}  // namespace pw
