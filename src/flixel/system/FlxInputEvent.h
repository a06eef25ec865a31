#pragma once
#include <string>

namespace flixel {

// One input event, as the device produces it and as input scripts and recordings store it.
// Mouse positions are in game-screen pixels; gamepad ids are small integers (0 = first pad).
struct FlxInputEvent {
    enum class Type {
        KeyDown,        // code = FlxKey
        KeyUp,          // code = FlxKey
        MouseMove,      // x, y
        MouseDown,      // left button
        MouseUp,        // left button
        PadConnect,     // pad
        PadDisconnect,  // pad
        PadDown,        // pad, code = FlxGamepadInputID
        PadUp,          // pad, code = FlxGamepadInputID
        PadAxis,        // pad, code = FlxGamepadAnalogAxis, x = value (-1..1)
        Quit,
    };
    Type type = Type::Quit;
    int code = 0;
    int pad = 0;
    double x = 0;
    double y = 0;
};

}  // namespace flixel
