#pragma once
#include "flixel/FlxGame.h"

// The game object: starts the framework at 640 x 480 and 60 updates per second with the title menu
// first, sets up the mouse cursor and hooks the input poll into every frame. It is never switched
// to; the name says it initialises the game.
class InitState : public flixel::FlxGame {
  public:
    InitState();

    // The first state: the title menu, or the level asked for with --level.
    static flixel::FlxStateFactory firstState();
};
