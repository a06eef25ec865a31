#include "game/level/MapRules.h"

#include "game/entities/Enemy.h"
#include "game/entities/Player.h"

namespace {

using velmoor::Enemy;
using velmoor::Player;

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
