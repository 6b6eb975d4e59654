// pushwright-replay: the game on the headless platform, driven by a key
// script, writing screen dumps (docs/replay.md).

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "command_line/command_line.h"
#include "game/session.h"
#include "game/solution_keys.h"
#include "os/directory.h"
#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"
#include "os/shown_text.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/headless/animation.h"
#include "platform/headless/confined_file_system.h"
#include "platform/headless/dump.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/recorded_file_system.h"
#include "platform/platform.h"

namespace {

constexpr char kProgram[] = "pushwright-replay";
// A recording lacked what the game read; the level directory stood in.
constexpr int kLackingStatus = 3;

constexpr char kUsage[] =
    "usage: pushwright-replay [OPTION]... SCRIPT\n"
    "       pushwright-replay [OPTION]... --solution S [--level NAME]\n"
    "       pushwright-replay --help | --version\n"
    "Plays the game on an in-memory screen with the keys of SCRIPT ('-' for\n"
    "standard input) and writes screen dumps: snap-NNN.idx/.png for each\n"
    "'snap' line, final.idx/.png at the end.\n"
    "  --dir DIR         directory of the level files (default: the current one)\n"
    "  --out DIR         where the dumps go (default: the current directory)\n"
    "  --clock HH:MM:SS  time of day at start (default 12:00:00)\n"
    "  --free-bytes N    free space the level listing reports\n"
    "  --animate OUT     also write the whole session as an animated GIF ('-'\n"
    "                    standard output)\n"
    "  --speed FACTOR    pace of the animation against play (default 1)\n"
    "  --max-dumps N     the most 'snap' lines a script may hold (default 1000;\n"
    "                    a script with more is refused before anything runs)\n"
    "  --solution S      play a solution instead of a script: the letters\n"
    "                    (r l d u steps, R L D U pushes) or a file of them,\n"
    "                    from start-up, then space\n"
    "  --level NAME      the level the solution is for (default level1), loaded\n"
    "                    with l and its name first\n"
    "  -h, --help        this text\n"
    "      --version     the program's version\n"
    "Exit status: 0 the script ran out or the game ended with e; 1 the game\n"
    "could not start; 2 bad usage, an unreadable script or level directory,\n"
    "a script with more snap lines than --max-dumps, or a dump or animation\n"
    "that cannot be written; 3 a recording lacked a level file or listing\n"
    "the game read (the level directory stood in).\n";

// Each snap writes some 300 KB: the default keeps a run within some
// 300 MB however short the script that asks for more, and leaves room for
// every script a person or a test writes (a few dozen snaps).
constexpr int64_t kDefaultMaxDumps = 1000;

struct Options {
  std::string script;
  std::optional<std::string> solution;  // --solution: its letters, or a file of them
  std::string level = "level1";         // --level: the level the solution is for
  std::string dir = ".";
  std::string out = ".";
  std::optional<pw::TimeOfDay> clock;
  std::optional<int64_t> freeBytes;
  std::optional<std::string> animate;
  double speed = 1;
  int64_t maxDumps = kDefaultMaxDumps;
};

// A whole number from 0, or UsageError(`problem`).
int64_t ParseCount(const std::string& text, const char* problem) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) throw pw::UsageError(problem);
  return value;
}

double ParseSpeed(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.1 && value <= 100)) {
    throw pw::UsageError("--speed needs a factor from 0.1 to 100");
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
                                                                         {"animate", true},
                                                                         {"speed", true},
                                                                         {"max-dumps", true},
                                                                         {"solution", true},
                                                                         {"level", true},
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
  options.solution = line.Value("solution");
  if (options.solution) {
    // The solution makes the script; its messages name the solution's file.
    if (!line.operands.empty())
      throw pw::UsageError("--solution plays in place of a script: give one of them");
    options.script = pw::IsSolutionLetters(*options.solution) ? "the solution" : *options.solution;
  } else {
    if (line.operands.empty()) throw pw::UsageError("no script given");
    if (line.operands.size() > 1) throw pw::UsageError("only one script can be given");
    options.script = line.operands[0];
  }
  if (const std::optional<std::string> level = line.Value("level")) {
    if (!options.solution) throw pw::UsageError("--level needs --solution");
    try {
      pw::CheckFileName(*level + ".brd");
    } catch (const pw::PlatformError&) {
      throw pw::UsageError("--level needs the name of a level the game loads (without .brd)");
    }
    options.level = *level;
  }
  for (const auto& [name, value] : line.options) {
    if (name == "dir") options.dir = value;
    if (name == "out") options.out = value;
    if (name == "clock") {
      pw::TimeOfDay clock;
      if (!pw::ParseClock(value, clock)) throw pw::UsageError("--clock needs HH:MM:SS");
      options.clock = clock;
    }
    if (name == "free-bytes")
      options.freeBytes = ParseCount(value, "--free-bytes needs a whole number of bytes");
    if (name == "max-dumps") options.maxDumps = ParseCount(value, "--max-dumps needs a whole number");
    if (name == "animate") options.animate = value;
    if (name == "speed") options.speed = ParseSpeed(value);
  }
  if (line.Has("speed") && !options.animate) throw pw::UsageError("--speed needs --animate");
  return std::nullopt;
}

// A run that cannot go on: one line for stderr, status 2.
class RunProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most of a script that is read: far more than any session types (a
// recording takes some 8 bytes a key), and small enough that the parsed
// script, some 10 bytes a key line takes in the file and 56 in memory,
// stays a few hundred MiB at most.
constexpr size_t kScriptLimit = 16 * 1024 * 1024;

pw::ParsedScript ReadScript(const std::string& path) {
  const std::string text = path == "-" ? pw::os::ReadStream(0, "standard input", kScriptLimit)
                                       : pw::os::ReadRegularFile(path, kScriptLimit);
  try {
    return pw::ParseScriptText(text);
  } catch (const pw::ScriptError& error) {
    throw RunProblem(pw::os::ShownText(path) + ": " + error.what());
  }
}

// --solution: the keys that play it from start-up on --level, then space.
pw::ParsedScript SolutionScript(const Options& options) {
  const std::string& given = *options.solution;
  const std::string text =
      pw::IsSolutionLetters(given) ? given : pw::os::ReadRegularFile(given, kScriptLimit);
  std::vector<pw::SolutionKey> keys;
  std::string error;
  if (!pw::ParseSolutionKeys(text, keys, error))
    throw RunProblem(pw::os::ShownText(options.script) + ": " + pw::os::ShownText(error));
  return pw::ParseScriptText(pw::SolutionKeyLines(options.level, keys));
}

// The level directory must be one the game can list and open files in.
void CheckLevelDirectory(const std::string& dir) {
  try {
    pw::os::CheckUsableDirectory(dir);
  } catch (const pw::os::Error& e) {
    if (e.err() == ENOTDIR || e.err() == ENOENT)
      throw RunProblem(pw::os::ShownText(dir) + " is not a directory");
    throw RunProblem("cannot read the level directory " + pw::os::ShownText(dir) + ": " + e.reason());
  }
}

void MakeOutputDirectory(const std::string& dir) {
  try {
    pw::os::MakeDirectories(dir, 0777);
  } catch (const pw::os::Error& e) {
    if (e.err() == 0)
      throw RunProblem("the dump directory " + pw::os::ShownText(dir) + " is not a directory");
    throw RunProblem("cannot create the dump directory " + pw::os::ShownText(dir) + ": " + e.reason());
  }
}

// "-" is standard output, which main checks when it finishes it.
void WriteAnimation(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } else {
    pw::os::ReplaceFile(path, bytes);
  }
}

// The name of the dump of the nth snap line, without its .idx or .png.
std::string SnapStem(long n) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "snap-%03ld", n);
  return stem;
}

// The animation as messages name it.
std::string AnimationName(const Options& options) {
  return *options.animate == "-" ? "standard output" : *options.animate;
}

// A completed name ("--animate session.<Tab>") would replace the script
// with its animation ("--animate - session.txt > session.txt" has already
// emptied it).
void CheckAnimationIsNotTheScript(const Options& options) {
  if (options.animate && options.script != "-" && pw::os::IsSameOutput(options.script, *options.animate)) {
    pw::os::Refuse("write", AnimationName(options), "it is the script");
  }
}

// A dump is written over whatever file has its name: the script, read
// before, would be lost to it, and a dump to the animation written after
// it (or put in place over the file standard output writes the animation
// into). Each of the run's dumps is neither, before anything is written.
void CheckDumpsAreTheirOwnFiles(const Options& options, long snaps) {
  const bool script = options.script != "-";
  const bool animation = options.animate.has_value();
  if (!script && !animation) return;
  const std::filesystem::path out(options.out);
  for (long n = 1; n <= snaps + 1; ++n) {
    for (const char* kind : {".idx", ".png"}) {
      const std::string dump = (out / ((n <= snaps ? SnapStem(n) : "final") + kind)).string();
      if (script && pw::os::IsSameFile(options.script, dump))
        pw::os::Refuse("write", dump, "it is the script");
      if (animation && pw::os::IsSameOutput(*options.animate, dump)) {
        pw::os::Refuse("write", AnimationName(options), "it is the dump " + pw::os::ShownText(dump));
      }
    }
  }
}

// Every snap line of a script runs at most once, so counting them bounds
// the dumps of the run before any is written.
long CheckDumpCount(const Options& options, const pw::ParsedScript& script) {
  const auto snaps =
      std::count_if(script.events.begin(), script.events.end(),
                    [](const pw::ScriptEvent& event) { return event.kind == pw::ScriptEvent::Kind::kSnap; });
  if (snaps > options.maxDumps) {
    throw RunProblem(pw::os::ShownText(options.script) + ": " + std::to_string(snaps) +
                     " snap lines, more dumps than --max-dumps allows (" + std::to_string(options.maxDumps) +
                     ")");
  }
  return snaps;
}

// Plays the script; a dump that cannot be written ends the run (os::Error).
int Replay(const Options& options) {
  CheckAnimationIsNotTheScript(options);
  pw::ParsedScript script = options.solution ? SolutionScript(options) : ReadScript(options.script);
  CheckDumpsAreTheirOwnFiles(options, CheckDumpCount(options, script));
  CheckLevelDirectory(options.dir);
  MakeOutputDirectory(options.out);
  const std::filesystem::path out(options.out);
  const auto dump = [&](const pw::Framebuffer& screen, const std::string& stem) {
    pw::WriteIndexDump(screen, (out / (stem + ".idx")).string());
    pw::WritePng(screen, (out / (stem + ".png")).string());
  };
  long snaps = 0;
  const pw::TimeOfDay clock =
      options.clock.value_or(script.recording.clock.value_or(pw::TimeOfDay{12, 0, 0, 0}));
  pw::HeadlessBackend backend(std::move(script.events), clock,
                              [&](const pw::Framebuffer& screen) { dump(screen, SnapStem(++snaps)); });
  pw::ConfinedFileSystem directory(options.dir, options.freeBytes);
  bool lacking = false;
  pw::RecordedFileSystem files(script.recording, directory, [&](const std::string& message) {
    std::cerr << kProgram << ": " << pw::os::ShownText(options.script) << ": "
              << pw::os::ShownText(message, pw::os::kLongestMessage) << "\n";
    lacking = true;
  });
  pw::Session session(backend, files);
  pw::AnimationPace pace;
  pace.speed = options.speed;
  pw::Animator animator(pace);
  if (options.animate) session.platform().SetObserver(&animator);
  const pw::SessionEnd end = session.Run();
  if (end.failure) std::rethrow_exception(end.failure);  // a dump that could not be written
  if (!end.message.empty()) std::cerr << pw::os::ShownText(end.message, pw::os::kLongestMessage) << "\n";
  const pw::Framebuffer& finalScreen = session.platform().screen().pixels();
  dump(finalScreen, "final");
  if (options.animate) WriteAnimation(*options.animate, animator.Finish(finalScreen));
  return end.status == 0 && lacking ? kLackingStatus : end.status;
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
  try {
    const int status = Replay(options);
    return pw::FinishStandardOutput(kProgram) ? status : 2;
  } catch (const std::bad_alloc&) {
    std::cerr << kProgram << ": out of memory\n";
  } catch (const std::exception& problem) {
    // A script or a directory that cannot be used, a dump that cannot be
    // written (os::Error names the file and the reason).
    std::cerr << kProgram << ": " << pw::os::ShownText(problem.what(), pw::os::kLongestMessage) << "\n";
  }
  return 2;
}
