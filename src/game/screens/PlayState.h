#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"
#include "game/rules/PlayRules.h"
#include "game/screens/Attempt.h"
#include "game/screens/PlayCaption.h"
#include "game/screens/WatchBand.h"

namespace flixel {
class FlxBitmapText;
class FlxSprite;
class FlxTilemap;
class TiledObject;
class TiledObjectLayer;
}  // namespace flixel

class LevelMap;

namespace velmoor {
class Background;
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

// The state in which a level is played: builds the level from its map, runs the rules between
// its pieces once per frame (PlayRules), and ends it when the archer reports he is done.
class PlayState : public flixel::FlxState {
  public:
    explicit PlayState(int level);

    // The number of the level being played (one of Levels::SHIPPED); survives the state.
    static int& levelOn;
    // A player-made map played in place of the shipped level ("" = the shipped levels). Set from
    // the command line; restarts after dying replay the same file.
    static std::string& mapFile;
    // The map last played, kept for the restarts of this run.
    static std::shared_ptr<const LevelMap>& loadedLevel;
    // A shipped level's map and tile sheet (Levels), or two empty names for any other number.
    struct LevelFiles {
        std::string map;
        std::string sheet;
    };
    static LevelFiles levelFiles(int level);

    void create() override;
    void update(double elapsed) override;

    void loadMap(int level);
    void spawnObjects(const flixel::TiledObjectLayer& layer);
    void spawnObject(const flixel::TiledObject& object);

    // The level, then the caption of a win or a death over everything.
    void draw() override;

    void writeTrace(flixel::JsonWriter& out) const override;
    // The player's pause, P: its own picture, kept over a window's focus loss.
    bool showsOwnPause() const override { return attempt_.paused(); }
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

    // The caption shown now after a win or a death ("" = none; PlayCaption).
    std::string caption() const;
    // Every guard of the map in map order, beaten ones included (for the trace).
    const std::vector<velmoor::Enemy*>& enemies() const { return enemies_; }
    // This attempt's clock, pause and ghost.
    const Attempt& attempt() const { return attempt_; }

  private:
    // The map's backdrop: whether its clouds show, and the top of the sky they drift in (where
    // the mountains' picture, standing on the world's floor, begins).
    bool cloudsShown_ = true;
    double skyTop_ = 0;
    flixel::FlxTilemap* tilemapFor(const std::string& layerName) const;
    // The pieces of this level, as the rules see them.
    PlayRules::Level rulesLevel() const;
    // Once the archer reports his three seconds over: a restart after a death, the title menu
    // after a win, the music stopped first.
    void endWhenOver();
    std::vector<velmoor::Enemy*> enemies_;

    // What the player sees of the rules: the crown on the archer's head, the caption.
    void updateFeedback();
    PlayCaption caption_;
    velmoor::WatchBand watchBand_;
    // The clock, the pause and the ghost of this attempt.
    Attempt attempt_;
};
