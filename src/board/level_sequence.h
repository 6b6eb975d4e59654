#pragma once

#include <array>
#include <string>

namespace pw {

// The level that a failed load falls back to, and the only one that opens
// in build mode.
inline constexpr char kFallbackLevel[] = "empty";

// The fixed order of levels the game plays through; "end" marks the end of
// the list and is never a level.
class LevelSequence {
 public:
  static constexpr std::array<const char*, 6> kEntries = {"level1", "level2", "level3",
                                                          "level4", "level5", "end"};

  // The sequence name becomes the entry at the read position, which moves on.
  void TakeLevelName();
  // The read position goes back to the first entry.
  void RewindLevelSequence() { readPosition_ = 1; }
  // Takes the next name; on "end" starts over at "level1" and returns true.
  bool AdvanceLevelSequence();

  const std::string& name() const { return name_; }
  int readPosition() const { return readPosition_; }  // 1-based

 private:
  int readPosition_ = 1;
  std::string name_;
};

}  // namespace pw
