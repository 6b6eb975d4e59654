#pragma once

#include <optional>
#include <string>

namespace pw::os {

// The home directory the user database gives the process's user.
std::optional<std::string> UserDatabaseHome();

}  // namespace pw::os
