#pragma once

namespace flixel {

// The state of one key or button. PRESSED and RELEASED also match their JUST_ forms in queries.
enum class FlxInputState { JUST_RELEASED = -1, RELEASED = 0, PRESSED = 1, JUST_PRESSED = 2 };

}  // namespace flixel
