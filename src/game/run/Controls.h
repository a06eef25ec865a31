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

    static bool left();
    static bool right();
    static bool up();
    static bool down();
    static bool jump();
    static bool menu();
    static bool suicide();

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
    static std::vector<flixel::FlxKey>& ignoredKeys;
    static std::vector<flixel::FlxGamepadInputID>& ignoredButtons;
};

}  // namespace velmoor
