#pragma once

namespace velmoor {

// Where a finger stands for the on-screen controls, in game-screen pixels.
struct TouchState {
    // The touch screen is the device in use (a finger touched since the last key, mouse or pad).
    bool usingTouch = false;
    // The fingers on the walking pad, the jump button and the picture (-1: none).
    int padFinger = -1;
    int jumpFinger = -1;
    int pointerFinger = -1;
    // The walking pad's centre while a finger holds it, and how far the finger is from it.
    double padX = 0;
    double padY = 0;
    double knobX = 0;
    double knobY = 0;
    // The pad and the jump button are on the screen (a TouchControls exists: in play).
    bool controlsShown = false;
};

// The touch screen as game input. Every finger is one of three: on the walking pad (lower left),
// on the jump button (lower right), or anywhere else on the picture, where it is the pointer: it
// moves the mouse and holds its button, so the menus take a tap as a click and in play a held
// finger aims and draws the bow, loosed when it lets go. The pad and the button exist only while
// a screen shows them (TouchControls in play); elsewhere every finger is a pointer. Several
// fingers at once: walking, jumping and drawing the bow together. Static only, like Controls;
// poll() runs at the start of Controls::poll.
class TouchInput {
  public:
    // The walking pad: its ring, the knob's travel and the finger's reach around it.
    static constexpr double PAD_X = 84;
    static constexpr double PAD_Y = 392;
    static constexpr double PAD_RADIUS = 56;
    static constexpr double KNOB_RADIUS = 22;
    // Below this distance from the centre the pad means nothing.
    static constexpr double PAD_DEAD = 10;
    // The jump button.
    static constexpr double JUMP_X = 572;
    static constexpr double JUMP_Y = 408;
    static constexpr double JUMP_RADIUS = 36;

    static TouchState& state;
    static bool& usingTouch;
    // Whether the pad and the jump button are on the screen now (set by TouchControls).
    static bool& controlsShown;

    static bool left();
    static bool right();
    static bool up();
    static bool down();
    static bool jump();

    // Whether a finger that went down at (x, y) is the pad's or the jump button's, with the
    // controls shown. Outside the picture (on the black bars) the side decides.
    static bool onPad(double x, double y);
    static bool onJump(double x, double y);

    static void poll();
};

}  // namespace velmoor
