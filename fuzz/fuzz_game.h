#pragma once

// A game on the headless platform over an in-memory file system, for the
// fuzz harnesses: one per input, cheap to make.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/level_file.h"
#include "game/game.h"
#include "game/session.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/script.h"
#include "platform/platform.h"

namespace pw::fuzz {

// Stops the fuzzer with a message when a property does not hold.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// Small levels and "empty": level1 with a push onto a target, level2 with
// no target (solved at once), level3 with a target on every inner square,
// level4 cut short and level5 missing (both fall back to "empty").
inline void PutSmallLevels(MemoryFileSystem& files) {
  Board one;
  one.At(10, 11) = kBlock;
  one.At(10, 12) = kTargetMark;
  files.Put("level1.brd", FormatLevelFile(10, 10, one));
  files.Put("level2.brd", FormatLevelFile(5, 5, Board{}));
  Board targets;
  for (int x = 2; x < kFieldSize; ++x) {
    for (int y = 2; y < kFieldSize; ++y) targets.At(x, y) = kTargetMark;
  }
  files.Put("level3.brd", FormatLevelFile(3, 3, targets));
  files.Put("level4.brd", "1 1\r\n");  // too short: falls back to "empty"
  files.Put("empty.brd", FormatLevelFile(10, 10, Board{}));
}

struct FuzzGame {
  explicit FuzzGame(std::vector<ScriptEvent> script)
      : backend(std::move(script), TimeOfDay{12, 0, 0, 0}), session(backend, files) {}
  // The game on `gameFiles` instead of `files` (which it may wrap).
  FuzzGame(std::vector<ScriptEvent> script, FileSystem& gameFiles, TimeOfDay clock)
      : backend(std::move(script), clock), session(backend, gameFiles) {}

  MemoryFileSystem files;
  HeadlessBackend backend;
  Session session;
  Platform& platform = session.platform();
  Game& game = session.game();
};

// Every margin square holds 0 and the TargetList is closed behind its last
// target with the count back at 0.
inline void RequireBoardInvariants(const Game& game) {
  for (int i = 0; i < kBoardSize; ++i) {
    Require(game.board.At(i, 0) == 0 && game.board.At(i, kBoardSize - 1) == 0, "margin row holds 0");
    Require(game.board.At(0, i) == 0 && game.board.At(kBoardSize - 1, i) == 0, "margin column holds 0");
  }
  if (!game.levelLoaded) return;
  const size_t targets = game.targets.Targets().size();
  Require(targets + 1 < game.targets.entries().size(), "closing entry exists");
  Require(game.targets.entries()[targets + 1].x == -1, "list closed by x = -1");
  Require(game.targets.count() == 0, "target count back at 0");
}

}  // namespace pw::fuzz
