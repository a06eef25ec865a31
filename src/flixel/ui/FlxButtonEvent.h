#pragma once
#include <functional>
#include <string>

namespace flixel {

class FlxSound;

// One thing a button can report (up, over, down, out): an action and an optional sound.
struct FlxButtonEvent {
    std::function<void()> callback;
    FlxSound* sound = nullptr;  // not owned; played from the start on fire()
    std::string soundPath;      // used instead when `sound` is null: a one-shot effect

    // Runs the callback (if any), then plays the sound (if any).
    void fire();
};

}  // namespace flixel
