#pragma once
#include <string>
#include <string_view>

// The one place where the framework and the platform report problems: one line each on stderr.
namespace platform {

// Writes "korvessa: error: <message>" to stderr, as one line: the message goes through
// printable() first.
void logError(const std::string& message);
// Writes "korvessa: warning: <message>" to stderr, as one line, like logError.
void logWarning(const std::string& message);
// Text from outside (a file name, a word of a script) as it may reach a terminal: control bytes
// (newlines and escape sequences included), C1 controls and bytes that are not UTF-8 become
// "\xNN"; a backslash stays as it is, other text too.
std::string printable(std::string_view text);
// From holdMessages() on, errors and warnings are kept instead of written; releaseMessages(true)
// writes the kept lines in their order, releaseMessages(false) drops them. Either way lines are
// written at once again from then on.
void holdMessages();
void releaseMessages(bool write);
// Whether lines are being held now.
bool holdingMessages();
// Silences warnings (not errors), e.g. for tests that provoke them on purpose.
void setWarningsEnabled(bool enabled);

}  // namespace platform
