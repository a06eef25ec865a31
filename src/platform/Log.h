#pragma once
#include <string>

// The one place where the framework and the platform report problems: one line each on stderr.
namespace platform {

// Writes "korvessa: error: <message>" to stderr.
void logError(const std::string& message);
// Writes "korvessa: warning: <message>" to stderr.
void logWarning(const std::string& message);
// Silences warnings (not errors), e.g. for tests that provoke them on purpose.
void setWarningsEnabled(bool enabled);

}  // namespace platform
