/*
 * Runs the game from a key script inside a directory and reads text back off its screen. The
 * backend replays the parsed script and passes snapshots to a callback that stores them, while the
 * session drives start-up, the test's setup and the key loop. The text readers work from pixels
 * alone: each cell is rebuilt as glyph rows and looked up in the font. Temporary directories are
 * removed with their object, even if a test took away permissions inside.
 */
#include "support/scripted_game.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/font.h"
#include "platform/headless/script.h"
#include "platform/screen.h"

namespace pw::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pushwright-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Gives the owner every permission on `dir` and the directories below it,
// so that a test that shut a directory (as an ordinary user, its owner
// included) still leaves nothing behind.
void OpenForRemoval(const std::filesystem::path& dir) {
  std::error_code ignored;
  // Comes before the listing, which would fail on a directory its owner may not read.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  for (std::filesystem::directory_iterator entry(dir, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    std::error_code status;
    // is_directory follows links, so the second test keeps the walk from changing directories
    // outside the tree.
    if (entry->is_directory(status) && !entry->is_symlink(status)) OpenForRemoval(entry->path());
  }
}

}  // namespace

TempDir::~TempDir() {
  // Errors go into a code because a destructor must not throw.
  std::error_code ignored;
  OpenForRemoval(path_);
  std::filesystem::remove_all(path_, ignored);
}

// The callback captures `this`, so the object must stay where it was built. snaps_ is declared
// before backend_ and is therefore ready before the callback exists.
ScriptedGame::ScriptedGame(const std::string& script, const std::filesystem::path& dir, TimeOfDay clock,
                           std::optional<int64_t> freeBytes)
    : backend_(ParseScript(script), clock, [this](const Framebuffer& screen) { snaps_.push_back(screen); }),
      files_(dir.string(), freeBytes),
      session_(backend_, files_) {}

// A failure inside the game is raised again here, so the test sees the original exception.
// endMessage_ changes only when the game itself ends.
std::optional<int> ScriptedGame::Run(const std::function<void(Game&)>& setup) {
  const SessionEnd end = session_.Run([&](Game& game) {
    StartUp(game);
    if (setup) setup(game);
    RunKeyLoop(game);
  });
  if (end.failure) std::rethrow_exception(end.failure);
  if (end.keysRanOut) return std::nullopt;
  endMessage_ = end.message;
  return end.status;
}

// Rows and columns count from 1. Colour 15 sets a bit, leftmost pixel highest, so lit pixels 0 and
// 2 give 0xA0; any colour other than 0 or 15 gives '\0' at once.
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
    // The lowest matching byte wins where glyphs are alike. Bytes below 32 are not tried.
    bool same = true;
    for (int line = 0; line < kCellHeight && same; ++line) same = kGlyphRows[byte][line] == rows[line];
    if (same) return static_cast<char>(byte);
  }
  return '\0';
}

// An unmatched cell adds a '\0' character, so the text keeps its length and positions still line
// up with columns.
std::string CellText(const Framebuffer& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += CellCharacter(screen, row, c);
  return text;
}

std::string RowText(const Framebuffer& screen, int row) {
  std::string text = CellText(screen, row, 1, kTextColumns);
  const size_t last = text.find_last_not_of(' ');
  // A row of spaces gives npos and so "". Unmatched cells are not spaces and are kept at the end.
  return text.substr(0, last == std::string::npos ? 0 : last + 1);
}

}  // namespace pw::test
