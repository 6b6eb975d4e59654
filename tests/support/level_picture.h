#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"

namespace pw::test {

// Fixture levels written with the game's own writer, for tests and
// benchmarks (no test framework needed).

// A level for fixtures, drawn as rows of the field from row 1: '#' Wall,
// '$' Block, '.' target, 'x' SpareBlock, '@' the start, '+' the start on a
// target, anything else Empty. Rows and columns left out are Empty; the
// file's field edge is Wall whatever the rows say. Without '@' the start is
// (10, 10).
struct LevelPicture {
  std::vector<std::string> rows;
};

// Writes "<name>.brd" into `dir` with the game's own writer.
void WriteLevel(const std::filesystem::path& dir, const std::string& name, const LevelPicture& picture);
// Writes "<name>.brd" holding every field square as the board has it, the
// edge included (a file the game's writer would not produce).
void WriteRawLevel(const std::filesystem::path& dir, const std::string& name, float startX, float startY,
                   const Board& board);
// Writes raw bytes as a file.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

}  // namespace pw::test
