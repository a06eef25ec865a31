#pragma once
#include <array>
#include <initializer_list>
#include <span>

#include "flixel/input/FlxInput.h"
#include "flixel/input/FlxKey.h"

namespace flixel {

// Keyboard state for the current frame (FlxG::keys). Codes outside 0..255 are ignored.
class FlxKeyboard {
  public:
    bool enabled = true;

    // Held (pressed or just pressed). FlxKey::ANY asks whether any key is held.
    bool pressed(FlxKey key) const { return checkStatus(key, FlxInputState::PRESSED); }
    bool justPressed(FlxKey key) const { return checkStatus(key, FlxInputState::JUST_PRESSED); }
    bool justReleased(FlxKey key) const { return checkStatus(key, FlxInputState::JUST_RELEASED); }
    // Whole-list queries: true if any listed key has the state.
    bool anyPressed(std::span<const FlxKey> keys) const;
    bool anyJustPressed(std::span<const FlxKey> keys) const;
    bool anyJustReleased(std::span<const FlxKey> keys) const;
    bool anyPressed(std::initializer_list<FlxKey> keys) const { return anyPressed(asSpan(keys)); }
    bool anyJustPressed(std::initializer_list<FlxKey> keys) const {
        return anyJustPressed(asSpan(keys));
    }
    bool anyJustReleased(std::initializer_list<FlxKey> keys) const {
        return anyJustReleased(asSpan(keys));
    }
    bool checkStatus(FlxKey key, FlxInputState status) const;
    FlxInputState status(FlxKey key) const;

    // By the key's place on the keyboard rather than the letter on it: the place is named by the
    // key that sits there on a US keyboard, so W A S D are under the same fingers on any layout.
    bool placePressed(FlxKey place) const { return placeStatus(place, FlxInputState::PRESSED); }
    bool placeJustPressed(FlxKey place) const {
        return placeStatus(place, FlxInputState::JUST_PRESSED);
    }
    bool placeStatus(FlxKey place, FlxInputState status) const;

    // Called by the frame loop: a key went down / up (from the device or a script), at a place
    // on the keyboard (NONE: where a US keyboard has that key).
    void onKeyDown(FlxKey key, FlxKey place = FlxKey::NONE);
    void onKeyUp(FlxKey key, FlxKey place = FlxKey::NONE);
    // Called once per update before events are applied: JUST_ states become steady.
    void advance();
    // Releases every key (focus lost).
    void reset();

  private:
    static std::span<const FlxKey> asSpan(std::initializer_list<FlxKey> keys) {
        return {keys.begin(), keys.size()};
    }
    std::array<FlxInputState, 256> states_{};
    std::array<FlxInputState, 256> places_{};
};

}  // namespace flixel
