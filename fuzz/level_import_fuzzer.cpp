// Any bytes as a collection in the plain-text notation: the import holds at
// most the field's squares of any level, and either refuses with a message
// or places each level and writes a level file that the game reads back to
// the same board; an export of that level imports back to the same file.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/level_data.h"
#include "fuzz_game.h"
#include "level_tool/notation/notation.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace {

using pw::fuzz::Require;

pw::LevelData ReadBack(const std::string& text) {
  pw::MemoryInputFile file(text);
  return pw::ReadLevelData(file);
}

void CheckLevel(const pw::NotationLevel& level, const pw::NotationOptions& options) {
  pw::PlacedLevel placed;
  try {
    placed = pw::PlaceLevel(level, options);
  } catch (const pw::NotationError& refusal) {
    Require(std::string_view(refusal.what()).size() > 0, "a refusal says why");
    return;
  }
  const std::string text = pw::PlacedLevelFile(placed);
  Require(text.size() == 2059 || text.size() == 2060, "an imported level is an ordinary file");
  const pw::LevelData read = ReadBack(text);
  Require(read.startX == placed.startX && read.startY == placed.startY, "the start comes back");
  Require(read.startX >= 2 && read.startX <= 19 && read.startY >= 2 && read.startY <= 19,
          "start inside the edge");
  for (int x = 1; x <= pw::kFieldSize; ++x) {
    for (int y = 1; y <= pw::kFieldSize; ++y) {
      const float code = placed.board.At(x, y);
      const float expected = pw::IsFieldEdge(x, y) ? pw::kWall : code == pw::kTargetMark ? pw::kEmpty : code;
      Require(read.field.At(x, y) == expected, "the file reads back to the placed board");
    }
  }
  std::string exported;
  try {
    exported = pw::ExportLevel(read, "fuzz", options);
  } catch (const pw::NotationError&) {
    return;  // a SpareBlock without a character for it, say
  }
  const auto again = pw::ParseCollection(exported, options);
  Require(again.size() == 1, "an export holds one level");
  Require(pw::PlacedLevelFile(pw::PlaceLevel(again[0], options)) == text,
          "export and import give the same file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pw::NotationOptions options;
  if (!text.empty() && text.front() == 'x') options.spare = 'x';  // some inputs use a spare character
  std::vector<pw::NotationLevel> levels;
  try {
    levels = pw::ParseCollection(text, options);
  } catch (const pw::NotationError& refusal) {
    Require(std::string_view(refusal.what()).size() > 0, "a refusal says why");
    return 0;
  }
  for (const pw::NotationLevel& level : levels) {
    // Nothing larger than the field is ever held, whatever the input.
    Require(level.rows.size() <= static_cast<size_t>(pw::kFieldSize), "at most the field's rows");
    for (const std::string& row : level.rows) {
      Require(row.size() <= static_cast<size_t>(pw::kFieldSize), "no row wider than the field");
    }
    Require(level.refusal.empty() || level.rows.empty(), "a refused level holds no rows");
    CheckLevel(level, options);
  }
  return 0;
}
