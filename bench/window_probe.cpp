// The game in the real window (run it under xvfb-run): start-up to the
// first presented frame, the paced reveal, CPU time, wake-ups and peak
// memory while the game idles (with the seconds counter checked against the
// clock), and key-to-present latency over synthetic key events. Prints one
// figure a line as "name value unit".

#include <SDL.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_levels.h"
#include "game/game.h"
#include "game/session.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/sdl/sdl_backend.h"

namespace pw::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr char kUsage[] =
    "usage: window_probe [--idle SECONDS] [--keys COUNT] [--launched-at NANOSECONDS]\n"
    "                    [--size WIDTHxHEIGHT] [--record FILE]\n"
    "       window_probe --copy-levels DIR\n"
    "Runs the game in the window on level1 of the benchmark levels: start-up,\n"
    "SECONDS idle (default 10), then COUNT arrow keys (default 3000) pushed\n"
    "into SDL's queue one at a time. --launched-at is the CLOCK_REALTIME of\n"
    "the launch, to count start-up from before main. --size resizes the window\n"
    "once it is open (on a server without a window manager). --copy-levels\n"
    "copies the benchmark levels into DIR (for running the game itself on them).\n"
    "--record records the session into FILE, as pushwright --record does.\n";

// An empty copyTo or record and a launchedAtNs of 0 mean that the option was not given; main tests
// for exactly these values.
struct Options {
  std::string copyTo;
  std::string record;
  double idleSeconds = 10;
  int keys = 3000;
  long long launchedAtNs = 0;
  int width = 0;  // the size asked for with --size, 0 for the first size
  int height = 0;
};

// Sums the CPU time of all threads of the process. Only differences between two calls are used.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall-clock time rather than Clock, because it is compared with the launch time from outside and
// with the second that the clock text shows.
double RealSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The peak resident set (VmHWM) in kilobytes.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 matches only at the start of the line. The 6 skips "VmHWM:", and
    // strtol passes over the blanks and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The voluntary context switches of every thread of the process so far:
// each is a sleep that ended, a wake-up.
long long VoluntarySwitches() {
  long long total = 0;
  // A thread that has ended is no longer listed here, so its switches drop out of later totals.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      // Matching at the start keeps out the "nonvoluntary_ctxt_switches:" line, which ends in the
      // same words. The 24 is the length of the label.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atoll(line.c_str() + 24);
    }
  }
  return total;
}

// Changes of the clock text between two times: the text shows the second,
// rounded at the half.
long long ClockTextChanges(double from, double to) {
  // From 10.4 to 12.6 gives floor(13.1) - floor(10.9) = 13 - 10 = 3 changes, at 10.5, 11.5 and
  // 12.5.
  return static_cast<long long>(std::floor(to + 0.5) - std::floor(from + 0.5));
}

// Nearest rank: of 10 values, share 0.5 gives rank 5 and so values[4], and share 1.0 gives the
// largest. The values must not be empty, which Report checks first. They are taken by value
// because sorting reorders them.
double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void Print(const char* name, double value, const char* unit) {
  std::printf("%-28s %10.3f %s\n", name, value, unit);
}

// Stands between the game and the window: sees every poll and every step
// of the reveal, and the window's own timing points. Runs the phases:
// start-up, idle, then one synthetic key at a time until all are presented.
class Probe : public Backend, public SdlObserver {
 public:
  // Keeps references only, so the window and the options must outlive every use of them here.
  Probe(SdlBackend& window, const Options& options) : window_(window), options_(options) {}
  // Must be called before the session runs, since EndIdle reads the game through this pointer. It
  // is separate from the constructor because the session that owns the game is itself built on the
  // probe.
  void Watch(const Game& game) { game_ = &game; }

  // The phase checks run in order and fall through: the poll that ends the idle phase also pushes
  // the first key, which is then in the queue before the window is polled.
  void Poll(Framebuffer& screen, KeyQueue& keys) override {
    const Clock::time_point now = Clock::now();
    if (phase_ == Phase::kStartUp) StartIdle(now);
    if (phase_ == Phase::kIdle && now - idleStart_ >= std::chrono::duration<double>(options_.idleSeconds)) {
      EndIdle(now);
    }
    // Later keys are normally pushed by Presented. This line sends the first one, and tries again
    // when SDL did not accept a push.
    if (phase_ == Phase::kLatency && !keyInFlight_) PushKey();
    // Leaves the game by exception with status 0, the status with which main goes on to print the
    // report.
    if (phase_ == Phase::kDone) throw ProgramEnd{0, {}};
    window_.Poll(screen, keys);
    // Read after the window's poll, so the first and last of these times bound the span in which
    // the game could see the clock text change.
    lastPollReturn_ = RealSeconds();
    if (firstPollReturn_ == 0) firstPollReturn_ = lastPollReturn_;
  }
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override { window_.WaitForKey(screen, keys); }
  // Nobody is there to press a key, so waiting would hang the run; it ends with status 1 instead.
  void WaitForKeyPress(Framebuffer& /*screen*/, KeyQueue& /*keys*/) override {
    throw ProgramEnd{1, "window_probe: the game reported an error (is level1.brd there?)"};
  }
  TimeOfDay Now() override { return window_.Now(); }
  // The start is taken before the first step's wait and the end after the last step's, so the
  // duration covers all the pacing. A time point already set is kept, so a later reveal does not
  // change the figures.
  void PaceDrawing(Framebuffer& screen, int done, int total) override {
    if (done == 1 && revealStart_ == Clock::time_point{}) revealStart_ = Clock::now();
    window_.PaceDrawing(screen, done, total);
    if (done == total && revealEnd_ == Clock::time_point{}) revealEnd_ = Clock::now();
  }

  // Latency counts from here, when the event leaves the queue, not from the push. Events taken
  // while no key of the probe is in flight are ignored.
  void KeyEventTaken() override {
    if (keyInFlight_) takenAt_ = Clock::now();
  }
  void Presented() override {
    const Clock::time_point now = Clock::now();
    // Frames presented before the reveal began do not count as the first frame.
    if (phase_ == Phase::kStartUp && revealStart_ != Clock::time_point{} &&
        firstFrame_ == Clock::time_point{}) {
      firstFrame_ = now;
    }
    // The idle phase starts with the first poll, so this is the first present from that poll on.
    if (phase_ == Phase::kIdle && complete_ == Clock::time_point{}) complete_ = now;
    // A present that comes before the key was taken cannot be its answer, so it leaves the key in
    // flight.
    if (phase_ == Phase::kLatency && keyInFlight_ && takenAt_ != Clock::time_point{}) {
      latencies_.push_back(Millis(now - takenAt_).count());
      // Both marks are cleared before the next push, because PushKey sets keyInFlight_ anew.
      keyInFlight_ = false;
      takenAt_ = {};
      if (static_cast<int>(latencies_.size()) >= options_.keys) {
        phase_ = Phase::kDone;
      } else {
        PushKey();  // taken at once by the poll this present belongs to
      }
    }
  }

  void Report(Clock::time_point mainStart, double launchToMainMs, Clock::time_point opened) const {
    // Without --launched-at the first term is 0 and the times count from the start of main.
    const auto since = [&](Clock::time_point t) { return launchToMainMs + Millis(t - mainStart).count(); };
    Print("startup.window_open", since(opened), "ms");
    Print("startup.reveal_start", since(revealStart_), "ms");
    Print("startup.first_frame", since(firstFrame_), "ms");
    Print("startup.complete_screen", since(complete_), "ms");
    Print("reveal.duration", Millis(revealEnd_ - revealStart_).count(), "ms");
    // Takes the deliberately paced part out: a screen complete at 900 ms after a 500 ms reveal
    // gives 400 ms.
    Print("startup.without_reveal", since(complete_) - Millis(revealEnd_ - revealStart_).count(), "ms");
    Print("idle.wall", idleWall_, "s");
    Print("idle.cpu", idleCpu_, "s");
    Print("idle.cpu_share", 100 * idleCpu_ / idleWall_, "% of one core");
    Print("idle.wakeups", static_cast<double>(idleWakeups_) / idleWall_, "per second");
    Print("idle.clock_changes", static_cast<double>(expectedChanges_), "changes");
    Print("idle.seconds_counted", countedSeconds_, "s");
    Print("idle.peak_rss", static_cast<double>(idleRssKb_) / 1024.0, "MB");
    if (!latencies_.empty()) {
      double sum = 0;
      for (const double v : latencies_) sum += v;
      Print("latency.keys", static_cast<double>(latencies_.size()), "keys");
      Print("latency.p50", Percentile(latencies_, 0.50), "ms");
      Print("latency.p99", Percentile(latencies_, 0.99), "ms");
      Print("latency.max", Percentile(latencies_, 1.0), "ms");
      Print("latency.mean", sum / static_cast<double>(latencies_.size()), "ms");
    }
    // Read at the time of the report, so it also covers the key phase, unlike idle.peak_rss.
    Print("end.peak_rss", static_cast<double>(PeakRssKb()) / 1024.0, "MB");
  }

  // Whether the seconds counter saw every change of the clock text.
  bool CountedEverySecond() const { return countedSeconds_ == static_cast<double>(expectedChanges_); }

 private:
  // The phases only move forward: Poll starts and ends the idle phase through StartIdle and
  // EndIdle, and Presented sets kDone.
  enum class Phase { kStartUp, kIdle, kLatency, kDone };

  void StartIdle(Clock::time_point now) {
    phase_ = Phase::kIdle;
    idleStart_ = now;
    idleCpuStart_ = CpuSeconds();
    idleSwitchesStart_ = VoluntarySwitches();
  }

  // The first poll counted the first second (the last clock text starts
  // empty); every later change of the text must add exactly one.
  void EndIdle(Clock::time_point now) {
    idleWall_ = std::chrono::duration<double>(now - idleStart_).count();
    // Taken before the scans of /proc below, so that their cost stays out of the idle figure.
    idleCpu_ = CpuSeconds() - idleCpuStart_;
    idleWakeups_ = VoluntarySwitches() - idleSwitchesStart_;
    idleRssKb_ = PeakRssKb();
    countedSeconds_ = game_->play.seconds - 1;
    // lastPollReturn_ still belongs to the previous poll, as this one has not reached the window
    // yet; that matches what the game has counted.
    expectedChanges_ = ClockTextChanges(firstPollReturn_, lastPollReturn_);
    phase_ = Phase::kLatency;
  }

  // One arrow key press into SDL's queue, right and left by turns.
  void PushKey() {
    // The count of finished keys picks the direction: 0 gives right, 1 left, 2 right. A push that
    // is repeated keeps its direction.
    const bool right = latencies_.size() % 2 == 0;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = SDL_GetWindowID(window_.window());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = right ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
    event.key.keysym.sym = right ? SDLK_RIGHT : SDLK_LEFT;
    // SDL_PushEvent returns 1 only when the event was queued. For a filtered event or an error the
    // flag stays false, and the next poll pushes again.
    keyInFlight_ = SDL_PushEvent(&event) == 1;
  }

  SdlBackend& window_;
  const Options& options_;
  const Game* game_ = nullptr;
  Phase phase_ = Phase::kStartUp;

  // A default time point, the clock's epoch, stands for "not reached yet" in these four and in
  // takenAt_.
  Clock::time_point revealStart_, revealEnd_, firstFrame_, complete_;
  Clock::time_point idleStart_;
  double idleCpuStart_ = 0;
  long long idleSwitchesStart_ = 0;
  long long idleWakeups_ = 0;
  double firstPollReturn_ = 0;
  double lastPollReturn_ = 0;
  double idleWall_ = 0, idleCpu_ = 0;
  long idleRssKb_ = 0;
  double countedSeconds_ = 0;
  long long expectedChanges_ = 0;

  bool keyInFlight_ = false;
  Clock::time_point takenAt_;
  std::vector<double> latencies_;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last argument standing alone is refused before its name is
    // looked at.
    if (i + 1 >= argc) return false;
    if (arg == "--idle") {
      options.idleSeconds = std::atof(argv[++i]);
    } else if (arg == "--keys") {
      options.keys = std::atoi(argv[++i]);
    } else if (arg == "--copy-levels") {
      options.copyTo = argv[++i];
    } else if (arg == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (arg == "--record") {
      options.record = argv[++i];
    } else if (arg == "--launched-at") {
      options.launchedAtNs = std::atoll(argv[++i]);
    } else {
      return false;
    }
  }
  // atof gives 0 for text that is no number, so such an --idle value is refused here. A positive
  // idle time also keeps the divisions by idleWall_ in Report sound.
  return options.idleSeconds > 0 && options.keys >= 0;
}

}  // namespace
}  // namespace pw::bench

int main(int argc, char** argv) {
  using namespace pw::bench;
  // Both clocks are read first and together: the steady one for times within the run, the real one
  // to join them to the launch time.
  const Clock::time_point mainStart = Clock::now();
  const double mainReal = RealSeconds();
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  // Copying needs no window, so it is done and over before SDL is opened.
  if (!options.copyTo.empty()) {
    std::filesystem::create_directories(options.copyTo);
    for (const BenchLevel& level : BenchLevels()) {
      const std::string file = level.name + ".brd";
      std::filesystem::copy_file(level.dir / file, std::filesystem::path(options.copyTo) / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
  }
  // A launch at 5.000 s with main reached at 5.040 s gives 40 ms, which Report adds to every
  // start-up time.
  const double launchToMainMs =
      options.launchedAtNs > 0 ? (mainReal - static_cast<double>(options.launchedAtNs) * 1e-9) * 1000 : 0;

  std::string error;
  std::unique_ptr<pw::SdlBackend> window = pw::SdlBackend::Open(error);
  if (!window) {
    std::cerr << "window_probe: cannot open a window: " << error << "\n";
    return 1;
  }
  const Clock::time_point opened = Clock::now();
  if (options.width > 0 && options.height > 0) {
    SDL_SetWindowMinimumSize(window->window(), 1, 1);  // SDL itself holds a window to its minimum
    SDL_SetWindowSize(window->window(), options.width, options.height);
  }
  Probe probe(*window, options);
  // Set before the session runs, so that the presents of the start-up are seen.
  window->SetObserver(&probe);
  pw::PosixFileSystem files(BenchLevelDir().string());
  std::unique_ptr<pw::DescriptorSink> sink;
  if (!options.record.empty()) {
    const int fd = ::open(options.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::cerr << "window_probe: cannot record into " << options.record << "\n";
      return 1;
    }
    // Declared before the session, which gets only the raw pointer, so the sink is destroyed after
    // it.
    sink = std::make_unique<pw::DescriptorSink>(fd);
  }
  pw::Session session(probe, files, sink.get(), "window_probe");
  probe.Watch(session.game());

  const std::string driver = SDL_GetCurrentVideoDriver();
  const SDL_Surface* surface = SDL_GetWindowSurface(window->window());
  const std::string format = surface != nullptr ? SDL_GetPixelFormatName(surface->format->format) : "none";
  if (const pw::SessionEnd end = session.Run(); end.status != 0) {
    std::cerr << end.message << "\n";
    return end.status;
  }
  // The window makes no more calls into the probe from here on.
  window->SetObserver(nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(window->window(), &width, &height);
  std::printf("%-28s %s, window surface %s, %d x %d, %s levels\n", "window", driver.c_str(), format.c_str(),
              width, height, UsingShippedLevels() ? "shipped" : "throwaway");
  probe.Report(mainStart, launchToMainMs, opened);
  // The probe's reference to the window is dead after this; CountedEverySecond reads only the
  // probe's own figures.
  window.reset();
  // Checked after the report, so the figures are printed even when the run then fails with 1.
  if (!probe.CountedEverySecond()) {
    std::cerr << "window_probe: the seconds counter missed a change of the clock text\n";
    return 1;
  }
  return 0;
}
