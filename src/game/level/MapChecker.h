#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace flixel {
class TiledMap;
}

// Looks at a Tiled map the way the level loader will (through the same rules, MapRules), and lists
// what would make it unplayable or surprising: a level maker runs `korvessa --check-map FILE.tmx`
// before playing it with --map, and the map generator and the tests run it on every level.
class MapChecker {
  public:
    // The problems of a map already read, one line each (without the file name), in the order
    // found: the map and its layers first, then the objects in file order. Empty when clean.
    static std::vector<std::string> check(const flixel::TiledMap& map);

    // Reads and checks a map file as play reads it (LevelMap, its tile sheet decoded). Prints
    // "FILE: <problem>" lines, or "FILE: ok" when clean, on `out`; a map that play would refuse
    // gives play's one-line message on `err`.
    // Returns the exit code: 0 clean, 1 otherwise.
    static int run(const std::string& file, std::ostream& out, std::ostream& err);
};
