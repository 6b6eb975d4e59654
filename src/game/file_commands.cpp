// The commands that read and write level files: the load (with its listing,
// prompt and fallback) that every level change runs, and the save. Their
// failures go to one error handler, which reports them and decides how the
// command goes on.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "board/level_data.h"
#include "board/level_file.h"
#include "display/markers.h"
#include "display/reveal.h"
#include "display/texts.h"
#include "game/game.h"
#include "platform/error.h"

namespace pw {
namespace {

// How a file command goes on after one of its steps failed.
enum class Recovery {
  kOpenFallback,  // the load reads the fallback level instead
  kGiveUp,        // the command ends; what it had not changed yet stays
};

// The step of a file command that failed; it decides the recovery.
enum class FailedStep { kListing, kLevelRead, kFallbackRead, kSave };

// The error handler: reports the failure at the text cursor, "File not
// found,opening default" for 53 and "unknown error: " with the code for any
// other, waits for a key press, which stays queued, and returns the
// recovery: a failed listing or level read opens the fallback level; a
// failed read of the fallback itself, or a failed save, is given up.
Recovery OnFileError(Platform& platform, int code, FailedStep step) {
  Screen& screen = platform.screen();
  if (code == kFileNotFound) {
    screen.PrintText("File not found,opening default", true);
  } else {
    screen.PrintText("unknown error: ", false);
    screen.PrintInteger(code, true);
  }
  // Behaviour: Error wait key becomes a command
  platform.WaitForKeyPress();
  const bool load = step == FailedStep::kListing || step == FailedStep::kLevelRead;
  // Behaviour: Failed loads end
  // Behaviour: Failed saves end
  return load ? Recovery::kOpenFallback : Recovery::kGiveUp;
}

// Runs one step of a file command whole. Returns nullopt when it completed,
// else the error handler's recovery, with the failure's code in `code`.
template <class Step>
std::optional<Recovery> RunStep(Platform& platform, FailedStep what, int& code, Step&& step) {
  try {
    step();
    return std::nullopt;
  } catch (const PlatformError& error) {
    code = error.code();
    return OnFileError(platform, code, what);
  }
}

// The name a load opens: `name`, or when it is empty the one typed at the
// prompt under the listing of "*.brd"; the fallback level when the listing
// fails (no level file to list).
std::string LevelToOpen(Platform& platform, const std::string& name) {
  if (!name.empty()) return name;
  int code = 0;
  // Behaviour: Nothing to list
  if (RunStep(platform, FailedStep::kListing, code, [&] { platform.ListFiles("*.brd"); }) ==
      Recovery::kOpenFallback) {
    return kFallbackLevel;
  }
  std::string typed;
  while (typed.empty()) typed = platform.ReadLine("", true);
  return typed;
}

// The file part of a load: the level's file read whole into a staging copy,
// so the game's board is untouched until the whole file has been read. A
// failure anywhere (the file closes as the step unwinds) starts again at the
// open, now for the fallback level; when the fallback fails too the load is
// given up and `data` stays empty.
struct LevelRead {
  std::optional<LevelData> data;
  std::string name;   // the level whose file was read
  int errorCode = 0;  // the last failure's code
};
LevelRead ReadLevel(Platform& platform, std::string name) {
  LevelRead read;
  for (;;) {
    const FailedStep step = name == kFallbackLevel ? FailedStep::kFallbackRead : FailedStep::kLevelRead;
    const std::optional<Recovery> recovery =
        RunStep(platform, step, read.errorCode, [&] { read.data = ReadLevelFile(platform.files(), name); });
    if (!recovery) {
      read.name = name;
      return read;
    }
    // Behaviour: Failed loads end
    if (recovery == Recovery::kGiveUp) return read;
    name = kFallbackLevel;
  }
}

// Makes a level read the game's current one and draws the whole screen.
void ShowLevel(Game& game, const LevelData& level, const std::string& opened, const std::string& asked) {
  Platform& platform = game.platform;
  PlayState& play = game.play;
  // Behaviour: Only empty opens in build mode
  if (opened == kFallbackLevel) play.modeFlag = -1;
  play.newX = level.startX;
  play.newY = level.startY;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) game.board.At(x, y) = level.field.At(x, y);
  }
  for (const TargetList::Entry& target : level.targets) game.targets.AddTarget(target.x, target.y);

  Screen& screen = platform.screen();
  platform.ClearScreen();
  ShowHelp(screen);
  play.cursorX = play.newX;
  play.cursorY = play.newY;
  RevealBoard(platform, game.board);
  game.targets.AddTarget(-1, -1);
  DrawTargets(screen, game.targets);
  // Behaviour: Level name line shows the name asked for
  PrintLevelNameLine(screen, asked);
  DrawFullCursorMarker(screen, play.cursorX, play.cursorY);
  game.openedLevel = opened;
  game.levelLoaded = true;
}

}  // namespace

void LoadLevel(Game& game, const std::string& name) {
  Platform& platform = game.platform;
  const LevelRead read = ReadLevel(platform, LevelToOpen(platform, name));
  if (!read.data) {
    // Behaviour: Failed loads end
    // Even the fallback level could not be used. After the handler's
    // message and key wait the load is given up and the previous level
    // stays; with no previous level there is nothing to play.
    if (!game.levelLoaded) {
      throw ProgramEnd{1, "pushwright: cannot start: the level file " + platform.files().DirectoryPath() +
                              "/" + kFallbackLevel + ".brd cannot be read (error " +
                              std::to_string(read.errorCode) + ")"};
    }
    return;
  }
  ShowLevel(game, *read.data, read.name, name);
}

std::string SavedLevelText(const Game& game) {
  Board board = game.board;
  game.targets.Walk([&](float x, float y) { board.At(x, y) = kTargetMark; });
  return FormatLevelFile(game.play.cursorX, game.play.cursorY, board);
}

namespace {

// Whether `level` (as a load gives it, with targets under `covered`) is the
// board, the targets and the cursor in play.
bool PlaysAs(const Game& game, const LevelData& level, const std::vector<TargetList::Entry>& covered) {
  if (level.startX != game.play.cursorX || level.startY != game.play.cursorY) return false;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      if (level.field.At(x, y) != game.board.At(x, y)) return false;
    }
  }
  const auto order = [](const TargetList::Entry& a, const TargetList::Entry& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  };
  std::vector<TargetList::Entry> targets = game.targets.Targets();
  std::vector<TargetList::Entry> loaded = level.targets;
  loaded.insert(loaded.end(), covered.begin(), covered.end());
  std::sort(targets.begin(), targets.end(), order);
  std::sort(loaded.begin(), loaded.end(), order);
  return targets == loaded;
}

std::optional<LevelData> LoadedFrom(const std::string& text) {
  MemoryInputFile file(text);
  try {
    return ReadLevelData(file);
  } catch (const PlatformError&) {
    return std::nullopt;  // cut short: no level
  }
}

// The bytes of "<name>.brd" in `files` when it reads whole within the
// reader's bound.
std::optional<std::string> FileBytes(FileSystem& files, const std::string& name) {
  std::string bytes;
  try {
    const std::unique_ptr<InputFile> file = files.OpenRead(name + ".brd");
    char buffer[4096];
    while (const size_t got = file->Read(buffer, sizeof buffer)) {
      bytes.append(buffer, got);
      if (bytes.size() > kLevelFileBound) return std::nullopt;
    }
  } catch (const PlatformError&) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool PlaysAsSaved(const Game& game) {
  const std::optional<LevelData> saved = LoadedFrom(SavedLevelText(game));
  return saved && PlaysAs(game, *saved, {});
}

LevelInPlay LevelInPlayOf(const Game& game, FileSystem& files) {
  LevelInPlay level;
  if (game.play.modeFlag != 0) {
    level.file = SavedLevelText(game);
    level.playsAsFile = PlaysAsSaved(game);
    return level;
  }
  if (game.levelLoaded) {
    if (std::optional<std::string> bytes = FileBytes(files, game.openedLevel)) {
      const std::optional<LevelData> loaded = LoadedFrom(*bytes);
      if (loaded && PlaysAs(game, *loaded, {})) {
        level.file = std::move(*bytes);
        return level;
      }
    }
  }
  Board board = game.board;
  game.targets.Walk([&](float x, float y) {
    if (board.At(x, y) == kEmpty) {
      board.At(x, y) = kTargetMark;
    } else {
      level.covered.push_back({x, y});
    }
  });
  level.file = FormatLevelFile(game.play.cursorX, game.play.cursorY, board, Edge::kAsOnBoard);
  const std::optional<LevelData> loaded = LoadedFrom(level.file);
  level.playsAsFile = loaded && PlaysAs(game, *loaded, level.covered);
  return level;
}

void SaveLevel(Game& game, std::string name) {
  Platform& platform = game.platform;
  platform.screen().SetTextPosition(21, 54);
  if (name.empty()) name = platform.ReadLine("Type name of map:", false);
  int code = 0;
  std::unique_ptr<OutputFile> file;
  // Behaviour: Failed saves end
  const auto open = [&] { file = platform.files().OpenReplace(name + ".brd"); };
  if (RunStep(platform, FailedStep::kSave, code, open) == Recovery::kGiveUp) return;
  // Behaviour: Save turns targets into marks
  game.targets.Walk([&](float x, float y) { game.board.At(x, y) = kTargetMark; });
  const std::string text = SavedLevelText(game);
  if (RunStep(platform, FailedStep::kSave, code, [&] { file->Write(text); }) == Recovery::kGiveUp) return;
  RunStep(platform, FailedStep::kSave, code, [&] { file->Commit(); });
}

}  // namespace pw
