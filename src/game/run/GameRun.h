#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "game/level/MapWatch.h"
#include "game/run/GameOptions.h"
#include "game/run/Records.h"
#include "game/run/TouchInput.h"

class LevelMap;

// Everything the game keeps across states for one run: the input layer's fields, the level being
// played and the start-up options. Controls::usingGamepad, PlayState::levelOn and the like are
// references into the current one. InitState begins a fresh run when it is made and ends it when
// it is destroyed, so a second game in the same process starts as the first one did.
struct GameRun {
    // Controls: the gamepad aim model and which device is in use.
    std::optional<double> aimAngle;
    double stickAngle = 0;
    double lastAimLength = 0;
    double aimHeldFor = 0;
    bool usingGamepad = false;
    // The key of each Controls::Action, read from the settings on first use (empty until then).
    std::vector<flixel::FlxKey> boundKeys;
    // Inputs held when a screen began, read as not pressed until they are let go.
    std::vector<flixel::FlxKey> ignoredKeys;
    std::vector<flixel::FlxGamepadInputID> ignoredButtons;
    // TouchInput: the fingers on the on-screen controls.
    velmoor::TouchState touch;

    // PlayState: the level being played and a player-made map played in its place.
    int levelOn = 0;
    std::string mapFile;
    // --watch: the player's map files as last seen, and the last version of them that loaded.
    MapWatch mapWatch;
    std::shared_ptr<const LevelMap> loadedLevel;

    // The best times and their ghosts, and the file they are kept in ("" = not kept).
    Records records;
    std::string recordsFile;
    // Deaths since the level was entered from the menus, for the fewest deaths before a win.
    int deathsThisVisit = 0;

    // The command line's choices for this run.
    GameOptions options;

    // Holds a fresh game run for its own lifetime (InitState holds one; so may tests of single
    // game pieces). Throws std::logic_error while a game is running.
    class Scope {
      public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

  private:
    static void restart();
};
