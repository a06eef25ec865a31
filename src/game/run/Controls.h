#pragma once
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"

namespace velmoor {

// The one place where keyboard, mouse and gamepad state becomes game actions, plus the gamepad
// aiming model and the "which device is the player using" flag. Static only; poll() runs once per
// frame before the state update (registered on FlxG::signals.preUpdate at start-up).
class Controls {
  public:
    // A binding: the keys and pad inputs that mean one thing, usually one of the tables in
    // Controls.cpp or MenuNav.cpp.
    using Keys = std::span<const flixel::FlxKey>;
    using Buttons = std::span<const flixel::FlxGamepadInputID>;

    static constexpr double AIM_DEADZONE = 0.2;
    static constexpr double AIM_OUTER_DEADZONE = 0.95;
    static constexpr double AIM_RELEASE_DROP = 0.25;
    static constexpr double AIM_RELEASE_HOLD = 0.1;
    static constexpr double AIM_TURN_RATE_MIN = 8;
    static constexpr double AIM_TURN_RATE_MAX = 30;

    // Smoothed gamepad aim in degrees (0 right, 90 down); empty until the right stick is first
    // pushed past the dead zone. Never wrapped into a range.
    static std::optional<double>& aimAngle;
    static double& stickAngle;     // right-stick direction at the last reading, degrees
    static double& lastAimLength;  // right-stick deflection at the last reading
    static double& aimHeldFor;     // seconds left during which stick pushes are ignored
    static bool& usingGamepad;     // the gamepad is the device in use

    // True if any listed key is held, or failing that any connected pad holds a listed input.
    static bool pressed(Keys keys, Buttons buttons);
    // The same for inputs that went down this frame.
    static bool justPressed(Keys keys, Buttons buttons);
    // The same with the lists written out in place.
    static bool pressed(std::initializer_list<flixel::FlxKey> keys,
                        std::initializer_list<flixel::FlxGamepadInputID> buttons) {
        return pressed(Keys(keys.begin(), keys.size()), Buttons(buttons.begin(), buttons.size()));
    }
    static bool justPressed(std::initializer_list<flixel::FlxKey> keys,
                            std::initializer_list<flixel::FlxGamepadInputID> buttons) {
        return justPressed(Keys(keys.begin(), keys.size()),
                           Buttons(buttons.begin(), buttons.size()));
    }

    // The actions whose key the settings file may change (`key.left = Q`). Movement and jump
    // are read by the key's place on the keyboard (named as on a US keyboard), so W A S D sit
    // under the same fingers on any layout; the others by the letter on the key.
    enum class Action { Left, Right, Up, Down, Jump, Menu, Suicide, Pause, Clock, Ghost };
    static constexpr int ACTIONS = 10;
    // Its name after `key.` in the settings file ("left", ...).
    static const char* actionName(Action action);
    static flixel::FlxKey defaultKey(Action action);
    // The key in use for it (the settings file's, or the default).
    static flixel::FlxKey boundKey(Action action);
    static bool byPlace(Action action);
    // Reads the `key.*` settings (on the first use of a binding): a bad one is one warning and
    // keeps its default.
    static void readBindings();
    // Sets the key for an action for this run (tests; the settings file is not written).
    static void bind(Action action, flixel::FlxKey key);
    // The action's key (or an arrow key, PAUSE, or its pad inputs) held / went down this frame.
    static bool held(Action action);
    static bool hit(Action action);

    static bool left();
    static bool right();
    static bool up();
    static bool down();
    static bool jump();
    static bool menu();
    static bool suicide();
    // Went down this frame: P, PAUSE or the pad's Y; the clock's and the ghost's keys.
    static bool pause();
    static bool toggleClock();
    static bool toggleGhost();

    // The left mouse button or the right trigger went down / up this frame.
    static bool fireJustPressed();
    static bool fireJustReleased();
    // True in the update in which the fire input was let go unseen (the window lost the focus):
    // a charge ends without an arrow.
    static bool fireCancelled();

    // How far the right stick of the last active pad is pushed, 0..1, after the dead zone and
    // the release filter. Also records the stick's direction and length.
    static double readStickPush();
    // Turns aimAngle toward stickAngle (snaps on the first push after mouse use).
    static void updateAim(double push);
    // The per-frame bookkeeping: forgetting ignored inputs that were let go, device switching,
    // stick reading, cursor visibility.
    static void poll();

    // Of the listed inputs, those held right now read as not pressed until they are let go: a
    // screen that begins while a confirm is still held from the last one must not act on it.
    static void ignoreUntilReleased(Keys keys, Buttons buttons);
    static void ignoreUntilReleased(std::initializer_list<flixel::FlxKey> keys,
                                    std::initializer_list<flixel::FlxGamepadInputID> buttons) {
        ignoreUntilReleased(Keys(keys.begin(), keys.size()),
                            Buttons(buttons.begin(), buttons.size()));
    }
    // True while the key or pad input is being ignored that way.
    static bool ignored(flixel::FlxKey key);
    static bool ignored(flixel::FlxGamepadInputID button);

  private:
    static std::vector<flixel::FlxKey>& boundKeys;
    static std::vector<flixel::FlxKey>& ignoredKeys;
    static std::vector<flixel::FlxGamepadInputID>& ignoredButtons;
};

}  // namespace velmoor
