#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pw::test {

// What a body run by RunUnprivileged found: nothing when it ran and held,
// the reason it failed, or (skipped) why it could not run at all.
struct UnprivilegedRun {
  bool skipped = false;
  std::string failure;  // "" when it held
};

// Raised by a body that finds the system cannot set up what it tries (not
// a failure of what it tests): the run is skipped with `why`.
struct CannotRunHere {
  std::string why;
};

// Runs `body` as a user without root's rights over files: in this process
// when it is such a user, else in a child that drops to "nobody", with
// `dir` given to that user first. `body` returns "" when it held, else
// what went wrong, or raises CannotRunHere.
UnprivilegedRun RunUnprivileged(const std::filesystem::path& dir, const std::function<std::string()>& body);

}  // namespace pw::test
