// Long seeded random sessions driving the game core pass by pass, checking
// the invariants after every pass. PUSHWRIGHT_SOAK_KEYS sets how many keys
// are typed in all (50,000 by default), PUSHWRIGHT_SOAK_SEED the seed of
// the first session; each session types 10,000 keys in a fresh copy of the
// levels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "board/level_data.h"
#include "board/level_file.h"
#include "display/layout.h"
#include "game/game.h"
#include "game/session.h"
#include "soak_backend.h"
#include "support/round_trip.h"
#include "support/scripted_game.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

constexpr long long kSessionKeys = 10000;

long long FromEnvironment(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}

// The shipped levels when the source tree has them, else small levels of
// our own; and always "open", a level with no target, solved at once.
void CopyLevels(const fs::path& dir) {
  const fs::path shipped = PUSHWRIGHT_LEVELS_DIR;
  if (fs::is_directory(shipped)) {
    for (const auto& entry : fs::directory_iterator(shipped)) {
      if (entry.path().extension() == ".brd") fs::copy_file(entry.path(), dir / entry.path().filename());
    }
  }
  const std::vector<std::pair<std::string, LevelPicture>> fixtures = {
      {"level1", {{"", " @$.", "", "  #  $ .", "   x"}}},
      {"level2", {{"", "", "   @", "", "     xx"}}},
      {"level3", {{"", " .....", " $$$$$", " @", "", " ###"}}},
      {"level4", {{"", "  $ $ $", " .@.", "  $ $ $", " . . ."}}},
      {"level5", {{"", "#####  ", "#@ $. #", "#  $. #", "#######"}}},
      {"empty", {}},
  };
  for (const auto& [name, picture] : fixtures) {
    if (!fs::exists(dir / (name + ".brd"))) WriteLevel(dir, name, picture);
  }
  WriteLevel(dir, "open", {{"", "  @  $"}});
}

struct Figures {
  long long keys = 0;
  long long passes = 0;
  long long loads = 0;
  long long solved = 0;
  long long savesWritten = 0;
  long long savesRefused = 0;
  long long checks = 0;
};

class SoakSession {
 public:
  SoakSession(const fs::path& dir, uint64_t seed)
      : dir_(dir),
        backend_(seed),
        files_(dir.string(), 1000000),
        session_(backend_, files_),
        game_(session_.game()) {}

  // The session plays pass by pass, checked after each; anything that ends
  // it before its keys are typed is a fault.
  void Run(long long keys, Figures& figures) {
    const SessionEnd end = session_.Run([&](Game&) { Play(keys, figures); });
    ASSERT_EQ(end.failure, nullptr) << end.message;
    ASSERT_FALSE(end.keysRanOut);
    ASSERT_TRUE(testing::Test::HasFatalFailure() || backend_.keysTyped() >= keys)
        << "the game ended after " << backend_.keysTyped() << " keys, status " << end.status << ": "
        << end.message;
  }

 private:
  void Play(long long keys, Figures& figures) {
    StartUp(game_);
    CheckPass();
    CheckSeams();
    while (backend_.keysTyped() < keys && !testing::Test::HasFatalFailure()) {
      const KeyText key = PollOnce(game_);
      if (key.empty()) continue;
      const long long reveals = backend_.reveals();
      const long long waits = backend_.keyPressWaits();
      const bool gameMode = game_.play.modeFlag == 0;
      Dispatch(game_, key);
      ++figures.passes;
      CheckPass();
      if (backend_.reveals() != reveals) {
        ++figures.loads;
        if (key == " " && gameMode) ++figures.solved;
        CheckSeams();
      }
      if (key == "s") CheckSave(backend_.keyPressWaits() - waits, figures);
    }
    figures.keys += backend_.keysTyped();
    figures.checks += checks_;
  }

  // After every pass: the margin holds 0, the cursor lies in the field with
  // the new position on it, the TargetList is closed, the mode is 0 or -1.
  void CheckPass() {
    ++checks_;
    const Board& board = game_.board;
    for (int i = 0; i < kBoardSize; ++i) {
      ASSERT_TRUE(board.At(i, 0) == 0 && board.At(i, 21) == 0 && board.At(0, i) == 0 && board.At(21, i) == 0)
          << "a margin square changed, near index " << i;
    }
    const PlayState& play = game_.play;
    ASSERT_TRUE(play.cursorX >= 1 && play.cursorX <= 20 && play.cursorY >= 1 && play.cursorY <= 20)
        << "cursor at " << play.cursorX << "," << play.cursorY;
    ASSERT_TRUE(play.newX == play.cursorX && play.newY == play.cursorY);
    ASSERT_TRUE(play.modeFlag == 0 || play.modeFlag == -1);
    const size_t targets = game_.targets.Targets().size();
    ASSERT_LT(targets + 1, game_.targets.entries().size());
    ASSERT_EQ(game_.targets.entries()[targets + 1].x, -1) << "the TargetList is closed";
    ASSERT_EQ(game_.targets.count(), 0);
  }

  // After a load: every seam inside the board is still black.
  void CheckSeams() {
    ++checks_;
    const Framebuffer& screen = session_.platform().screen().pixels();
    for (int line = 20; line <= 420; line += 20) {
      for (int along = 20; along < 420; ++along) {
        ASSERT_EQ(screen.Get(line, along), 0) << "seam column " << line << " at y " << along;
        ASSERT_EQ(screen.Get(along, line), 0) << "seam row " << line << " at x " << along;
      }
    }
  }

  // After "s": a name the file rules take was saved and its file reads back
  // to the marked Board; a refused one gave one message and wrote nothing.
  void CheckSave(long long waits, Figures& figures) {
    ++checks_;
    const std::string name = backend_.lastLine();
    bool acceptable = name.find('/') == std::string::npos;
    try {
      CheckFileName(name + ".brd");
    } catch (const PlatformError&) {
      acceptable = false;
    }
    if (acceptable) {
      ++figures.savesWritten;
      ASSERT_EQ(waits, 0) << "save of '" << name << "'";
      const LevelData read = ReadLevelFile(files_, name);
      ASSERT_TRUE(SameLevel(read, ExpectedReadBack(game_.board, game_.play.cursorX, game_.play.cursorY)))
          << "'" << name << ".brd' does not read back to the Board it was written from";
    } else {
      ++figures.savesRefused;
      ASSERT_EQ(waits, 1) << "refused save of '" << name << "'";
      ASSERT_FALSE(fs::exists(dir_ / (name + ".brd")));
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
      ASSERT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
    }
  }

  fs::path dir_;
  SoakBackend backend_;
  PosixFileSystem files_;
  Session session_;
  Game& game_;
  long long checks_ = 0;
};

TEST(Soak, RandomSessionsKeepEveryInvariant) {
  const long long total = FromEnvironment("PUSHWRIGHT_SOAK_KEYS", 50000);
  const long long firstSeed = FromEnvironment("PUSHWRIGHT_SOAK_SEED", 1);
  Figures figures;
  long long seed = firstSeed;
  for (; figures.keys < total && !HasFatalFailure(); ++seed) {
    SCOPED_TRACE("session seed " + std::to_string(seed));
    TempDir dir;
    CopyLevels(dir.path());
    SoakSession session(dir.path(), static_cast<uint64_t>(seed));
    session.Run(std::min(kSessionKeys, total - figures.keys), figures);
  }
  std::cout << "soak: " << figures.keys << " keys in " << seed - firstSeed << " sessions (seeds " << firstSeed
            << ".." << seed - 1 << "): " << figures.passes << " passes, " << figures.loads << " loads ("
            << figures.solved << " after a solved level), " << figures.savesWritten
            << " saves written and read back, " << figures.savesRefused << " saves refused, "
            << figures.checks << " invariant checks\n";

  // The invariants hold only as far as the keys reached: a full session
  // loads levels, solves some, and saves under names taken and refused, and
  // each pass, load and save was checked. A shorter run (a quick try with
  // PUSHWRIGHT_SOAK_KEYS) may miss a path and asserts none of this.
  if (total < kSessionKeys) return;
  EXPECT_GT(figures.passes, 0);
  EXPECT_GT(figures.loads, 0) << "no level was loaded";
  EXPECT_GT(figures.solved, 0) << "no level was solved";
  EXPECT_GT(figures.savesWritten, 0) << "no save was written";
  EXPECT_GT(figures.savesRefused, 0) << "no save was refused";
  EXPECT_GE(figures.checks, figures.passes + figures.loads + figures.savesWritten + figures.savesRefused)
      << "a pass, load or save went unchecked";
}

}  // namespace
}  // namespace pw::test
