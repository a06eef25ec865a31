#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace flixel {
class TiledMap;
}

// What a map object of a class becomes in play.
enum class MapSpawn {
    Player,
    Crown,
    Crank,
    Drawbridge,
    Door,
    Enemy,
    Ladder,
    Painting,
    Throne,
    Torch,
    Tree
};

// One class of map object and the rules the level loader applies to it.
struct MapObjectRule {
    std::string_view type;  // the object's class (type) in Tiled, case-sensitive
    MapSpawn spawns;
    // There is only one in play: a second object replaces the first.
    bool oneOfAKind = false;
    // The level cannot do without one; the reason, in words ("" = not required).
    std::string_view requiredFor = {};
    // A class that must be present whenever this one is, and why ("" = none).
    std::string_view needs = {};
    std::string_view needsWhy = {};
    // The object's own rectangle is used in play and must have a width and a height; why, in
    // words ("" = its size does not matter). Judged on the object in play (the last one of a
    // one-of-a-kind class).
    std::string_view needsArea = {};
    // A walking figure: its body, in pixels, starts `lift` pixels above the object's corner and
    // must start clear of solid tiles (0 x 0 = not a figure).
    double bodyWidth = 0;
    double bodyHeight = 0;
    double lift = 0;
    // The object's own width and height mean nothing to it: it lies where its body is.
    bool placedByBody = false;
    // How the figure is named in messages ("the guard") and its possessive ("its").
    std::string_view figure = {};
    std::string_view possessive = {};
};

// The map's rules in one place: the object classes (in the order problems with them are told),
// the tile layers and the tile size. The level loader dispatches on them, the map checker reads
// them.
class MapRules {
  public:
    static constexpr int TILE_SIZE = 16;
    // The tile layers the loader reads, by their exact names, in drawing order; the last one is
    // also what the figures stand on and walk into.
    static constexpr std::string_view BACK_LAYER = "back";
    static constexpr std::string_view MID_LAYER = "mid";
    static constexpr std::string_view FRONT_LAYER = "front";
    static constexpr std::string_view COLLIDE_LAYER = "collide";
    static constexpr std::array<std::string_view, 4> TILE_LAYERS = {BACK_LAYER, MID_LAYER,
                                                                    FRONT_LAYER, COLLIDE_LAYER};
    static std::span<const MapObjectRule> objects();
    // The rule for a class, or null for one the loader skips.
    static const MapObjectRule* find(std::string_view type);
    // The classes of a map's objects that the game does not know, each once, in quotes and
    // sorted, the first ten ("\"Enemy\", \"spikes\""; an object without one counts as "(none)");
    // "" when all are known.
    static std::string unknownClasses(const flixel::TiledMap& map);
};
