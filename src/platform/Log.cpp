#include "platform/Log.h"

#include <cstdio>

#include "platform/AppInfo.h"

namespace platform {

namespace {
bool warningsEnabled = true;
}

void logError(const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", appInfo().name.c_str(), message.c_str());
    std::fflush(stderr);
}

void logWarning(const std::string& message) {
    if (!warningsEnabled) {
        return;
    }
    std::fprintf(stderr, "%s: warning: %s\n", appInfo().name.c_str(), message.c_str());
    std::fflush(stderr);
}

void setWarningsEnabled(bool enabled) {
    warningsEnabled = enabled;
}

}  // namespace platform
