/*
 * Saves a level in guarded steps, open, write and commit, where a failure in one skips the rest.
 */
#include "board/level_saving.h"

#include <memory>

#include "board/level_file.h"

namespace pw {

void SaveLevel(Platform& platform, LoadingState& loading, Board& board, const TargetList& targets,
               float cursorX, float cursorY, std::string name) {
  platform.screen().SetTextPosition(21, 54);
  if (name.empty()) name = platform.ReadLine("Type name of map:", false);
  // Failed saves are given up and saves are atomic (docs/behaviour.md).
  std::unique_ptr<OutputFile> file;
  // Opening comes before marking, so a failed open leaves the board unchanged.
  if (!RunStep(
          platform, loading, [&] { file = platform.files().OpenReplace(name + ".brd"); }, GiveUp)) {
    return;
  }
  // Must precede the formatting, which sees the board but not the target list.
  targets.Walk([&](float x, float y) { board.At(x, y) = kTargetMark; });
  const std::string text = FormatLevelFile(cursorX, cursorY, board);
  if (!RunStep(
          platform, loading, [&] { file->Write(text); }, GiveUp))
    return;
  RunStep(
      platform, loading, [&] { file->Commit(); }, GiveUp);
}

}  // namespace pw
