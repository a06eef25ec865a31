#pragma once

namespace velmoor {

// A touch button: a box of BUTTON_W x BUTTON_H centred on (x, y).
struct TouchButton {
    double x;
    double y;
};

// Where a finger stands for the on-screen controls, in game-screen pixels.
struct TouchState {
    // The touch screen is the device in use (a finger touched since the last key, mouse or pad).
    bool usingTouch = false;
    // The fingers on the walking pad, the jump button and the picture (-1: none).
    int padFinger = -1;
    int jumpFinger = -1;
    int pointerFinger = -1;
    // The fingers on the pause and menu buttons (-1: none), and whether one landed on the pause
    // button in this update.
    int pauseFinger = -1;
    int menuFinger = -1;
    bool pauseTapped = false;
    // The walking pad's centre while a finger holds it, and how far the finger is from it.
    double padX = 0;
    double padY = 0;
    double knobX = 0;
    double knobY = 0;
    // The pad and the jump button are on the screen (a TouchControls exists: in play).
    bool controlsShown = false;
    // The menu button is on the screen (the player's pause shows, in play).
    bool menuShown = false;
};

// The touch screen as game input. Every finger is one of these: on the walking pad (lower left),
// on the jump button (lower right), on the pause button (upper left) or, while paused, the menu
// button beside it, or anywhere else on the picture, where it is the pointer: it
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
    // The pause button (as P), and the menu button (as ESCAPE) beside it, shown only while
    // paused, so that a stray touch in play never throws a level away.
    static constexpr double BUTTON_W = 72;
    static constexpr double BUTTON_H = 36;
    static constexpr TouchButton PAUSE{48, 30};
    static constexpr TouchButton MENU{136, 30};

    static TouchState& state;
    static bool& usingTouch;
    // Whether the pad and the jump button are on the screen now (set by TouchControls).
    static bool& controlsShown;
    // Whether the menu button is on the screen now (set by the pause).
    static bool& menuShown;

    static bool left();
    static bool right();
    static bool up();
    static bool down();
    static bool jump();
    // A finger landed on the pause button in this update (as P pressed).
    static bool pause();
    // A finger holds the menu button (as ESCAPE held).
    static bool menu();

    // Whether a finger that went down at (x, y) is the pad's or the jump button's, with the
    // controls shown. Outside the picture (on the black bars) the side decides.
    static bool onPad(double x, double y);
    static bool onJump(double x, double y);
    // Whether a finger that went down at (x, y) is the pause button's, or the menu button's.
    static bool onPause(double x, double y);
    static bool onMenu(double x, double y);

    static void poll();
};

}  // namespace velmoor
