#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/level_sequence.h"
#include "platform/error.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace pw {

// State of the key loop.
struct PlayState {
  float modeFlag = 0;  // 0 game mode, -1 build mode
  float cursorX = 0;
  float cursorY = 0;
  float newX = 0;  // equals the cursor at the start of every pass
  float newY = 0;
  // Behaviour: First erase is black
  float colourUnderCursor = 0;  // read back from the screen, used to erase
  KeyText keyText;
  std::string lastClockText;
  float seconds = 0;  // changes of the clock text seen since the last solve
};

// The whole program state, grouped by owner. Routines take it by reference;
// nothing lives in globals, so several games can run in one process.
struct Game {
  explicit Game(Platform& p) : platform(p) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Platform& platform;
  PlayState play;
  float pushCount = 0;  // pushes carried out over the whole run
  Board board;
  TargetList targets;
  LevelSequence sequence;
  std::string openedLevel;   // the level whose file the last load read
  bool levelLoaded = false;  // whether any load has completed
};

// Start-up and the key loop; returns only by ProgramEnd.
[[noreturn]] void RunGame(Game& game);

// Start-up: the screen, game mode, "level1" taken and loaded.
void StartUp(Game& game);

// The key loop: one pass per key, for ever; returns only by ProgramEnd.
[[noreturn]] void RunKeyLoop(Game& game);

// One poll of the key loop: reads the key and counts clock changes.
// Returns the key text (empty when no key waits).
KeyText PollOnce(Game& game);

// One pass for a key text: at most one command, then the cursor step.
void Dispatch(Game& game, const KeyText& key);

// Makes a level current: reads it (asking for a name when `name` is empty)
// and draws the whole screen anew. A failure is reported and the fallback
// level is read instead; if that fails too the load is given up.
void LoadLevel(Game& game, const std::string& name);

// The save command: at row 21, column 54 asks "Type name of map:" when
// `name` is empty, then writes "<name>.brd" with the cursor square as the
// start position. Every square of the TargetList is marked TargetMark on
// the Board between the open and the write. A failure is reported and the
// save is given up; the file is replaced atomically, so a given-up save
// leaves an existing file as it was.
void SaveLevel(Game& game, std::string name);

// The level file a save would write now, the board left as it is: the
// targets as marks and the cursor square as the start.
std::string SavedLevelText(const Game& game);

// Whether loading SavedLevelText(game) would give the board and targets in
// play: false while build mode has left a TargetMark that is no target yet,
// a square on a target that is not empty (a save drops it) or an edge that
// is no Wall (a save makes it one).
bool PlaysAsSaved(const Game& game);

// The level in play as the level tool is to check and solve it, and so as
// the game plays it now. In build mode the file a save would write now
// (SavedLevelText). In game mode the level as it stands: the file the last
// load read, byte for byte, while the board, the targets and the cursor
// are still what loading it gives (read from `files`, the directory as it
// is, which a recorded session must not record); otherwise the board with
// its edge as it is, a mark on each target whose square is Empty and the
// cursor as the start, and the targets under what else stands on one
// (a block pushed home), which no level file can hold.
struct LevelInPlay {
  std::string file;
  std::vector<TargetList::Entry> covered;  // in the order of the game's targets
  // Whether that file with targets under `covered` loads as the board,
  // targets and cursor in play: not while the board holds a TargetMark
  // drawn in build mode (the game pushes it as a block until a save and a
  // load) or the edge differs from the Wall a save writes there (build
  // mode).
  bool playsAsFile = true;
};
LevelInPlay LevelInPlayOf(const Game& game, FileSystem& files);

// Pushes the code at the new position (x, y) one square in the arrow key's
// direction, or refuses and moves (x, y) back one step against it.
void PushBlock(Game& game, float& x, float& y, const KeyText& key);

// The space key in game mode: "Incomplete" with the first uncovered target,
// or the solved report, a key wait and the next level of the sequence.
void CheckFinished(Game& game);

}  // namespace pw
