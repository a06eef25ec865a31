#pragma once
#include <string>

// The built game run as a separate process, as a level maker or a tool runs it.
struct GameRunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the built `korvessa` with the given arguments (each one passed as a single word).
GameRunResult runGame(const std::string& arguments);

// `korvessa --check-map FILE`: the game's own map checker.
GameRunResult checkMapWithGame(const std::string& file);
