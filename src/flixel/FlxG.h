#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "flixel/FlxBasic.h"
#include "flixel/math/FlxRect.h"
#include "flixel/system/FlxArena.h"

namespace platform {
class Renderer;
}

namespace flixel {

class FlxObject;
class FlxState;
class FlxGame;
class FlxCamera;
class FlxKeyboard;
class FlxMouse;
class FlxGamepadManager;
class FlxTouchManager;
class FlxSoundFrontEnd;
class FlxBitmapFrontEnd;
class FlxRandom;
class FlxTimerManager;
struct FlxSignals;

using FlxOverlapCallback = std::function<void(FlxObject*, FlxObject*)>;
using FlxProcessCallback = std::function<bool(FlxObject*, FlxObject*)>;
using FlxStateFactory = std::function<std::unique_ptr<FlxState>()>;

// The framework's global front door: time, screen size, devices, cache, sound, camera, the current
// state, collision and object ownership. Each name reaches into the current run (FlxRun), which
// FlxGame begins and ends.
class FlxG {
  public:
    static double& elapsed;  // always 1/60 inside an update
    static int& width;       // game size in pixels (640 x 480)
    static int& height;
    static FlxRect& worldBounds;  // collision and overlap only happen inside this rectangle
    static int& updateFramerate;
    static int& drawFramerate;
    static long long& frameCount;  // number of updates run so far

    static FlxKeyboard& keys;
    static FlxMouse& mouse;
    static FlxGamepadManager& gamepads;
    static FlxTouchManager& touches;
    static FlxSoundFrontEnd& sound;
    static FlxBitmapFrontEnd& bitmap;
    static FlxRandom& random;
    static FlxSignals& signals;
    static FlxTimerManager& timers;

    static FlxCamera*& camera;  // the default camera
    static FlxState*& state;    // the current state
    static FlxGame*& game;
    static platform::Renderer*& renderer;  // what sprites draw into (null: drawing is skipped)

    // Asks for another state. The switch happens at the start of the next update: the old state
    // and everything it owns are destroyed, then the factory runs and the new state's create().
    // Several requests in one frame: the last one wins.
    static void switchState(FlxStateFactory factory);
    template <typename S, typename... Args>
    static void switchTo(Args... args) {
        switchState([=]() -> std::unique_ptr<FlxState> { return std::make_unique<S>(args...); });
    }

    // Calls `notify` for every overlapping pair of objects drawn from a and b (objects, groups,
    // nested groups or tilemaps; null a means the current state), in argument order, skipping
    // objects that do not exist and anything outside worldBounds. `process` may veto a pair.
    // Returns whether anything overlapped.
    static bool overlap(FlxBasic* a = nullptr, FlxBasic* b = nullptr,
                        const FlxOverlapCallback& notify = {},
                        const FlxProcessCallback& process = {});
    // overlap() with separation (FlxObject::separate) as the process step.
    static bool collide(FlxBasic* a = nullptr, FlxBasic* b = nullptr,
                        const FlxOverlapCallback& notify = {});

    // Makes an object owned by the current state (destroyed when the state ends).
    template <typename T, typename... Args>
    static T* make(Args&&... args) {
        return stateArena().adopt(new T(std::forward<Args>(args)...));
    }
    // Makes an object owned by the framework for the whole run (the music track, the cursor).
    template <typename T, typename... Args>
    static T* makePersistent(Args&&... args) {
        return globalArena().adopt(new T(std::forward<Args>(args)...));
    }
    static FlxArena& stateArena();
    static FlxArena& globalArena();
};

}  // namespace flixel
