/*
 * Starts the built program through the shell, collects its output until the pipe closes, then
 * reads its exit status.
 */
#include "support/RunGame.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace {

// One word for the shell, whatever characters it holds.
std::string shellWord(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        // A single quote cannot appear inside single quotes, so it closes them, adds an escaped
        // quote and reopens them: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

GameRunResult runGame(const std::string& arguments) {
    GameRunResult result;
    const std::string command =
        shellWord(std::string(KORVESSA_BUILD_DIR) + "/korvessa") + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        result.output = "cannot start " + command;
        return result;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // A process ended by a signal has no exit code and reports -1, as a failed popen does.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

GameRunResult checkMapWithGame(const std::string& file) {
    return runGame("--check-map " + shellWord(file));
}
