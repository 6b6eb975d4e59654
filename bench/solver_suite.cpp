// The solver on its suites (levels/suite/*.txt, and the hard suite
// levels/suite/hard/*.txt): each level settled by the fast search (solve
// --any), then the search for the fewest pushes, then (not for the hard
// suite) the breadth-first search that came before, each with 10 s and
// 2 GiB (or --seconds S) on one thread. One line per level and the totals,
// with positions per second and the memory of the search tables;
// --quick leaves out the breadth-first search, --fast all but the fast
// search, --suite main|hard|both
// picks the suites, --threads N measures N levels at a time (each still on
// one thread; the times then include the machine's sharing). --shipped measures
// the game's five levels instead (with --seconds and --memory MiB for the
// breadth-first search, which needs far more than 10 s on the larger ones),
// with the moves of the solution and the positions the search expanded.
// --without-deadlocks leaves out the deadlock table, the frozen targets,
// the corral search and the near pairs. --memory MiB limits the suites' searches too: with --seconds long
// enough that no level meets it, what is settled within that memory is settled within a count of positions,
// whatever the machine's speed and load.
// --counted N stops each solve at a count of positions instead of a time.
// --only NAME,NAME... measures only the suites' levels of those names.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "level_tool/core/level_input.h"
#include "level_tool/notation/notation.h"
#include "level_tool/solver/breadth_first.h"
#include "level_tool/solver/solver.h"
#include "os/error.h"

namespace {

struct SuiteLevel {
  std::string name;
  pw::LevelData level;
  int width = 0, height = 0, blocks = 0, spares = 0;
};

std::vector<SuiteLevel> ReadSuite(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  pw::NotationOptions options;
  options.spare = 'x';
  std::vector<SuiteLevel> levels;
  for (const pw::NotationLevel& notation : pw::ParseCollection(text.str(), options)) {
    SuiteLevel s;
    s.name = notation.title;
    s.height = static_cast<int>(notation.rows.size());
    for (const std::string& row : notation.rows) {
      s.width = std::max<int>(s.width, static_cast<int>(row.size()));
      for (const char c : row) s.blocks += c == '$', s.spares += c == 'x';
    }
    const pw::LevelSource source{
        s.name + ".brd", s.name, pw::PlacedLevelFile(pw::PlaceLevel(notation, options)), {}};
    s.level = pw::ReadLevel(source);
    levels.push_back(std::move(s));
  }
  return levels;
}

struct Totals {
  int levels = 0, settled = 0, solved = 0, proven = 0;
  size_t states = 0;
  double seconds = 0;
  size_t bytes = 0;
  void Add(const pw::SolveResult& r) {
    ++levels;
    settled += r.outcome == pw::SolveOutcome::kSolved || r.outcome == pw::SolveOutcome::kUnsolvable;
    solved += r.outcome == pw::SolveOutcome::kSolved;
    proven += r.outcome == pw::SolveOutcome::kSolved && r.optimal;
    states += r.states;
    seconds += r.seconds;
    bytes = std::max(bytes, r.bytes);
  }
  double Rate() const { return seconds > 0 ? states / seconds : 0; }
};

// "123" for a solution, "-" for none; "*" marks a proven fewest.
std::string Pushes(const pw::SolveResult& r, bool proof) {
  if (r.outcome != pw::SolveOutcome::kSolved) return "-";
  return std::to_string(r.pushes.size()) + (proof && r.optimal ? "*" : "");
}

SuiteLevel ReadShipped(const std::string& name) {
  const std::string path = (std::filesystem::path(PUSHWRIGHT_LEVELS_DIR) / (name + ".brd")).string();
  pw::LevelSource source;
  try {
    source = pw::ReadLevelSource(path);
  } catch (const pw::os::Error& e) {
    std::fprintf(stderr, "solver_suite: %s\n", e.what());
    std::exit(2);
  }
  SuiteLevel s;
  s.name = name;
  s.level = pw::ReadLevel(source);
  return s;
}

// The five levels: pushes, whether the fewest is proven, the positions the
// search for the fewest expanded and stored, and the breadth-first search's
// stored positions (what docs/levels.md tabulates).
int MeasureShipped(const pw::SolveLimits& limits) {
  std::printf("%-7s | %7s %9s %9s %7s | %6s %11s %7s %8s\n", "level", "fewest", "expanded", "stored", "s",
              "bfs", "positions", "s", "MiB");
  for (int n = 1; n <= 5; ++n) {
    const SuiteLevel s = ReadShipped("level" + std::to_string(n));
    pw::SolveOptions options;
    options.limits = limits;
    const pw::SolveResult f = pw::SolveLevel(s.level, options);
    const pw::SolveResult b = pw::SolveBreadthFirst(s.level, limits);
    std::printf("%-7s | %7s %9zu %9zu %7.2f | %6s %11zu %7.1f %8.0f%s\n", s.name.c_str(),
                Pushes(f, true).c_str(), f.expanded, f.states, f.seconds, Pushes(b, false).c_str(), b.states,
                b.seconds, b.bytes / 1048576.0,
                b.outcome == pw::SolveOutcome::kTimeLimit     ? " (time limit)"
                : b.outcome == pw::SolveOutcome::kMemoryLimit ? " (memory limit)"
                                                              : "");
    std::fflush(stdout);
  }
  return 0;
}

// One level's three results, measured on a worker thread.
struct Measured {
  pw::SolveResult any, fewest, plain;
};

bool fastOnly = false;  // --fast: the fast search alone
// --counted N: a solve's clock counts the times it is read instead of
// seconds and reaches the limit at the Nth; the searches read it once
// every 256 positions they expand, so where a search stops does not
// depend on the machine or its load. The seconds printed (and the positions a second) are then
// these counts scaled to the limit.
size_t countedReads = 0;

size_t suiteBytes = size_t{2} << 30;  // --memory for the suites too
// --without-deadlocks: the deadlock table, the frozen targets, the corral
// search and the near pairs off, to measure what they cut.
bool withoutDeadlocks = false;

Measured MeasureLevel(const SuiteLevel& s, double seconds, bool breadthFirst) {
  Measured m;
  pw::SolveOptions options;
  options.limits.maxSeconds = seconds;
  options.limits.maxBytes = suiteBytes;
  if (withoutDeadlocks) {
    options.pruning.deadlockTable = false;
    options.pruning.frozenTargets = false;
    options.pruning.corralSearch = false;
    options.pruning.nearPairs = false;
  }
  // A fresh count for each solve, shared by the copies its searches keep.
  const auto counted = [&] {
    if (countedReads == 0) return;
    options.limits.clock = [reads = std::make_shared<size_t>(0),
                            step = seconds / static_cast<double>(countedReads)] {
      return step * static_cast<double>((*reads)++);
    };
  };
  options.mode = pw::SolveMode::kAny;
  counted();
  m.any = pw::SolveLevel(s.level, options);
  options.mode = pw::SolveMode::kFewestPushes;
  counted();
  if (!fastOnly) m.fewest = pw::SolveLevel(s.level, options);
  counted();
  if (breadthFirst) m.plain = pw::SolveBreadthFirst(s.level, options.limits);
  return m;
}

double MiB(size_t bytes) {
  return bytes / 1048576.0;
}

// The levels of one suite, measured on `threads` threads (each level on
// one), printed in their order with the suite's totals.
void MeasureSuite(const std::string& title, const std::vector<SuiteLevel>& suite, double seconds, bool quick,
                  int threads) {
  std::vector<Measured> results(suite.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < suite.size(); i = next++)
        results[i] = MeasureLevel(suite[i], seconds, !quick);
    });
  }
  for (std::thread& w : workers) w.join();
  std::printf("\n== %s\n", title.c_str());
  std::printf("%-16s %5s %3s %2s | %7s %6s %9s %6s | %7s %6s %7s %9s %6s | %6s %9s %8s\n", "level", "size",
              "blk", "sp", "any", "s", "pos/s", "MiB", "fewest", "bound", "s", "pos/s", "MiB", "bfs",
              "positions", "pos/s");
  Totals any, fewest, plain;
  std::vector<double> anyTimes;
  for (size_t i = 0; i < suite.size(); ++i) {
    const SuiteLevel& s = suite[i];
    const Measured& m = results[i];
    any.Add(m.any);
    fewest.Add(m.fewest);
    if (!quick) plain.Add(m.plain);
    anyTimes.push_back(m.any.seconds);
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    std::printf("%-16s %5s %3d %2d | %7s %6.2f %9.0f %6.0f | %7s %6zu %7.2f %9.0f %6.0f | %6s %9zu %8.0f\n",
                s.name.c_str(), size.c_str(), s.blocks, s.spares, Pushes(m.any, true).c_str(), m.any.seconds,
                m.any.states / m.any.seconds, MiB(m.any.bytes), Pushes(m.fewest, true).c_str(),
                m.fewest.lowerBound, m.fewest.seconds, m.fewest.states / m.fewest.seconds,
                MiB(m.fewest.bytes), quick ? "" : Pushes(m.plain, false).c_str(), m.plain.states,
                quick ? 0 : m.plain.states / m.plain.seconds);
  }
  std::sort(anyTimes.begin(), anyTimes.end());
  const double median = anyTimes.empty() ? 0 : anyTimes[anyTimes.size() / 2];
  std::printf("\n%d levels, %.0f s and 2 GiB each, one thread each (* the fewest proven)\n", any.levels,
              seconds);
  std::printf(
      "fast search (--any): %d settled, %.1f s in all, median %.2f s a level, %.0f positions/s, at most %.0f "
      "MiB "
      "of tables\n",
      any.settled, any.seconds, median, any.Rate(), MiB(any.bytes));
  std::printf(
      "fewest pushes:       %d solved, %d proven, %.1f s in all, %.0f positions/s, at most %.0f MiB\n",
      fewest.solved, fewest.proven, fewest.seconds, fewest.Rate(), MiB(fewest.bytes));
  if (!quick) {
    std::printf("breadth first:       %d settled, %.1f s in all, %.0f positions/s, at most %.0f MiB\n",
                plain.settled, plain.seconds, plain.Rate(), MiB(plain.bytes));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  double mebibytes = 2048;
  bool quick = false, shipped = false;
  std::string which = "both";
  std::string only;
  int threads = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) mebibytes = std::atof(argv[++i]);
    if (std::strcmp(argv[i], "--suite") == 0 && i + 1 < argc) which = argv[++i];
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) threads = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    if (std::strcmp(argv[i], "--fast") == 0) fastOnly = quick = true;
    if (std::strcmp(argv[i], "--shipped") == 0) shipped = true;
    if (std::strcmp(argv[i], "--without-deadlocks") == 0) withoutDeadlocks = true;
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only.append(",").append(argv[++i]).append(",");
    if (std::strcmp(argv[i], "--counted") == 0 && i + 1 < argc)
      countedReads = std::strtoull(argv[++i], nullptr, 10);
  }
  suiteBytes = static_cast<size_t>(mebibytes * 1048576.0);
  if (shipped) {
    pw::SolveLimits limits;
    limits.maxSeconds = seconds;
    limits.maxBytes = static_cast<size_t>(mebibytes * 1048576.0);
    return MeasureShipped(limits);
  }
  const std::filesystem::path dir = std::filesystem::path(PUSHWRIGHT_LEVELS_DIR) / "suite";
  const auto keep = [&](std::vector<SuiteLevel>& suite, SuiteLevel& s) {
    if (only.empty() || only.find(std::string(",").append(s.name).append(",")) != std::string::npos)
      suite.push_back(std::move(s));
  };
  if (which == "main" || which == "both") {
    std::vector<SuiteLevel> suite;
    for (const char* part : {"drawn.txt", "generated.txt"}) {
      for (SuiteLevel& s : ReadSuite(dir / part)) keep(suite, s);
    }
    MeasureSuite("the suite (levels/suite/)", suite, seconds, quick, threads);
  }
  if (which == "hard" || which == "both") {
    std::vector<SuiteLevel> suite;
    for (const char* part : {"hard/drawn.txt", "hard/generated.txt"}) {
      if (!std::filesystem::exists(dir / part)) continue;
      for (SuiteLevel& s : ReadSuite(dir / part)) keep(suite, s);
    }
    // The breadth-first search settles none of these; it is left out.
    MeasureSuite("the hard suite (levels/suite/hard/)", suite, seconds, true, threads);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\npeak resident memory of this program: %.0f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
