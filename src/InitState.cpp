#include "InitState.h"

#include <memory>

#include "GameOptions.h"
#include "MenuState.h"
#include "PlayState.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/util/FlxSignal.h"
#include "velmoor/Controls.h"

InitState::InitState() : flixel::FlxGame(640, 480, firstState(), 60, 60, true) {
    // Low stage quality means no bitmap smoothing anywhere; the renderer already samples
    // nearest-neighbour for every draw, so there is nothing to switch here.

    // Hot spot on the image's pixel (7, 7).
    flixel::FlxG::mouse.load("assets/images/cursor.png", 1, -7, -7);
    // The states (and Controls) show the cursor when it is wanted.
    flixel::FlxG::mouse.visible = false;
    velmoor::Controls::clearIgnored();
    flixel::FlxG::signals.preUpdate.add(velmoor::Controls::poll);
}

flixel::FlxStateFactory InitState::firstState() {
    // A map given without a level is played as level 1, so that --map alone is enough to try it.
    int level = GameOptions::current.startLevel;
    PlayState::mapFile = GameOptions::current.mapFile;
    if (level == 0 && !PlayState::mapFile.empty()) {
        level = 1;
    }
    if (level >= 1 && level <= 3) {
        return [level]() -> std::unique_ptr<flixel::FlxState> {
            return std::make_unique<PlayState>(level);
        };
    }
    return []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<MenuState>(); };
}
