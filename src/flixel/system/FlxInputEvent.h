#pragma once
#include "platform/Input.h"

namespace flixel {

// One input event, as the device produces it and as input scripts and recordings store it: the
// platform's (codes are FlxKey, FlxGamepadInputID or FlxGamepadAnalogAxis values).
using FlxInputEvent = platform::InputEvent;

}  // namespace flixel
