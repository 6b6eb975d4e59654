#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/session.h"
#include "platform/file_system.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "support/faulty_file_system.h"
#include "support/scripted_game.h"

namespace pw::test {

// Passes everything to another backend and counts the waits for a key
// press, so that a test can tell that the error handler waited.
class CountingBackend : public Backend {
 public:
  explicit CountingBackend(Backend& inner) : inner_(inner) {}
  void Poll(Framebuffer& screen, KeyQueue& keys) override { inner_.Poll(screen, keys); }
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override { inner_.WaitForKey(screen, keys); }
  void WaitForKeyPress(Framebuffer& screen, KeyQueue& keys) override {
    ++waits_;
    inner_.WaitForKeyPress(screen, keys);
  }
  TimeOfDay Now() override { return inner_.Now(); }
  int waits() const { return waits_; }

 private:
  Backend& inner_;
  int waits_ = 0;
};

// The game run by a key script over a real directory seen through a
// FaultyFileSystem.
class FaultGame {
 public:
  FaultGame(const std::string& script, const std::filesystem::path& dir)
      : backend_(ParseScript(script), TimeOfDay{12, 0, 0, 0},
                 [this](const Framebuffer& screen) { snaps_.push_back(screen); }),
        counting_(backend_),
        posix_(dir.string(), 1234567),
        faulty_(posix_),
        session_(counting_, faulty_) {}

  // Start-up and the key loop until the script runs out (nullopt) or the
  // game ends (its status).
  std::optional<int> Run() {
    const SessionEnd end = session_.Run();
    if (end.failure) std::rethrow_exception(end.failure);
    if (end.keysRanOut) return std::nullopt;
    return end.status;
  }

  FaultyFileSystem& files() { return faulty_; }
  Game& game() { return session_.game(); }
  int waits() const { return counting_.waits(); }
  const std::vector<Framebuffer>& snaps() const { return snaps_; }
  const Framebuffer& screen() const { return session_.platform().screen().pixels(); }

 private:
  std::vector<Framebuffer> snaps_;
  HeadlessBackend backend_;
  CountingBackend counting_;
  PosixFileSystem posix_;
  FaultyFileSystem faulty_;
  Session session_;
};

// The names in a directory, dot files included.
inline std::set<std::string> NamesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The first text row whose cells from column 1 read `text`; 0 when none.
inline int RowShowing(const Framebuffer& screen, const std::string& text) {
  for (int row = 1; row <= 30; ++row) {
    if (CellText(screen, row, 1, static_cast<int>(text.size())) == text) return row;
  }
  return 0;
}

}  // namespace pw::test
