// pushwright-replay: the game on the headless platform, driven by a key
// script, writing screen dumps (docs/replay.md).

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "game/game.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/dump.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

constexpr char kProgram[] = "pushwright-replay";

constexpr char kUsage[] =
    "usage: pushwright-replay [OPTION]... SCRIPT\n"
    "       pushwright-replay --help | --version\n"
    "Plays the game on an in-memory screen with the keys of SCRIPT and writes\n"
    "screen dumps: snap-NNN.idx/.png for each 'snap' line, final.idx/.png at\n"
    "the end.\n"
    "  --dir DIR         directory of the level files (default: the current one)\n"
    "  --out DIR         where the dumps go (default: the current directory)\n"
    "  --clock HH:MM:SS  time of day at start (default 12:00:00)\n"
    "  --free-bytes N    free space the level listing reports\n"
    "  -h, --help        this text\n"
    "      --version     the program's version\n"
    "Exit status: 0 the script ran out or the game ended with e; 1 the game\n"
    "could not start; 2 bad usage, an unreadable script or level directory,\n"
    "or a dump that cannot be written.\n";

struct Options {
  std::string script;
  std::string dir = ".";
  std::string out = ".";
  pw::TimeOfDay clock{12, 0, 0, 0};
  std::optional<int64_t> freeBytes;
};

int64_t ParseFreeBytes(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw pw::UsageError("--free-bytes needs a whole number of bytes");
  }
  return value;
}

// Fills `options`; returns the exit status when the program is done
// (--help, --version). Raises UsageError.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  const pw::CommandLine line =
      pw::ParseCommandLine(std::vector<std::string>(argv, argv + argc), {{"dir", true},
                                                                         {"out", true},
                                                                         {"clock", true},
                                                                         {"free-bytes", true},
                                                                         {"help", false, 'h'},
                                                                         {"version"}});
  if (line.Has("help")) {
    std::cout << kUsage;
    return 0;
  }
  if (line.Has("version")) {
    std::cout << pw::VersionText(kProgram);
    return 0;
  }
  if (line.operands.empty()) throw pw::UsageError("no script given");
  if (line.operands.size() > 1) throw pw::UsageError("only one script can be given");
  options.script = line.operands[0];
  for (const auto& [name, value] : line.options) {
    if (name == "dir") options.dir = value;
    if (name == "out") options.out = value;
    if (name == "clock" && !pw::ParseClock(value, options.clock))
      throw pw::UsageError("--clock needs HH:MM:SS");
    if (name == "free-bytes") options.freeBytes = ParseFreeBytes(value);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    if (const std::optional<int> done = ParseOptions(argc, argv, options)) {
      return pw::FinishStandardOutput(kProgram) ? *done : 2;
    }
  } catch (const pw::UsageError& problem) {
    return pw::ReportUsageError(std::cerr, kProgram, problem.what());
  }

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
