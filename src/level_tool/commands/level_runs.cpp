/*
 * Works through numbered levels on several threads and reports them in order on the caller's
 * thread. Workers take indexes from a shared atomic counter, work without the lock and mark each
 * result finished under the mutex. The caller sleeps on the condition variable and reports each
 * unbroken run of finished indexes.
 */
#include "level_tool/commands/level_runs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pw {

unsigned DefaultJobs() {
  // hardware_concurrency may return 0 when the number is not known.
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunLevels(size_t count, unsigned jobs, const ProgressLine& progress,
               const std::function<void(size_t)>& work, const std::function<bool(size_t)>& done) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> finished(count, false);
  std::atomic<size_t> next{0};
  const auto worker = [&] {
    // The atomic increment gives each index to one worker; the first index at or past count ends
    // its loop.
    for (size_t i = next++; i < count; i = next++) {
      work(i);
      const std::lock_guard<std::mutex> lock(mutex);
      finished[i] = true;
      changed.notify_all();
    }
  };
  size_t reported = 0;
  size_t solved = 0;
  const auto draw = [&] {
    if (!progress.shown || reported == count) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    *progress.err << "\r" << progress.unit << " " << reported + 1 << " of " << count << ", " << seconds
                  << " s, " << solved << " solved\033[K" << std::flush;
  };
  const size_t threadCount = std::min<size_t>(std::max(1u, jobs), count);
  // One level at a time runs on the caller's thread, so that the tool also
  // runs where no thread can be made (the page's worker).
  if (threadCount <= 1) {
    for (; reported < count; ++reported) {
      draw();
      work(reported);
      if (progress.shown) *progress.err << "\r\033[K" << std::flush;
      solved += done(reported);
    }
    return;
  }
  std::vector<std::thread> threads;
  for (size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);
  std::unique_lock<std::mutex> lock(mutex);
  while (reported < count) {
    draw();
    // Wakes after a second even if nothing finished, so that the seconds on the progress line move
    // on.
    changed.wait_for(lock, std::chrono::seconds(1), [&] { return finished[reported]; });
    while (reported < count && finished[reported]) {
      // done runs without the lock, so that workers can mark their results meanwhile. Only this
      // thread touches reported and solved.
      lock.unlock();
      if (progress.shown) *progress.err << "\r\033[K" << std::flush;
      solved += done(reported);
      lock.lock();
      ++reported;
    }
  }
  lock.unlock();
  for (std::thread& thread : threads) thread.join();
  if (progress.shown) *progress.err << "\r\033[K" << std::flush;
}

}  // namespace pw
