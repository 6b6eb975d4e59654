// The game core on the headless platform: one key-loop pass, a level load,
// and the number text, level reader and writer per call.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bench_levels.h"
#include "board/level_data.h"
#include "board/level_file.h"
#include "display/layout.h"
#include "game/game.h"
#include "game/session.h"
#include "platform/file_system.h"
#include "platform/headless/headless_backend.h"
#include "platform/number_text.h"
#include "platform/platform.h"

namespace pw::bench {
namespace {

// The game on the headless platform with a level loaded, unpaced (the
// headless backend does not pace the reveal). No script: every key the
// benchmarks use is queued by hand, so the backend never feeds.
struct LoadedGame {
  explicit LoadedGame(const BenchLevel& level)
      : backend({}, TimeOfDay{12, 0, 0, 0}), files(level.dir.string()), session(backend, files) {
    platform.SelectGraphicsScreen();
    LoadLevel(game, level.name);
  }
  HeadlessBackend backend;
  PosixFileSystem files;
  Session session;
  Platform& platform = session.platform();
  Game& game = session.game();
};

struct Square {
  int x;
  int y;
};

// A block that a right-arrow push moves: Empty on its left (where the
// cursor stands) and behind it, inside the field's outer ring.
std::optional<Square> PushSpot(const Board& board) {
  for (int y = 2; y < kFieldSize; ++y) {
    for (int x = 2; x < kFieldSize; ++x) {
      if (board.At(x, y) == kBlock && board.At(x - 1, y) == kEmpty && board.At(x + 1, y) == kEmpty) {
        return Square{x, y};
      }
    }
  }
  return std::nullopt;
}

// An Empty square with an Empty square on its right.
std::optional<Square> MoveSpot(const Board& board) {
  for (int y = 1; y <= kFieldSize; ++y) {
    for (int x = 1; x < kFieldSize; ++x) {
      if (board.At(x, y) == kEmpty && board.At(x + 1, y) == kEmpty) return Square{x, y};
    }
  }
  return std::nullopt;
}

void PlaceCursor(Game& game, float x, float y) {
  game.play.cursorX = game.play.newX = x;
  game.play.cursorY = game.play.newY = y;
}

// One pass of the key loop for a right arrow that pushes a block: the poll
// that brings the key, then the erase, move, push (two squares repainted,
// every target marker redrawn), colour read and marker. Between passes the
// block and the cursor are put back by hand (a few stores, no drawing), so
// that every pass pushes the same block.
void KeyLoopPush(benchmark::State& state, const BenchLevel& level) {
  LoadedGame loaded(level);
  Game& game = loaded.game;
  game.play.modeFlag = 0;
  const Square block = *PushSpot(game.board);
  const auto x = static_cast<float>(block.x);
  const auto y = static_cast<float>(block.y);
  PlaceCursor(game, x - 1, y);
  for (auto _ : state) {
    game.platform.keys().push_back(kRightArrow);
    Dispatch(game, PollOnce(game));
    game.board.At(x, y) = kBlock;
    game.board.At(x + 1, y) = kEmpty;
    PlaceCursor(game, x - 1, y);
  }
  state.counters["targets"] = static_cast<double>(game.targets.Targets().size());
}

// The same pass for an arrow that only moves the cursor.
void KeyLoopMove(benchmark::State& state, const BenchLevel& level) {
  LoadedGame loaded(level);
  Game& game = loaded.game;
  const Square from = *MoveSpot(game.board);
  PlaceCursor(game, static_cast<float>(from.x), static_cast<float>(from.y));
  for (auto _ : state) {
    game.platform.keys().push_back(kRightArrow);
    Dispatch(game, PollOnce(game));
    PlaceCursor(game, static_cast<float>(from.x), static_cast<float>(from.y));
  }
}

// LoadLevel by name: open and read the file, clear the screen, the help
// panel, the reveal of 473 squares, the target markers, the level-name
// line and the cursor marker.
void LoadLevelUnpaced(benchmark::State& state, const BenchLevel& level) {
  LoadedGame loaded(level);
  for (auto _ : state) LoadLevel(loaded.game, level.name);
}

void NumberTextOf(benchmark::State& state, float value) {
  for (auto _ : state) benchmark::DoNotOptimize(NumberText(value));
}

// One file held in memory, so that the reader is measured without the
// system calls of opening and reading.
class MemoryFiles : public FileSystem {
 public:
  explicit MemoryFiles(std::string text) : text_(std::move(text)) {}
  std::unique_ptr<InputFile> OpenRead(std::string_view /*name*/) override {
    return std::make_unique<MemoryInputFile>(text_);
  }
  std::unique_ptr<OutputFile> OpenReplace(std::string_view /*name*/) override { return nullptr; }
  std::string DirectoryPath() override { return "/"; }
  std::vector<DirectoryEntry> ListDirectory() override { return {}; }
  int64_t FreeBytes() override { return 0; }

 private:
  std::string text_;
};

std::string FileText(const BenchLevel& level) {
  PosixFileSystem files(level.dir.string());
  const std::unique_ptr<InputFile> file = files.OpenRead(level.name + ".brd");
  std::string text;
  char buffer[4096];
  while (const size_t count = file->Read(buffer, sizeof buffer)) text.append(buffer, count);
  return text;
}

// The reader over a file in memory: 422 items into a staging board.
void ReadLevelFromMemory(benchmark::State& state, const BenchLevel& level) {
  MemoryFiles files(FileText(level));
  for (auto _ : state) benchmark::DoNotOptimize(ReadLevelFile(files, level.name));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(FileText(level).size()));
}

// The reader over the real file: open, read, close added.
void ReadLevelFromFile(benchmark::State& state, const BenchLevel& level) {
  PosixFileSystem files(level.dir.string());
  for (auto _ : state) benchmark::DoNotOptimize(ReadLevelFile(files, level.name));
}

// The writer: the text of a whole level file (402 number texts).
void WriteLevel(benchmark::State& state, const BenchLevel& level) {
  PosixFileSystem files(level.dir.string());
  const LevelData data = ReadLevelFile(files, level.name);
  Board board = data.field;
  for (const TargetList::Entry& target : data.targets) board.At(target.x, target.y) = kTargetMark;
  for (auto _ : state) benchmark::DoNotOptimize(FormatLevelFile(data.startX, data.startY, board));
}

bool Loads(const BenchLevel& level, Board& board) {
  try {
    LoadedGame loaded(level);
    board = loaded.game.board;
    return loaded.game.levelLoaded;
  } catch (...) {
    return false;
  }
}

void RegisterAll() {
  for (const BenchLevel& level : BenchLevels()) {
    Board board;
    if (!Loads(level, board)) continue;
    if (PushSpot(board)) {
      benchmark::RegisterBenchmark(("KeyLoopPush/" + level.name).c_str(), KeyLoopPush, level);
    }
    if (MoveSpot(board)) {
      benchmark::RegisterBenchmark(("KeyLoopMove/" + level.name).c_str(), KeyLoopMove, level);
    }
    benchmark::RegisterBenchmark(("LoadLevel/" + level.name).c_str(), LoadLevelUnpaced, level);
    benchmark::RegisterBenchmark(("ReadLevel/memory/" + level.name).c_str(), ReadLevelFromMemory, level);
    benchmark::RegisterBenchmark(("ReadLevel/file/" + level.name).c_str(), ReadLevelFromFile, level);
    benchmark::RegisterBenchmark(("WriteLevel/" + level.name).c_str(), WriteLevel, level);
  }
  const std::pair<const char*, float> numbers[] = {{"zero", 0.0f},
                                                   {"whole", 20.0f},
                                                   {"fraction", 2.0f / 3.0f},
                                                   {"exponent", 12345678.0f},
                                                   {"tiny", 1e-8f}};
  for (const auto& [name, value] : numbers) {
    benchmark::RegisterBenchmark((std::string("NumberText/") + name).c_str(), NumberTextOf, value);
  }
}

}  // namespace
}  // namespace pw::bench

// The levels are found and loaded before the benchmarks are registered, so
// registration waits for main (no work during static initialisation).
int main(int argc, char** argv) {
  pw::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
