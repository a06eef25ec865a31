#pragma once
#include <functional>
#include <vector>

#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/input/FlxTouch.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/math/FlxRect.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxArena.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/util/FlxSignal.h"
#include "flixel/util/FlxTimer.h"

namespace platform {
class Renderer;
}

namespace flixel {

class FlxCamera;
class FlxGame;
class FlxState;
class JsonWriter;

// Everything the framework keeps from one frame to the next, in one place. FlxG's names are
// references into the current run; FlxGame begins a fresh run when it is made and ends it when
// it is destroyed, so destroying the game is the reset and the next game starts as a new process
// would.
//
// Members are destroyed in reverse order: the state's objects first, then timers and sounds
// (the device closes), the pictures, the run's own objects (camera, music, cursor), the devices.
struct FlxRun {
    double elapsed = 1.0 / 60.0;  // always 1/60 inside an update
    int width = 640;
    int height = 480;
    FlxRect worldBounds{-10, -10, 640 + 20, 480 + 20};
    int updateFramerate = 60;
    int drawFramerate = 60;
    long long frameCount = 0;

    FlxCamera* camera = nullptr;
    FlxState* state = nullptr;
    FlxGame* game = nullptr;
    platform::Renderer* renderer = nullptr;

    // The debug overlay: whether it shows, the recent frame times and when this frame's work began.
    bool debugDraw = false;
    std::vector<double> frameTimes;
    double workStart = 0;
    // The game's own trace keys, written after "mouse" on every line.
    std::vector<std::function<void(JsonWriter&)>> traceWriters;

    FlxKeyboard keys;
    FlxMouse mouse;
    FlxGamepadManager gamepads;
    FlxTouchManager touches;
    FlxRandom random;
    FlxSignals signals;
    FlxArena globalArena;
    FlxBitmapFrontEnd bitmap;
    FlxSoundFrontEnd sound;
    FlxTimerManager timers;
    FlxArena stateArena;

    // The run now in progress.
    static FlxRun& current();

    // Holds a fresh run for its own lifetime: the run before it is ended (everything it made is
    // destroyed) and a new one begins; when the scope ends, so does its run. FlxGame holds one;
    // tests of single framework pieces may too. Throws std::logic_error while a game is running.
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

}  // namespace flixel
