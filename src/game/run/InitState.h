#pragma once
#include "flixel/FlxGame.h"
#include "game/run/GameOptions.h"
#include "game/run/GameRun.h"

// The game object: starts the framework at 640 x 480 and 60 updates per second with the title menu
// first, sets up the mouse cursor, hooks the input poll into every frame and adds the game's trace
// keys. It is never switched to; the name says it initialises the game.
//
// It holds the game's run (GameRun) as well as the framework's: both begin fresh when it is made
// and end when it is destroyed. The game run is the first base, so it outlives the framework's.
class InitState : private GameRun::Scope, public flixel::FlxGame {
  public:
    // `first` replaces the first state the options choose (tests start in the state they need,
    // through the same wiring).
    explicit InitState(const GameOptions& options = {}, flixel::FlxStateFactory first = {});

    // The first state: the title menu, or the level asked for with --level or --map.
    static flixel::FlxStateFactory firstState(const GameOptions& options);

    // Adds the game's own trace keys (the input mode and the gamepad aim, after "mouse").
    static void registerTraceKeys();

    // The game's name ("korvessa": messages, folders, recordings), window title and version.
    static platform::AppInfo appInfo();
};
