#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Input.h"

namespace flixel {

// Key codes: the platform's (the numbers are the game's; ANY matches every key).
using FlxKey = platform::Key;

// "A", "SPACE", "F11" ... <-> FlxKey. Unknown names give nothing.
std::optional<FlxKey> flxKeyFromName(std::string_view name);
std::string flxKeyName(FlxKey key);

}  // namespace flixel
