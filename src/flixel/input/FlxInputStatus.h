#pragma once
#include "flixel/input/FlxInput.h"

namespace flixel {

// The per-key bookkeeping shared by the keyboard, the gamepads and the mouse button: how a state
// answers a query, and how it moves when the key goes down or up and when a frame ends.
namespace FlxInputStatus {

inline bool held(FlxInputState s) {
    return s == FlxInputState::PRESSED || s == FlxInputState::JUST_PRESSED;
}

// PRESSED and RELEASED also match their JUST_ forms; the JUST_ states match only themselves.
inline bool matches(FlxInputState actual, FlxInputState wanted) {
    switch (wanted) {
        case FlxInputState::PRESSED:
            return held(actual);
        case FlxInputState::RELEASED:
            return !held(actual);
        default:
            return actual == wanted;
    }
}

// A change of the key's level starts a JUST_ state; the same level again (auto-repeat, a button
// reported twice) leaves the state alone, so it never looks like a fresh press.
inline void setDown(FlxInputState& s, bool down) {
    if (down && !held(s)) {
        s = FlxInputState::JUST_PRESSED;
    } else if (!down && held(s)) {
        s = FlxInputState::JUST_RELEASED;
    }
}

// At the end of a frame the JUST_ states settle into their lasting forms.
inline void advance(FlxInputState& s) {
    if (s == FlxInputState::JUST_PRESSED) {
        s = FlxInputState::PRESSED;
    } else if (s == FlxInputState::JUST_RELEASED) {
        s = FlxInputState::RELEASED;
    }
}

}  // namespace FlxInputStatus
}  // namespace flixel
