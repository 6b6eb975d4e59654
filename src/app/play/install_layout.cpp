#include "app/play/install_layout.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

// The install's places, relative to the directory the command is installed
// in (set by the build from the install directories).
#ifndef PUSHWRIGHT_GAME_FROM_COMMAND
#error "PUSHWRIGHT_GAME_FROM_COMMAND must name the game program relative to the command's directory"
#endif
#ifndef PUSHWRIGHT_LEVELS_FROM_COMMAND
#error "PUSHWRIGHT_LEVELS_FROM_COMMAND must name the shipped levels relative to the command's directory"
#endif

namespace pw {
namespace {

constexpr const char* kGameName = "pushwright-game";

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// argv[0] as the shell found it: a path when it holds a slash, else the
// first executable of that name along PATH.
std::optional<std::string> FromArgument(const char* argv0) {
  const std::string name = argv0 != nullptr ? argv0 : "";
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return RealPath(name);
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return RealPath(candidate);
  }
  return std::nullopt;
}

bool IsExecutable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> CommandDirectory(const char* argv0) {
  std::optional<std::string> self = RealPath("/proc/self/exe");
  if (!self) self = FromArgument(argv0);
  if (!self) return std::nullopt;
  return DirectoryOf(*self);
}

std::optional<InstallLayout> FindInstallLayout(const std::string& commandDir) {
  const InstallLayout installed{commandDir + "/" + PUSHWRIGHT_GAME_FROM_COMMAND,
                                commandDir + "/" + PUSHWRIGHT_LEVELS_FROM_COMMAND};
  if (IsExecutable(installed.game)) return installed;
  const InstallLayout tree{commandDir + "/" + kGameName, commandDir + "/levels"};
  if (IsExecutable(tree.game)) return tree;
  return std::nullopt;
}

}  // namespace pw
