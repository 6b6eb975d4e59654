// Reading a recording: a session that read one big level file, its bytes in
// data lines, parsed and handed to the replay's file system, for recordings
// from 1 MiB to the replay's 16 MiB limit. The time per byte stays the same
// at every size (the reported complexity is linear).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/memory_file_system.h"
#include "platform/headless/recorded_file_system.h"
#include "platform/headless/script.h"
#include "platform/script_format.h"

namespace pw::bench {
namespace {

// About `size` bytes of recording: one read of a level file and its data.
std::string Recording(size_t size) {
  std::string text = "clock 12:00:00\nread level1.brd\n";
  std::string piece;
  for (int i = 0; i < 57; ++i) piece += static_cast<char>('0' + i % 10);
  const std::string line = "data " + EncodeBase64(piece) + "\n";
  while (text.size() + line.size() <= size) text += line;
  return text + "key e\n";
}

void ParseRecording(benchmark::State& state) {
  const std::string text = Recording(static_cast<size_t>(state.range(0)));
  MemoryFileSystem nothing;
  for (auto _ : state) {
    const ParsedScript script = ParseScriptText(text);
    RecordedFileSystem files(script.recording, nothing, nullptr);
    benchmark::DoNotOptimize(files.isRecording());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseRecording)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace pw::bench
