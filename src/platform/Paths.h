#pragma once
#include <string>

namespace platform {

// The folder holding the running executable, without a trailing slash. Falls back to "." when
// the platform cannot tell.
std::string executableDir();

}  // namespace platform
