// pushwright-replay: the game on the headless platform, driven by a key
// script, writing screen dumps (docs/replay.md).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "game/game.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/dump.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

constexpr char kUsage[] =
    "usage: pushwright-replay SCRIPT [--dir DIR] [--out DIR] [--clock HH:MM:SS] [--free-bytes N]\n"
    "Plays the game on an in-memory screen with the keys of SCRIPT and writes\n"
    "screen dumps: snap-NNN.idx/.png for each 'snap' line, final.idx/.png at the end.\n"
    "  --dir DIR         directory of the level files (default: the current one)\n"
    "  --out DIR         where the dumps go (default: the current directory)\n"
    "  --clock HH:MM:SS  time of day at start (default 12:00:00)\n"
    "  --free-bytes N    free space the level listing reports\n";

struct Options {
  std::string script;
  std::string dir = ".";
  std::string out = ".";
  pw::TimeOfDay clock{12, 0, 0, 0};
  std::optional<int64_t> freeBytes;
};

int Usage(const std::string& problem) {
  std::cerr << "pushwright-replay: " << problem << "\n" << kUsage;
  return 2;
}

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const bool takesValue = arg == "--dir" || arg == "--out" || arg == "--clock" || arg == "--free-bytes";
    if (takesValue && i + 1 >= argc) return Usage(arg + " needs a value");
    if (arg == "--dir") {
      options.dir = argv[++i];
    } else if (arg == "--out") {
      options.out = argv[++i];
    } else if (arg == "--clock") {
      if (!pw::ParseClock(argv[++i], options.clock)) return Usage("--clock needs HH:MM:SS");
    } else if (arg == "--free-bytes") {
      char* end = nullptr;
      const long long value = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || value < 0) return Usage("--free-bytes needs a whole number");
      options.freeBytes = value;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (options.script.empty()) {
      options.script = arg;
    } else {
      return Usage("only one script can be given");
    }
  }
  if (options.script.empty()) return Usage("no script given");
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> done = ParseOptions(argc, argv, options)) return *done;

  std::ifstream in(options.script, std::ios::binary);
  if (!in) {
    std::cerr << "pushwright-replay: cannot read " << options.script << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<pw::ScriptEvent> script;
  try {
    script = pw::ParseScript(text.str());
  } catch (const pw::ScriptError& error) {
    std::cerr << "pushwright-replay: " << options.script << ": " << error.what() << "\n";
    return 2;
  }
  if (!std::filesystem::is_directory(options.dir)) {
    std::cerr << "pushwright-replay: " << options.dir << " is not a directory\n";
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(options.out, made);
  if (!std::filesystem::is_directory(options.out)) {
    std::cerr << "pushwright-replay: cannot create " << options.out << "\n";
    return 2;
  }

  const std::filesystem::path out(options.out);
  const auto dump = [&](const pw::Framebuffer& screen, const std::string& stem) {
    pw::WriteIndexDump(screen, (out / (stem + ".idx")).string());
    pw::WritePng(screen, (out / (stem + ".png")).string());
  };
  int snaps = 0;
  pw::HeadlessBackend backend(std::move(script), options.clock, [&](const pw::Framebuffer& screen) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "snap-%03d", ++snaps);
    dump(screen, stem);
  });
  pw::PosixFileSystem files(options.dir, options.freeBytes);
  pw::Platform platform(backend, files);
  pw::Game game(platform);

  int status = 0;
  try {
    pw::RunGame(game);
  } catch (const pw::ProgramEnd& end) {
    if (!end.message.empty()) std::cerr << end.message << "\n";
    status = end.status;
  } catch (const pw::ScriptExhausted&) {
  }
  try {
    dump(platform.screen().pixels(), "final");
  } catch (const std::exception& error) {
    std::cerr << "pushwright-replay: " << error.what() << "\n";
    return 2;
  }
  return status;
}
