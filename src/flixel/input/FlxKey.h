#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace flixel {

// Key codes (the numbers are the game's; ANY matches every key).
enum class FlxKey : int {
    ANY = -2,
    NONE = -1,
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    SHIFT = 16,
    CONTROL = 17,
    ALT = 18,
    ESCAPE = 27,
    SPACE = 32,
    PAGEUP = 33,
    PAGEDOWN = 34,
    END = 35,
    HOME = 36,
    LEFT = 37,
    UP = 38,
    RIGHT = 39,
    DOWN = 40,
    ZERO = 48, ONE, TWO, THREE, FOUR, FIVE, SIX, SEVEN, EIGHT, NINE,
    A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1 = 112, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PLUS = 187,
    MINUS = 189,
};

// "A", "SPACE", "F11" ... <-> FlxKey. Unknown names give nothing.
std::optional<FlxKey> flxKeyFromName(std::string_view name);
std::string flxKeyName(FlxKey key);

}  // namespace flixel
