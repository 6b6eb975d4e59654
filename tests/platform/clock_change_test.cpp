// The wait of an idle poll: until just after the clock text next changes,
// never longer than a second, so that an idle game wakes about once a
// second and still counts every second, whatever happens to the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace pw {
namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

TEST(ClockTextChangeTest, WaitEndsJustAfterTheNextHalfSecond) {
  struct Case {
    int64_t nanosecond;
    int milliseconds;
  };
  const Case cases[] = {
      {0, 501},                    // the text changes at .500
      {499 * kMs, 2},              // a millisecond before it
      {500 * kMs - 1, 1},          // a nanosecond before it
      {500 * kMs, 1000},           // it has just changed: the next is a second away
      {500 * kMs + 1, 1000},       // (a wait never passes a second)
      {999 * kMs, 502},            //
      {kSecond + 250 * kMs, 251},  // only the part into the second counts
      {-250 * kMs, 751},           // .750 into the second before
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MillisecondsToClockTextChange(c.nanosecond), c.milliseconds) << c.nanosecond;
  }
}

// An idle game in a simulated window: each poll reads the clock text as the
// key loop does, then waits as the window does (the wake-up a few
// milliseconds late, as a busy machine makes it). Wall time runs as the
// clock says, except where `steps` set the clock.
struct Idle {
  int polls = 0;
  int counted = 0;
  int longestWaitMs = 0;
};

Idle RunIdle(int64_t clock, int64_t seconds, const std::vector<std::pair<int64_t, int64_t>>& steps = {}) {
  Idle idle;
  std::string last;
  size_t nextStep = 0;
  for (int64_t elapsed = 0; elapsed < seconds * kSecond;) {
    const int64_t inDay = clock / kSecond;
    const TimeOfDay now{static_cast<int>(inDay / 3600 % 24), static_cast<int>(inDay / 60 % 60),
                        static_cast<int>(inDay % 60), static_cast<int>(clock % kSecond / (10 * kMs))};
    if (FormatTimeText(now) != last) {
      last = FormatTimeText(now);
      ++idle.counted;
    }
    ++idle.polls;
    const int wait = MillisecondsToClockTextChange(clock);
    idle.longestWaitMs = std::max(idle.longestWaitMs, wait);
    const int64_t slept = wait * kMs + (idle.polls % 4) * kMs;
    clock += slept;
    elapsed += slept;
    if (nextStep < steps.size() && elapsed >= steps[nextStep].first) clock += steps[nextStep++].second;
  }
  return idle;
}

TEST(ClockTextChangeTest, IdleMinuteCountsEverySecondWithOnePollEach) {
  const int64_t noon = 12 * 3600 * kSecond;
  for (const int64_t start : {noon, noon + 300 * kMs, noon + 500 * kMs, noon + 999 * kMs}) {
    const Idle idle = RunIdle(start, 60);
    // The first poll counts the text it finds; then one count a second.
    EXPECT_GE(idle.counted, 60) << start;
    EXPECT_LE(idle.counted, 61) << start;
    EXPECT_LE(idle.polls, idle.counted + 1) << "one wake-up per change, from " << start;
    EXPECT_LE(idle.longestWaitMs, 1000);
  }
}

// The clock set back an hour (a time-sync step) and forward three hours (a
// suspend): the count goes on at once, one a second, with at most one extra
// count at each step and never a burst.
TEST(ClockTextChangeTest, ClockStepsNeitherStallNorBurst) {
  const int64_t start = 12 * 3600 * kSecond + 300 * kMs;
  const Idle idle = RunIdle(start, 60,
                            {{20 * kSecond + 300 * kMs, -3600 * kSecond},
                             {40 * kSecond + 700 * kMs, 3 * 3600 * kSecond + 250 * kMs}});
  EXPECT_GE(idle.counted, 60);
  EXPECT_LE(idle.counted, 63);
  EXPECT_LE(idle.polls, idle.counted + 3);
  EXPECT_LE(idle.longestWaitMs, 1000);
  // Just before midnight the clock text reads 24:00:00 and then 00:00:00.
  const Idle midnight = RunIdle(24 * 3600 * kSecond - 3 * kSecond, 10);
  EXPECT_GE(midnight.counted, 10);
  EXPECT_LE(midnight.counted, 11);
}

}  // namespace
}  // namespace pw
