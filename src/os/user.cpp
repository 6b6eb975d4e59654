/*
 * Finds the home directory by real user id, copied because getpwuid may reuse its storage.
 */
#include "os/user.h"

#include <pwd.h>
#include <unistd.h>

namespace pw::os {

std::optional<std::string> UserDatabaseHome() {
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr) return std::nullopt;
  return std::string(user->pw_dir);
}

}  // namespace pw::os
