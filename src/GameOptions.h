#pragma once
#include <string>

// The game's own start-up choices from the command line (the framework's are FlxGameOptions).
struct GameOptions {
    int startLevel = 0;   // --level N: start straight in that level (1..3); 0 = the title menu
    std::string mapFile;  // --map FILE: a Tiled map to play instead of the shipped one ("" = none)

    // The options of this run (in the game run), set by InitState before the first state is built.
    static GameOptions& current;
};
