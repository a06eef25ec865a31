/*
 * Converts keys to their names and back. Both directions search the kNamed table first, then
 * compute digits, keypad digits, letters and F-keys as an offset from the first key of their
 * range. This needs the enum to number each of those ranges consecutively. Names are matched
 * exactly, in upper case.
 */
#include "flixel/input/FlxKey.h"

#include <array>
#include <utility>

namespace flixel {

namespace {

struct KeyName {
    FlxKey key;
    const char* name;
};

// Every named key of the enum, in code order. Letters, digits and F-keys are filled in below.
constexpr std::array<KeyName, 40> kNamed = {{
    {FlxKey::ANY, "ANY"},
    {FlxKey::NONE, "NONE"},
    {FlxKey::BACKSPACE, "BACKSPACE"},
    {FlxKey::TAB, "TAB"},
    {FlxKey::ENTER, "ENTER"},
    {FlxKey::SHIFT, "SHIFT"},
    {FlxKey::CONTROL, "CONTROL"},
    {FlxKey::ALT, "ALT"},
    {FlxKey::PAUSE, "PAUSE"},
    {FlxKey::CAPSLOCK, "CAPSLOCK"},
    {FlxKey::ESCAPE, "ESCAPE"},
    {FlxKey::SPACE, "SPACE"},
    {FlxKey::PAGEUP, "PAGEUP"},
    {FlxKey::PAGEDOWN, "PAGEDOWN"},
    {FlxKey::END, "END"},
    {FlxKey::HOME, "HOME"},
    {FlxKey::LEFT, "LEFT"},
    {FlxKey::UP, "UP"},
    {FlxKey::RIGHT, "RIGHT"},
    {FlxKey::DOWN, "DOWN"},
    {FlxKey::PRINTSCREEN, "PRINTSCREEN"},
    {FlxKey::INSERT, "INSERT"},
    {FlxKey::DELETE, "DELETE"},
    {FlxKey::NUMPADMULTIPLY, "NUMPADMULTIPLY"},
    {FlxKey::NUMPADPERIOD, "NUMPADPERIOD"},
    {FlxKey::NUMPADSLASH, "NUMPADSLASH"},
    {FlxKey::NUMLOCK, "NUMLOCK"},
    {FlxKey::SCROLL_LOCK, "SCROLL_LOCK"},
    {FlxKey::SEMICOLON, "SEMICOLON"},
    {FlxKey::PLUS, "PLUS"},
    {FlxKey::COMMA, "COMMA"},
    {FlxKey::MINUS, "MINUS"},
    {FlxKey::PERIOD, "PERIOD"},
    {FlxKey::SLASH, "SLASH"},
    {FlxKey::GRAVEACCENT, "GRAVEACCENT"},
    {FlxKey::LBRACKET, "LBRACKET"},
    {FlxKey::BACKSLASH, "BACKSLASH"},
    {FlxKey::RBRACKET, "RBRACKET"},
    {FlxKey::QUOTE, "QUOTE"},
    {FlxKey::OTHER, "OTHER"},
}};

// The index is the digit's value, and both the digit row and the keypad use it as their offset.
constexpr std::array<const char*, 10> kDigits = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                                                 "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};

// The keypad's digits are named like the row's with a prefix: "NUMPADSEVEN".
constexpr std::string_view kNumpad = "NUMPAD";

}  // namespace

// Tries each form of name in turn and returns nullopt when none fits.
std::optional<FlxKey> flxKeyFromName(std::string_view name) {
    for (const KeyName& k : kNamed) {
        if (name == k.name) {
            return k.key;
        }
    }
    for (size_t i = 0; i < kDigits.size(); ++i) {
        if (name == kDigits[i]) {
            // "THREE" is found at index 3 and gives ZERO + 3.
            return static_cast<FlxKey>(static_cast<int>(FlxKey::ZERO) + static_cast<int>(i));
        }
    }
    // Names such as NUMPADPERIOD were already found in the table. A prefix followed by anything
    // but a digit word falls through to the end.
    if (name.starts_with(kNumpad)) {
        for (size_t i = 0; i < kDigits.size(); ++i) {
            if (name.substr(kNumpad.size()) == kDigits[i]) {
                return static_cast<FlxKey>(static_cast<int>(FlxKey::NUMPADZERO) +
                                           static_cast<int>(i));
            }
        }
    }
    // A lone "F" is the letter, since the F-key branch needs at least two characters.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        return static_cast<FlxKey>(static_cast<int>(FlxKey::A) + (name[0] - 'A'));
    }
    // The length limit leaves at most two digits, so n cannot exceed 99.
    if ((name.size() == 2 || name.size() == 3) && name[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') {
                return std::nullopt;
            }
            // For "F12", n goes from 1 to 12.
            n = n * 10 + (name[i] - '0');
        }
        // "F01" is not a key name; only F1..F12 as written on the keyboard.
        if (name[1] != '0' && n >= 1 && n <= 12) {
            // F1 itself is offset 0, so "F12" gives F1 + 11; "F13" fails the range test and ends
            // as nullopt.
            return static_cast<FlxKey>(static_cast<int>(FlxKey::F1) + n - 1);
        }
    }
    return std::nullopt;
}

// The inverse of flxKeyFromName: each range test below also keeps the offset within what the name
// can express.
std::string flxKeyName(FlxKey key) {
    const int code = static_cast<int>(key);
    for (const KeyName& k : kNamed) {
        if (k.key == key) {
            return k.name;
        }
    }
    if (code >= static_cast<int>(FlxKey::ZERO) && code <= static_cast<int>(FlxKey::NINE)) {
        // The test above limits the index to 0 to 9, which fits kDigits exactly.
        return kDigits[static_cast<size_t>(code - static_cast<int>(FlxKey::ZERO))];
    }
    if (code >= static_cast<int>(FlxKey::NUMPADZERO) &&
        code <= static_cast<int>(FlxKey::NUMPADNINE)) {
        std::string name(kNumpad);
        // Keypad seven has offset 7, so "SEVEN" is appended to the prefix.
        name.append(kDigits[static_cast<size_t>(code - static_cast<int>(FlxKey::NUMPADZERO))]);
        return name;
    }
    if (code >= static_cast<int>(FlxKey::A) && code <= static_cast<int>(FlxKey::Z)) {
        // The sum is an int, so it is cast back to a character: offset 2 from A gives "C".
        return std::string(1, static_cast<char>('A' + code - static_cast<int>(FlxKey::A)));
    }
    if (code >= static_cast<int>(FlxKey::F1) && code <= static_cast<int>(FlxKey::F12)) {
        // Built with append: g++ 12 at -O3 warns falsely (-Wrestrict) on "F" + std::string.
        std::string name(1, 'F');
        // Adds back the 1 that parsing subtracts: offset 11 becomes "F12".
        name.append(std::to_string(code - static_cast<int>(FlxKey::F1) + 1));
        return name;
    }
    // A code outside the table and the ranges has an empty name.
    return "";
}

}  // namespace flixel
