#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "flixel/FlxGame.h"
#include "game/run/GameOptions.h"

// Reads the command line:
//   korvessa [--headless] [--frames N] [--seed N] [--input FILE] [--record FILE] [--trace FILE]
//            [--screenshot N:FILE.png]... [--level N] [--map FILE.tmx [--watch]] [--debug]
//            [--integer-scale] [--help]
//   korvessa --check-map FILE.tmx
class CommandLine {
  public:
    enum class Action {
        Run,       // start the game with the options
        Help,      // print usage() on stdout, exit 0
        Error,     // print the one-line error on stderr, exit 2
        CheckMap,  // check the map checkMap names and report on it; no window opens
    };

    Action action = Action::Run;
    std::string error;  // one line, for Action::Error
    flixel::FlxGameOptions options;
    GameOptions game;
    std::string checkMap;  // --check-map FILE: the map to check

    // Parses the arguments after the program name.
    static CommandLine parse(const std::vector<std::string>& args);
    static CommandLine parse(int argc, char** argv);
    // The arguments a web page's address stands for: "level=2&debug" gives
    // {"--level", "2", "--debug"}. Only `level` and `debug` mean something ("debug=0" or
    // "debug=false" turn it off); other parameters (a game portal's own) are left out, and
    // %XX and '+' are decoded as in any address.
    static std::vector<std::string> argsFromQuery(std::string_view query);
    // The usage text (several lines, ending with a newline).
    static std::string usage();
    // What the process should exit with when it does not run (0 for help, 2 for errors).
    int exitCode() const { return action == Action::Error ? 2 : 0; }
};
