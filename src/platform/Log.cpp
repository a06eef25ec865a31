#include "platform/Log.h"

#include <cstdio>

namespace platform {

namespace {
bool warningsEnabled = true;
}

void logError(const std::string& message) {
    std::fprintf(stderr, "korvessa: error: %s\n", message.c_str());
    std::fflush(stderr);
}

void logWarning(const std::string& message) {
    if (!warningsEnabled) {
        return;
    }
    std::fprintf(stderr, "korvessa: warning: %s\n", message.c_str());
    std::fflush(stderr);
}

void setWarningsEnabled(bool enabled) { warningsEnabled = enabled; }

}  // namespace platform
