/*
 * Builds fixture level files from a drawing or from a ready Board, and moves raw bytes to and from
 * disk. Both level writers format the text through FormatLevelFile and hand it to WriteBytes; they
 * differ in whether the edge is taken from the board.
 */
#include "support/level_picture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/level_file.h"
#include "platform/number_text.h"

namespace pw::test {

void WriteLevel(const std::filesystem::path& dir, const std::string& name, const LevelPicture& picture) {
  Board board;
  float startX = 10;
  float startY = 10;
  // Columns form the outer loop, so with several starts the one furthest right wins, and the
  // lowest within that column.
  for (int x = 1; x <= kFieldSize; ++x) {
    for (size_t row = 0; row < picture.rows.size() && row < kFieldSize; ++row) {
      const std::string& line = picture.rows[row];
      if (static_cast<size_t>(x - 1) >= line.size()) continue;
      // Text counts from 0 and the field from 1: the '@' in a first row "#@" is at (2, 1).
      const int y = static_cast<int>(row) + 1;
      switch (line[x - 1]) {
        case '#': board.At(x, y) = kWall; break;
        case '$': board.At(x, y) = kBlock; break;
        case 'x': board.At(x, y) = kSpareBlock; break;
        case '.': board.At(x, y) = kTargetMark; break;
        case '@': startX = static_cast<float>(x), startY = static_cast<float>(y); break;
        case '+':
          startX = static_cast<float>(x), startY = static_cast<float>(y);
          board.At(x, y) = kTargetMark;
          break;
        default: break;
      }
    }
  }
  WriteBytes(dir / (name + ".brd"), FormatLevelFile(startX, startY, board));
}

void WriteRawLevel(const std::filesystem::path& dir, const std::string& name, float startX, float startY,
                   const Board& board) {
  WriteBytes(dir / (name + ".brd"), FormatLevelFile(startX, startY, board, Edge::kAsOnBoard));
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A stream that failed to open stays failed, so this one check covers the open as well.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pw::test
