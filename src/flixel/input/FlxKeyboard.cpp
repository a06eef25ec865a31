#include "flixel/input/FlxKeyboard.h"

namespace flixel {

namespace {

bool held(FlxInputState s) {
    return s == FlxInputState::PRESSED || s == FlxInputState::JUST_PRESSED;
}

// PRESSED and RELEASED also match their JUST_ forms; the JUST_ states match only themselves.
bool matches(FlxInputState actual, FlxInputState wanted) {
    switch (wanted) {
        case FlxInputState::PRESSED:
            return held(actual);
        case FlxInputState::RELEASED:
            return !held(actual);
        default:
            return actual == wanted;
    }
}

bool inRange(FlxKey key) {
    const int code = static_cast<int>(key);
    return code >= 0 && code < 256;
}

}  // namespace

FlxInputState FlxKeyboard::status(FlxKey key) const {
    return inRange(key) ? states_[static_cast<size_t>(key)] : FlxInputState::RELEASED;
}

bool FlxKeyboard::checkStatus(FlxKey key, FlxInputState wanted) const {
    if (!enabled || key == FlxKey::NONE) {
        return false;
    }
    if (key == FlxKey::ANY) {
        for (FlxInputState s : states_) {
            if (matches(s, wanted)) {
                return true;
            }
        }
        return false;
    }
    return inRange(key) && matches(states_[static_cast<size_t>(key)], wanted);
}

bool FlxKeyboard::anyPressed(const std::vector<FlxKey>& keys) const {
    for (FlxKey k : keys) {
        if (pressed(k)) {
            return true;
        }
    }
    return false;
}

bool FlxKeyboard::anyJustPressed(const std::vector<FlxKey>& keys) const {
    for (FlxKey k : keys) {
        if (justPressed(k)) {
            return true;
        }
    }
    return false;
}

bool FlxKeyboard::anyJustReleased(const std::vector<FlxKey>& keys) const {
    for (FlxKey k : keys) {
        if (justReleased(k)) {
            return true;
        }
    }
    return false;
}

void FlxKeyboard::onKeyDown(FlxKey key) {
    if (!inRange(key)) {
        return;
    }
    FlxInputState& s = states_[static_cast<size_t>(key)];
    // Auto-repeat (a second down while held) must not look like a fresh press.
    if (!held(s)) {
        s = FlxInputState::JUST_PRESSED;
    }
}

void FlxKeyboard::onKeyUp(FlxKey key) {
    if (!inRange(key)) {
        return;
    }
    FlxInputState& s = states_[static_cast<size_t>(key)];
    if (held(s)) {
        s = FlxInputState::JUST_RELEASED;
    }
}

void FlxKeyboard::advance() {
    for (FlxInputState& s : states_) {
        if (s == FlxInputState::JUST_PRESSED) {
            s = FlxInputState::PRESSED;
        } else if (s == FlxInputState::JUST_RELEASED) {
            s = FlxInputState::RELEASED;
        }
    }
}

void FlxKeyboard::reset() {
    states_.fill(FlxInputState::RELEASED);
}

}  // namespace flixel
