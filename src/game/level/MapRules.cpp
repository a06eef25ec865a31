/*
 * Holds the constant table of object classes a level can contain and answers questions from it. A
 * lookup by class name gives the class's rule, or null when no row matches, and the listing of
 * unknown classes runs that same lookup over the objects in a map's object layers. The table lasts
 * for the whole run, so the pointers and spans handed out stay valid.
 */
#include "game/level/MapRules.h"

#include <set>

#include "flixel/tiled/TiledError.h"
#include "flixel/tiled/TiledMap.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"

namespace {

using velmoor::Enemy;
using velmoor::Player;

// The array size must match the rows: a spare slot would have an empty type, so find("") would
// return it and an object without a class would pass as known.
constexpr std::array<MapObjectRule, 11> OBJECTS = {{
    {.type = "player",
     .spawns = MapSpawn::Player,
     .oneOfAKind = true,
     .requiredFor = "there is no archer to play and no horse to return to",
     .needsArea = "it also marks the horse's zone, which needs a width and a height or the "
                  "level cannot be won",
     .bodyWidth = Player::FRAME_WIDTH,
     .bodyHeight = Player::FRAME_HEIGHT,
     .figure = "the archer",
     .possessive = "his"},
    {.type = "crown",
     .spawns = MapSpawn::Crown,
     .oneOfAKind = true,
     .requiredFor = "the level cannot be won"},
    {.type = "crank", .spawns = MapSpawn::Crank, .oneOfAKind = true},
    {.type = "drawBridge",
     .spawns = MapSpawn::Drawbridge,
     .oneOfAKind = true,
     .needs = "crank",
     .needsWhy = "nothing can ever lower the bridge"},
    {.type = "door", .spawns = MapSpawn::Door},
    {.type = "enemy",
     .spawns = MapSpawn::Enemy,
     .bodyWidth = Enemy::FRAME_WIDTH,
     .bodyHeight = Enemy::FRAME_HEIGHT,
     .lift = Enemy::MAP_LIFT,
     .placedByBody = true,
     .figure = "the guard",
     .possessive = "its"},
    {.type = "ladder", .spawns = MapSpawn::Ladder},
    {.type = "painting", .spawns = MapSpawn::Painting},
    {.type = "throne", .spawns = MapSpawn::Throne},
    {.type = "torch", .spawns = MapSpawn::Torch},
    {.type = "tree", .spawns = MapSpawn::Tree},
}};

}  // namespace

std::span<const MapObjectRule> MapRules::objects() {
    return OBJECTS;
}

const MapObjectRule* MapRules::find(std::string_view type) {
    for (const MapObjectRule& rule : OBJECTS) {
        if (rule.type == type) {
            return &rule;
        }
    }
    return nullptr;
}

std::string MapRules::unknownClasses(const flixel::TiledMap& map) {
    // The set drops repeats and sorts. A quote mark sorts before a parenthesis, so "(none)" comes
    // after the quoted names and is the first to fall off a long list.
    std::set<std::string> unknown;
    for (const flixel::TiledLayer* layer : map.layers) {
        if (layer->type != flixel::TiledLayerType::OBJECT) {
            continue;
        }
        for (const flixel::TiledObject& object :
             static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
            if (find(object.type) == nullptr) {
                unknown.insert(object.type.empty()
                                   ? std::string("(none)")
                                   : "\"" + flixel::TiledError::printable(object.type) + "\"");
            }
        }
    }
    // A map of thousands of made-up classes still gets a line one can read.
    constexpr size_t MOST_NAMED = 10;
    std::string list;
    size_t named = 0;
    for (const std::string& name : unknown) {
        // With 12 unknown classes, ten are joined by commas, then named is 10 and the list ends
        // with " and 2 more"; exactly ten get no suffix.
        if (named++ == MOST_NAMED) {
            list += " and " + std::to_string(unknown.size() - MOST_NAMED) + " more";
            break;
        }
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}
