#pragma once
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace flixel {
namespace FlxStringUtil {

// Reads all of `text` as one floating-point number into `out`, as std::from_chars does: an
// optional '-', digits with an optional fraction and exponent, or "inf"/"nan"; no leading space
// or '+', nothing after it. False (and `out` untouched) for an empty text, a partial number or
// one out of range. Works where the standard library has no floating-point from_chars.
bool parseDouble(std::string_view text, double& out);

// The shortest text that reads back as exactly `v` (std::to_chars's plain form, e.g. "0.1",
// "100", "1e+20"); "-0" is written "0", infinities "inf"/"-inf", NaN "nan".
std::string formatNumber(double v);

// The same two, done with snprintf/strtod alone: what parseDouble and formatNumber use where the
// standard library has no floating-point to_chars/from_chars (emscripten's libc++). Native builds
// use the standard ones; the tests hold the two to the same results.
bool parseDoublePortable(std::string_view text, double& out);
std::string formatNumberPortable(double v);

// `text` without the spaces, tabs and carriage returns at either end (a line of a text file, or
// either side of its `key = value`).
std::string_view trim(std::string_view text);

// Reads all of `text` as one number into `out`: no leading space or sign other than '-', nothing
// after it. False for an empty text, a partial number or one out of T's range.
template <typename T>
bool parseWhole(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        if (!parseDouble(text, v)) {
            return false;
        }
        out = static_cast<T>(v);
        return true;
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace FlxStringUtil
}  // namespace flixel
