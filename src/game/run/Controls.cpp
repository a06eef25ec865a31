#include "game/run/Controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "game/run/TouchInput.h"
#include "platform/Log.h"

namespace velmoor {

using flixel::FlxG;
using flixel::FlxGamepadInputID;
using flixel::FlxInputState;
using flixel::FlxKey;

namespace {

// The fixed part of each binding: the pad's inputs and the keys beside the changeable one (the
// arrow keys move and climb as W A S D do).
struct Binding {
    const char* name;
    FlxKey key;  // the default of the changeable key
    bool byPlace;
    std::initializer_list<FlxKey> alsoKeys;
    std::initializer_list<FlxGamepadInputID> buttons;
};
const Binding kBindings[Controls::ACTIONS] = {
    {"left",
     FlxKey::A,
     true,
     {FlxKey::LEFT},
     {FlxGamepadInputID::DPAD_LEFT, FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT}},
    {"right",
     FlxKey::D,
     true,
     {FlxKey::RIGHT},
     {FlxGamepadInputID::DPAD_RIGHT, FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT}},
    {"up",
     FlxKey::W,
     true,
     {FlxKey::UP},
     {FlxGamepadInputID::DPAD_UP, FlxGamepadInputID::LEFT_STICK_DIGITAL_UP}},
    {"down",
     FlxKey::S,
     true,
     {FlxKey::DOWN},
     {FlxGamepadInputID::DPAD_DOWN, FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN}},
    {"jump", FlxKey::SPACE, true, {}, {FlxGamepadInputID::A, FlxGamepadInputID::LEFT_TRIGGER}},
    {"menu", FlxKey::ESCAPE, false, {}, {FlxGamepadInputID::START}},
    {"suicide", FlxKey::K, false, {}, {FlxGamepadInputID::BACK}},
    {"pause", FlxKey::P, false, {FlxKey::PAUSE}, {FlxGamepadInputID::Y}},
    {"clock", FlxKey::C, false, {}, {}},
    {"ghost", FlxKey::G, false, {}, {}},
};

const Binding& binding(Controls::Action action) {
    return kBindings[static_cast<int>(action)];
}

constexpr FlxGamepadInputID kFireButtons[] = {FlxGamepadInputID::RIGHT_TRIGGER};

bool anyPadHas(Controls::Buttons buttons, FlxInputState state) {
    for (FlxGamepadInputID id : buttons) {
        if (FlxG::gamepads.anyHasState(id, state) && !Controls::ignored(id)) {
            return true;
        }
    }
    return false;
}

bool anyKeyHas(Controls::Keys keys, FlxInputState state) {
    for (FlxKey k : keys) {
        const bool has =
            state == FlxInputState::PRESSED ? FlxG::keys.pressed(k) : FlxG::keys.justPressed(k);
        if (has && !Controls::ignored(k)) {
            return true;
        }
    }
    return false;
}

bool padHolds(FlxGamepadInputID id) {
    return FlxG::gamepads.anyHasState(id, FlxInputState::PRESSED);
}

// The action's key (by its place or by its letter), else its other keys and its pad inputs, in
// `state` (held, or went down this frame).
bool actionHas(Controls::Action action, FlxInputState state) {
    const Binding& b = binding(action);
    const FlxKey key = Controls::boundKey(action);
    const bool keyHas =
        b.byPlace ? FlxG::keys.placeStatus(key, state) : FlxG::keys.checkStatus(key, state);
    if (keyHas && !Controls::ignored(key)) {
        return true;
    }
    return anyKeyHas(Controls::Keys(b.alsoKeys.begin(), b.alsoKeys.size()), state) ||
           anyPadHas(Controls::Buttons(b.buttons.begin(), b.buttons.size()), state);
}

}  // namespace

bool Controls::pressed(Keys keys, Buttons buttons) {
    return anyKeyHas(keys, FlxInputState::PRESSED) || anyPadHas(buttons, FlxInputState::PRESSED);
}

bool Controls::justPressed(Keys keys, Buttons buttons) {
    return anyKeyHas(keys, FlxInputState::JUST_PRESSED) ||
           anyPadHas(buttons, FlxInputState::JUST_PRESSED);
}

void Controls::ignoreUntilReleased(Keys keys, Buttons buttons) {
    for (FlxKey k : keys) {
        if (FlxG::keys.pressed(k) && !ignored(k)) {
            ignoredKeys.push_back(k);
        }
    }
    for (FlxGamepadInputID id : buttons) {
        if (padHolds(id) && !ignored(id)) {
            ignoredButtons.push_back(id);
        }
    }
}

bool Controls::ignored(FlxKey key) {
    return std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end();
}

bool Controls::ignored(FlxGamepadInputID button) {
    return std::find(ignoredButtons.begin(), ignoredButtons.end(), button) != ignoredButtons.end();
}

const char* Controls::actionName(Action action) {
    return binding(action).name;
}

FlxKey Controls::defaultKey(Action action) {
    return binding(action).key;
}

bool Controls::byPlace(Action action) {
    return binding(action).byPlace;
}

FlxKey Controls::boundKey(Action action) {
    if (boundKeys.empty()) {
        readBindings();
    }
    return boundKeys[static_cast<size_t>(action)];
}

void Controls::bind(Action action, FlxKey key) {
    if (boundKeys.empty()) {
        readBindings();
    }
    boundKeys[static_cast<size_t>(action)] = key;
}

void Controls::readBindings() {
    boundKeys.clear();
    for (const Binding& b : kBindings) {
        boundKeys.push_back(b.key);
    }
    if (FlxG::game == nullptr) {
        return;
    }
    for (int i = 0; i < ACTIONS; ++i) {
        const std::string name = std::string("key.") + kBindings[i].name;
        const std::optional<std::string> value = FlxG::game->setting(name);
        if (!value) {
            continue;
        }
        const std::optional<FlxKey> key = flixel::flxKeyFromName(*value);
        if (!key || *key == FlxKey::ANY || *key == FlxKey::NONE) {
            const std::string& file = FlxG::game->settingsPath();
            platform::logWarning((file.empty() ? std::string("settings") : file) + ": " + name +
                                 " '" + *value + "' is not a key name; using " +
                                 flixel::flxKeyName(kBindings[i].key));
            continue;
        }
        boundKeys[static_cast<size_t>(i)] = *key;
    }
}

bool Controls::held(Action action) {
    return actionHas(action, FlxInputState::PRESSED);
}

bool Controls::hit(Action action) {
    return actionHas(action, FlxInputState::JUST_PRESSED);
}

bool Controls::left() {
    return held(Action::Left) || TouchInput::left();
}

bool Controls::right() {
    return held(Action::Right) || TouchInput::right();
}

bool Controls::up() {
    return held(Action::Up) || TouchInput::up();
}

bool Controls::down() {
    return held(Action::Down) || TouchInput::down();
}

bool Controls::jump() {
    return held(Action::Jump) || TouchInput::jump();
}

bool Controls::menu() {
    return held(Action::Menu) || TouchInput::menu();
}

bool Controls::suicide() {
    return held(Action::Suicide);
}

bool Controls::pause() {
    return hit(Action::Pause) || TouchInput::pause();
}

bool Controls::toggleClock() {
    return hit(Action::Clock);
}

bool Controls::toggleGhost() {
    return hit(Action::Ghost);
}

bool Controls::fireJustPressed() {
    if (FlxG::mouse.justPressed()) {
        return true;
    }
    return justPressed(Keys(), kFireButtons);
}

bool Controls::fireCancelled() {
    return FlxG::mouse.justCancelled() ||
           (FlxG::game != nullptr && FlxG::game->focusLostThisUpdate());
}

bool Controls::fireJustReleased() {
    if (FlxG::mouse.justReleased()) {
        return true;
    }
    return FlxG::gamepads.anyJustReleased(FlxGamepadInputID::RIGHT_TRIGGER);
}

double Controls::readStickPush() {
    flixel::FlxGamepad* pad = FlxG::gamepads.lastActive;
    if (pad == nullptr) {
        return 0;
    }
    // The dead zone must act on the stick's length, or diagonals would be clipped per axis.
    pad->deadZoneMode = flixel::FlxGamepadDeadZoneMode::CIRCULAR;
    flixel::FlxPoint stick = pad->getAnalogAxes(FlxGamepadInputID::RIGHT_ANALOG_STICK);
    const double x = stick.x;
    const double y = stick.y;
    stick.put();

    const double length = std::sqrt(x * x + y * y);
    stickAngle = std::atan2(y, x) * 180 / std::numbers::pi;

    aimHeldFor -= FlxG::elapsed;
    if (!(aimHeldFor > 0)) {
        aimHeldFor = 0;
    }
    // A stick springing back to the centre reports a few stray directions on its way; a sudden
    // drop in length starts a short hold that ignores them.
    if (length < lastAimLength - AIM_RELEASE_DROP) {
        aimHeldFor = AIM_RELEASE_HOLD;
    }
    lastAimLength = length;

    if (length <= AIM_DEADZONE) {
        return 0;
    }
    if (aimHeldFor > 0) {
        return 0;
    }
    return std::min(1.0, (length - AIM_DEADZONE) / (AIM_OUTER_DEADZONE - AIM_DEADZONE));
}

void Controls::updateAim(double push) {
    if (aimAngle.has_value() && usingGamepad) {
        // Exponential smoothing: the rate grows with the push and does not depend on frame rate.
        const double rate = push * (AIM_TURN_RATE_MAX - AIM_TURN_RATE_MIN) + AIM_TURN_RATE_MIN;
        const double k = 1 - std::exp(-rate * FlxG::elapsed);
        // Signed shortest turn in [-180, 180).
        const double d = std::fmod(std::fmod(stickAngle - *aimAngle, 360) + 540, 360) - 180;
        aimAngle = *aimAngle + d * k;
    } else {
        aimAngle = stickAngle;
    }
}

void Controls::poll() {
    TouchInput::poll();  // first: a finger on the picture moves the pointer read below
    std::erase_if(ignoredKeys, [](FlxKey k) { return !FlxG::keys.pressed(k); });
    std::erase_if(ignoredButtons, [](FlxGamepadInputID id) { return !padHolds(id); });
    // Only the pointer itself moving means the mouse is in use: the camera scrolling under a
    // still pointer (the archer walking with the pad) must not take the aim away from the pad.
    if (FlxG::mouse.justPressed() || FlxG::mouse.justMovedOnScreen()) {
        usingGamepad = false;
    }
    if (FlxG::keys.justPressed(FlxKey::ANY)) {
        usingGamepad = false;
    }
    // Read the stick before the gamepad flag is raised below, so the first push after mouse use
    // snaps the aim instead of smoothing from a stale angle.
    const double push = readStickPush();
    if (push > 0) {
        updateAim(push);
    }
    if (FlxG::gamepads.anyButton(FlxInputState::JUST_PRESSED) || push > 0) {
        usingGamepad = true;
    }
    FlxG::mouse.setMousePlay(!usingGamepad);
}

}  // namespace velmoor
