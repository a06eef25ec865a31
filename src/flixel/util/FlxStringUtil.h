#pragma once
#include <charconv>
#include <string_view>
#include <system_error>

namespace flixel {
namespace FlxStringUtil {

// Reads all of `text` as one number into `out`: no leading space or sign other than '-', nothing
// after it. False for an empty text, a partial number or one out of T's range.
template <typename T>
bool parseWhole(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace FlxStringUtil
}  // namespace flixel
