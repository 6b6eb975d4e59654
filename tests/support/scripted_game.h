#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/session.h"
#include "platform/file_system.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/level_picture.h"

namespace pw::test {

// A directory that lives as long as the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The game on the headless platform, run by a key script in a directory.
class ScriptedGame {
 public:
  ScriptedGame(const std::string& script, const std::filesystem::path& dir, TimeOfDay clock = {12, 0, 0, 0},
               std::optional<int64_t> freeBytes = 1234567);

  // Start-up, then `setup` (if any), then the key loop, until the script
  // runs out (nullopt) or the game ends (its exit status; `endMessage`
  // holds what main would print).
  std::optional<int> Run(const std::function<void(Game&)>& setup = {});

  Game& game() { return session_.game(); }
  Platform& platform() { return session_.platform(); }
  const Framebuffer& screen() const { return session_.platform().screen().pixels(); }
  const std::vector<Framebuffer>& snaps() const { return snaps_; }
  const std::string& endMessage() const { return endMessage_; }

 private:
  std::vector<Framebuffer> snaps_;
  HeadlessBackend backend_;
  PosixFileSystem files_;
  Session session_;
  std::string endMessage_;
};

// The text shown in a text cell, matched against the font's glyphs:
// the byte whose glyph the cell's pixels show in colour 15 on 0, or '\0'
// when no glyph matches. Spaces read as ' '.
char CellCharacter(const Framebuffer& screen, int row, int column);
// The text of `length` cells from (row, column).
std::string CellText(const Framebuffer& screen, int row, int column, int length);
// A whole text row with trailing spaces removed.
std::string RowText(const Framebuffer& screen, int row);

}  // namespace pw::test
