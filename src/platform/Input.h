#pragma once

// The input vocabulary every layer shares: key codes, gamepad buttons and axes, and the input
// event the window produces and input scripts store. It depends on nothing, so the layers above
// can take these types for their own.
namespace platform {

// Key codes (the numbers are the game's; ANY matches every key).
enum class Key : int {
    ANY = -2,
    NONE = -1,
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    SHIFT = 16,
    CONTROL = 17,
    ALT = 18,
    PAUSE = 19,
    CAPSLOCK = 20,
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
    PRINTSCREEN = 44,
    INSERT = 45,
    DELETE = 46,
    ZERO = 48,
    ONE,
    TWO,
    THREE,
    FOUR,
    FIVE,
    SIX,
    SEVEN,
    EIGHT,
    NINE,
    A = 65,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    NUMPADZERO = 96,
    NUMPADONE,
    NUMPADTWO,
    NUMPADTHREE,
    NUMPADFOUR,
    NUMPADFIVE,
    NUMPADSIX,
    NUMPADSEVEN,
    NUMPADEIGHT,
    NUMPADNINE,
    NUMPADMULTIPLY = 106,
    NUMPADPERIOD = 110,
    NUMPADSLASH = 111,
    F1 = 112,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    NUMLOCK = 144,
    SCROLL_LOCK = 145,
    SEMICOLON = 186,
    PLUS = 187,
    COMMA = 188,
    MINUS = 189,
    PERIOD = 190,
    SLASH = 191,
    GRAVEACCENT = 192,
    LBRACKET = 219,
    BACKSLASH = 220,
    RBRACKET = 221,
    QUOTE = 222,
    OTHER = 255,  // any key without a name of its own (media keys, F13 ...)
};

// Gamepad inputs (the numbers are the game's). The LEFT_STICK_DIGITAL_* inputs are the left
// stick read as a direction past the digital threshold; the triggers also act as buttons.
enum class PadButton : int {
    ANY = -2,
    NONE = -1,
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    LEFT_SHOULDER = 4,
    RIGHT_SHOULDER = 5,
    BACK = 6,
    START = 7,
    LEFT_STICK_CLICK = 8,
    RIGHT_STICK_CLICK = 9,
    GUIDE = 10,
    DPAD_UP = 11,
    DPAD_DOWN = 12,
    DPAD_LEFT = 13,
    DPAD_RIGHT = 14,
    LEFT_TRIGGER = 17,
    RIGHT_TRIGGER = 18,
    LEFT_ANALOG_STICK = 19,
    RIGHT_ANALOG_STICK = 20,
    LEFT_STICK_DIGITAL_UP = 34,
    LEFT_STICK_DIGITAL_RIGHT = 35,
    LEFT_STICK_DIGITAL_DOWN = 36,
    LEFT_STICK_DIGITAL_LEFT = 37,
    ACCEPT = 42,  // A on the pads we support
    CANCEL = 43,  // B
};

enum class PadAxis { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y, LEFT_TRIGGER, RIGHT_TRIGGER };

// One input event, as the device produces it and as input scripts and recordings store it.
// Mouse positions are in game-screen pixels; gamepad ids are small integers (0 = first pad).
// Touch positions are game-screen pixels too, but not clamped to the picture: a thumb on the black
// bar beside it lies below 0 or past the game's width.
struct InputEvent {
    enum class Type {
        KeyDown,        // code = Key
        KeyUp,          // code = Key
        MouseMove,      // x, y
        MouseDown,      // left button
        MouseUp,        // left button
        PadConnect,     // pad
        PadDisconnect,  // pad
        PadDown,        // pad, code = PadButton
        PadUp,          // pad, code = PadButton
        PadAxis,        // pad, code = PadAxis, x = value (-1..1)
        FocusLost,      // the window lost the focus: what is held was let go where we cannot see
        FocusGained,    // the window has the focus again
        Quit,
        TouchDown,  // code = finger (a small number while it touches), x, y
        TouchMove,  // code = finger, x, y
        TouchUp,    // code = finger
    };
    Type type = Type::Quit;
    int code = 0;
    int pad = 0;
    // Keys: where on the keyboard the key sits, as the Key a US keyboard has there (-1: the
    // same as code). The window reports it from the key's scancode.
    int place = -1;
    double x = 0;
    double y = 0;
};

}  // namespace platform
