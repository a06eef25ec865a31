/*
 * Keeps two parallel tables of key states, one indexed by key code and one by place, and answers
 * queries from them. Key events write both tables through the same transition helper, and
 * advance() settles the edges. advance() therefore has to run before a frame's new events, or a
 * fresh press would already be plain PRESSED when it is queried.
 */
#include "flixel/input/FlxKeyboard.h"

#include "flixel/input/FlxInputStatus.h"

namespace flixel {

namespace {

using FlxInputStatus::matches;

bool inRange(FlxKey key) {
    const int code = static_cast<int>(key);
    return code >= 0 && code < 256;
}

}  // namespace

// Gives the stored state even while `enabled` is false, unlike checkStatus().
FlxInputState FlxKeyboard::status(FlxKey key) const {
    return inRange(key) ? states_[static_cast<size_t>(key)] : FlxInputState::RELEASED;
}

bool FlxKeyboard::checkStatus(FlxKey key, FlxInputState wanted) const {
    if (!enabled || key == FlxKey::NONE) {
        return false;
    }
    // One matching entry is enough, so ANY with RELEASED means that some key is up, not that no
    // key is held.
    if (key == FlxKey::ANY) {
        for (FlxInputState s : states_) {
            if (matches(s, wanted)) {
                return true;
            }
        }
        return false;
    }
    // A code outside the table matches nothing, not even RELEASED.
    return inRange(key) && matches(states_[static_cast<size_t>(key)], wanted);
}

bool FlxKeyboard::anyPressed(std::span<const FlxKey> keys) const {
    for (FlxKey k : keys) {
        if (pressed(k)) {
            return true;
        }
    }
    return false;
}

bool FlxKeyboard::anyJustPressed(std::span<const FlxKey> keys) const {
    for (FlxKey k : keys) {
        if (justPressed(k)) {
            return true;
        }
    }
    return false;
}

bool FlxKeyboard::anyJustReleased(std::span<const FlxKey> keys) const {
    for (FlxKey k : keys) {
        if (justReleased(k)) {
            return true;
        }
    }
    return false;
}

bool FlxKeyboard::placeStatus(FlxKey place, FlxInputState wanted) const {
    return enabled && inRange(place) && matches(places_[static_cast<size_t>(place)], wanted);
}

void FlxKeyboard::onKeyDown(FlxKey key, FlxKey place) {
    if (place == FlxKey::NONE) {
        place = key;
    }
    // Auto-repeat (a second down while held) must not look like a fresh press.
    if (inRange(key)) {
        FlxInputStatus::setDown(states_[static_cast<size_t>(key)], true);
    }
    if (inRange(place)) {
        FlxInputStatus::setDown(places_[static_cast<size_t>(place)], true);
    }
}

// The up must name the same place as its down did, or the entry in places_ stays held.
void FlxKeyboard::onKeyUp(FlxKey key, FlxKey place) {
    if (place == FlxKey::NONE) {
        place = key;
    }
    if (inRange(key)) {
        FlxInputStatus::setDown(states_[static_cast<size_t>(key)], false);
    }
    if (inRange(place)) {
        FlxInputStatus::setDown(places_[static_cast<size_t>(place)], false);
    }
}

void FlxKeyboard::advance() {
    for (FlxInputState& s : states_) {
        FlxInputStatus::advance(s);
    }
    for (FlxInputState& s : places_) {
        FlxInputStatus::advance(s);
    }
}

// Written directly, without setDown(), so no key reports JUST_RELEASED.
void FlxKeyboard::reset() {
    states_.fill(FlxInputState::RELEASED);
    places_.fill(FlxInputState::RELEASED);
}

}  // namespace flixel
