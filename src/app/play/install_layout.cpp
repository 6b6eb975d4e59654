#include "app/play/install_layout.h"

#include <cstdlib>
#include <string_view>

#include "os/files.h"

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

// argv[0] as the shell found it: a path when it holds a slash, else the
// first executable of that name along PATH.
std::optional<std::string> FromArgument(const char* argv0) {
  const std::string name = argv0 != nullptr ? argv0 : "";
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return os::RealPath(name);
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (os::IsExecutable(candidate)) return os::RealPath(candidate);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CommandDirectory(const char* argv0) {
  std::optional<std::string> self = os::RealPath("/proc/self/exe");
  if (!self) self = FromArgument(argv0);
  if (!self) return std::nullopt;
  return os::ParentOf(*self);
}

std::optional<InstallLayout> FindInstallLayout(const std::string& commandDir) {
  const InstallLayout installed{commandDir + "/" + PUSHWRIGHT_GAME_FROM_COMMAND,
                                commandDir + "/" + PUSHWRIGHT_LEVELS_FROM_COMMAND};
  if (os::IsExecutable(installed.game)) return installed;
  const InstallLayout tree{commandDir + "/" + kGameName, commandDir + "/levels"};
  if (os::IsExecutable(tree.game)) return tree;
  return std::nullopt;
}

}  // namespace pw
