#include "support/scripted_game.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/level_file.h"
#include "platform/font.h"
#include "platform/number_text.h"
#include "platform/headless/script.h"
#include "platform/screen.h"

namespace pw::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pushwright-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteLevel(const std::filesystem::path& dir, const std::string& name, const LevelPicture& picture) {
  Board board;
  TargetList targets;
  float startX = 10;
  float startY = 10;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (size_t row = 0; row < picture.rows.size() && row < kFieldSize; ++row) {
      const std::string& line = picture.rows[row];
      if (static_cast<size_t>(x - 1) >= line.size()) continue;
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
  // The writer's own text with the edge lines put back to the board's values.
  std::string text = FormatLevelFile(startX, startY, board);
  std::string out = text.substr(0, text.find('\n') + 1);
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) out += NumberText(board.At(x, y)) + " \r\n";
    out += "\r\n";
  }
  WriteBytes(dir / (name + ".brd"), out);
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ScriptedGame::ScriptedGame(const std::string& script, const std::filesystem::path& dir, TimeOfDay clock,
                           std::optional<int64_t> freeBytes)
    : backend_(ParseScript(script), clock, [this](const Framebuffer& screen) { snaps_.push_back(screen); }),
      files_(dir.string(), freeBytes),
      platform_(backend_, files_),
      game_(platform_) {}

std::optional<int> ScriptedGame::Run(const std::function<void(Game&)>& setup) {
  try {
    StartUp(game_);
    if (setup) setup(game_);
    RunKeyLoop(game_);
  } catch (const ProgramEnd& end) {
    endMessage_ = end.message;
    return end.status;
  } catch (const ScriptExhausted&) {
  }
  return std::nullopt;
}

char CellCharacter(const Framebuffer& screen, int row, int column) {
  unsigned char rows[kCellHeight];
  for (int line = 0; line < kCellHeight; ++line) {
    unsigned bits = 0;
    for (int bit = 0; bit < kCellWidth; ++bit) {
      const int index = screen.Get((column - 1) * kCellWidth + bit, (row - 1) * kCellHeight + line);
      if (index != 0 && index != 15) return '\0';
      if (index == 15) bits |= 0x80u >> bit;
    }
    rows[line] = static_cast<unsigned char>(bits);
  }
  // Printable ASCII first, so that a space reads as ' ' and not as one of
  // the other blank glyphs.
  for (int byte = 32; byte < 256; ++byte) {
    bool same = true;
    for (int line = 0; line < kCellHeight && same; ++line) same = kGlyphRows[byte][line] == rows[line];
    if (same) return static_cast<char>(byte);
  }
  return '\0';
}

std::string CellText(const Framebuffer& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += CellCharacter(screen, row, c);
  return text;
}

std::string RowText(const Framebuffer& screen, int row) {
  std::string text = CellText(screen, row, 1, kTextColumns);
  const size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string::npos ? 0 : last + 1);
}

}  // namespace pw::test
