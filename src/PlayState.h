#pragma once
#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"

namespace flixel {
class FlxBitmapText;
class FlxSprite;
class FlxTilemap;
class FlxObject;
class TiledObject;
class TiledObjectLayer;
}  // namespace flixel

namespace velmoor {
class Arrow;
class Background;
class Character;
class Cloud;
class Crank;
class Crown;
class Door;
class Drawbridge;
class Enemy;
class Player;
class Spawn;
class WinPointer;
}  // namespace velmoor

// The state in which a level is played: builds the level from its map and applies the rules
// between the entities once per frame.
class PlayState : public flixel::FlxState {
public:
    explicit PlayState(int level);

    // The number (1 to 3) of the level being played; survives the state.
    static int levelOn;

    void create() override;
    void update(double elapsed) override;

    void loadMap(int level);
    void spawnObjects(const flixel::TiledObjectLayer& layer);
    void spawnObject(const flixel::TiledObject& object);

    void hitEnemy(velmoor::Arrow* arrow, velmoor::Enemy* enemy);
    void hitDoorArrow(velmoor::Arrow* arrow, velmoor::Door* door);
    void collideDoor(velmoor::Character* character, velmoor::Door* door);

    void writeTrace(flixel::JsonWriter& out) const override;

    velmoor::Background* sceneBackground = nullptr;
    flixel::FlxGroup* characters = nullptr;
    flixel::FlxGroup* ladders = nullptr;
    flixel::FlxGroup* doors = nullptr;
    velmoor::Crank* gameCrank = nullptr;
    velmoor::Drawbridge* gameDrawbridge = nullptr;
    velmoor::Crown* gameCrown = nullptr;
    velmoor::Spawn* gameSpawn = nullptr;
    velmoor::WinPointer* winPointer = nullptr;
    flixel::FlxGroup* clouds = nullptr;
    velmoor::Player* tobb = nullptr;
    flixel::FlxBitmapText* powerText = nullptr;
    flixel::FlxSprite* crosshair = nullptr;
    flixel::FlxTilemap* levelFront = nullptr;
    flixel::FlxTilemap* levelMid = nullptr;
    flixel::FlxTilemap* levelBack = nullptr;
    flixel::FlxTilemap* levelCollide = nullptr;
};
