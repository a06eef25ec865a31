#include "game/run/InitState.h"

#include <memory>

#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/input/FlxTouch.h"
#include "flixel/system/FlxTrace.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxSignal.h"
#include "game/level/Levels.h"
#include "game/run/Controls.h"
#include "game/run/TouchInput.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"

InitState::InitState(const GameOptions& options, flixel::FlxStateFactory first)
    : flixel::FlxGame(640, 480, first ? std::move(first) : firstState(options), 60, 60, true) {
    GameOptions::current = options;
    PlayState::mapFile = options.mapFile;
    // Low stage quality means no bitmap smoothing anywhere; the renderer already samples
    // nearest-neighbour for every draw, so there is nothing to switch here.

    // Hot spot on the image's pixel (7, 7).
    flixel::FlxG::mouse.load("assets/images/cursor.png", 1, -7, -7);
    // No device is in use before the first poll decides which one is: no pointer until then.
    flixel::FlxG::mouse.setMousePlay(false);
    flixel::FlxG::signals.preUpdate.add(velmoor::Controls::poll);
    registerTraceKeys();
}

flixel::FlxStateFactory InitState::firstState(const GameOptions& options) {
    // A map given without a level is played as level 1, so that --map alone is enough to try it.
    int level = options.startLevel;
    if (level == 0 && !options.mapFile.empty()) {
        level = 1;
    }
    if (Levels::find(level) != nullptr) {
        return [level]() -> std::unique_ptr<flixel::FlxState> {
            return std::make_unique<PlayState>(level);
        };
    }
    return []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<MenuState>(); };
}

platform::AppInfo InitState::appInfo() {
    platform::AppInfo app;
    app.name = "korvessa";
    app.title = "Korvessa";
    app.version = KORVESSA_VERSION;
    app.build = "1";
    return app;
}

void InitState::registerTraceKeys() {
    flixel::FlxTrace::addWriter([](flixel::JsonWriter& out) {
        using velmoor::Controls;
        out.field("usingGamepad", Controls::usingGamepad);
        out.key("aimAngle");
        if (Controls::aimAngle) {
            out.value(*Controls::aimAngle);
        } else {
            out.null();
        }
        // Only once a finger has touched, so that other runs' lines stay as they were.
        if (flixel::FlxG::touches.seen()) {
            const velmoor::TouchState& t = velmoor::TouchInput::state;
            out.key("touch").beginObject();
            out.field("using", t.usingTouch);
            out.field("controls", t.controlsShown);
            out.field("pad", t.padFinger >= 0);
            out.field("left", velmoor::TouchInput::left());
            out.field("right", velmoor::TouchInput::right());
            out.field("up", velmoor::TouchInput::up());
            out.field("down", velmoor::TouchInput::down());
            out.field("jump", velmoor::TouchInput::jump());
            out.field("pointer", t.pointerFinger >= 0);
            out.endObject();
        }
    });
}
