#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"

namespace flixel {
struct FlxRect;
class FlxBitmapText;
class FlxSprite;
class FlxTilemap;
class FlxObject;
class TiledMap;
class TiledObject;
class TiledObjectLayer;
}  // namespace flixel

class LevelMap;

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
class Ladder;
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
    static int& levelOn;
    // A player-made map played in place of the shipped level ("" = the shipped levels). Set from
    // the command line; restarts after dying replay the same file.
    static std::string& mapFile;
    // The map last played, kept for the restarts of this run.
    static std::shared_ptr<const LevelMap>& loadedLevel;

    void create() override;
    void update(double elapsed) override;

    void loadMap(int level);
    void spawnObjects(const flixel::TiledObjectLayer& layer);
    void spawnObject(const flixel::TiledObject& object);

    void hitEnemy(velmoor::Arrow* arrow, velmoor::Enemy* enemy);
    void hitDoorArrow(velmoor::Arrow* arrow, velmoor::Door* door);
    void collideDoor(velmoor::Character* character, velmoor::Door* door);

    void writeTrace(flixel::JsonWriter& out) const override;
    // The debug overlay's extras: the ladders (not members of the state) and the spawn zone.
    void drawDebug() const override;

    velmoor::Background* sceneBackground = nullptr;
    flixel::FlxGroup* characters = nullptr;
    flixel::FlxTypedGroup<velmoor::Ladder>* ladders = nullptr;
    flixel::FlxTypedGroup<velmoor::Door>* doors = nullptr;
    velmoor::Crank* gameCrank = nullptr;
    velmoor::Drawbridge* gameDrawbridge = nullptr;
    velmoor::Crown* gameCrown = nullptr;
    velmoor::Spawn* gameSpawn = nullptr;
    velmoor::WinPointer* winPointer = nullptr;
    flixel::FlxTypedGroup<velmoor::Cloud>* clouds = nullptr;
    velmoor::Player* tobb = nullptr;
    flixel::FlxBitmapText* powerText = nullptr;
    flixel::FlxSprite* crosshair = nullptr;
    flixel::FlxTilemap* levelFront = nullptr;
    flixel::FlxTilemap* levelMid = nullptr;
    flixel::FlxTilemap* levelBack = nullptr;
    flixel::FlxTilemap* levelCollide = nullptr;

  private:
    flixel::FlxTilemap* tilemapFor(const std::string& layerName) const;
    void updateAim();
    // Once, as the bridge lands: figures it landed on stand on it, and arrows that were stuck in
    // the upright bridge fall.
    void settleOnBridge();
    // Whether a box shares area with a solid tile of the collision layer or the drawbridge.
    bool solidAt(const flixel::FlxRect& box) const;
    // Every guard of the map in map order, beaten ones included (for the trace).
    std::vector<velmoor::Enemy*> enemies_;
};
