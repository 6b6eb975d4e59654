#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace pw {

// The number of levels worked on at once when -j is not given: one for
// each core.
unsigned DefaultJobs();

// The progress line of a long command on a terminal: "level 3 of 20, 12 s,
// 2 solved", redrawn in place on stderr and wiped at the end.
struct ProgressLine {
  bool shown = false;  // stderr is a terminal
  std::ostream* err = nullptr;
  const char* unit = "level";  // what is counted: "level 3 of 20"
};

// Runs work(i) for every i below `count`, `jobs` of them at once (each on
// one thread), and calls done(i) for each in order of i, as soon as it and
// every one before it are done: results come out in the levels' order
// whatever finishes first. done(i) returns whether the level counts as
// solved, for the progress line. work must not raise.
void RunLevels(size_t count, unsigned jobs, const ProgressLine& progress,
               const std::function<void(size_t)>& work, const std::function<bool(size_t)>& done);

}  // namespace pw
