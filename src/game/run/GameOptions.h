#pragma once
#include <string>

// The game's own start-up choices from the command line (the framework's are FlxGameOptions).
struct GameOptions {
    int startLevel = 0;   // --level N: start straight in that level (1..3); 0 = the title menu
    std::string mapFile;  // --map FILE: a Tiled map to play instead of the shipped one ("" = none)
    bool watch = false;   // --watch: reload the --map level whenever its files are saved
    // --referee FILE: check the world after every update; the first fault ends the run (exit 3)
    // and FILE receives an input script that replays it ("" = off).
    std::string refereeFile;
    // --records FILE: read and write the best times there ("" = the player's data folder in a
    // window, none headless).
    std::string recordsFile;

    // The options of this run (in the game run), set by InitState before the first state is built.
    static GameOptions& current;
};
