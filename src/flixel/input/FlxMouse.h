#pragma once
#include <string>

#include "flixel/input/FlxInput.h"

namespace flixel {

class FlxGraphic;

// The mouse (FlxG::mouse): position in world and screen (game) pixels, the left button, and the
// software cursor image drawn on top of the game.
class FlxMouse {
  public:
    // World position (screen position + camera scroll), updated every frame.
    double x = 0;
    double y = 0;
    // Position on the 640 x 480 game screen.
    double screenX = 0;
    double screenY = 0;
    // The game's cursor is drawn. Decided by the pointer rules below, and written nowhere else.
    bool visible = true;
    bool enabled = true;

    bool pressed() const;
    bool justPressed() const;
    bool justReleased() const;
    // True in the update in which the button was let go unseen (the window lost the focus): no
    // release edge follows, and a charge it was holding ends without firing.
    bool justCancelled() const;
    // True when x or y differs from the previous frame's (so a camera scroll under a still
    // pointer counts as movement).
    bool justMoved() const;
    // True when the pointer itself moved on the screen since the previous frame; a camera
    // scroll under a still pointer does not count.
    bool justMovedOnScreen() const;

    // Sets the cursor picture: drawn at the pointer plus (offsetX, offsetY), scaled by `scale`.
    void load(const std::string& imagePath, double scale = 1, int offsetX = 0, int offsetY = 0);
    // Draws the cursor (called by the game after the state draws).
    void drawCursor();

    // Called by the frame loop.
    void onMove(double gameX, double gameY);
    void onButtonDown();
    void onButtonUp();
    void advance();         // JUST_ states become steady; remembers last world position
    void updatePosition();  // recompute world position from screen + camera; sets justMoved
    // Lets the button go without a release edge (focus lost); the position stays.
    void reset();

    // --- Which pointer the player sees, decided here and nowhere else ---
    // The game's own cursor (drawn into the picture, `visible`) or the desktop's (the system
    // cursor), never both. Each fact has one source:
    //   setMousePlay: the game's device rule, every update (false while a gamepad plays, or
    //     before anything is in use): no pointer at all.
    //   aimShownInstead: the screen draws its own aim where the pointer is (the crosshair); lasts
    //     for the update it is called in.
    //   setPaused: "Paused" is on the screen (the game's own pause); setFocusPaused: the frame
    //     loop paused because the window lost the focus. Either shows the desktop's pointer.
    //   setOverBars: the window says its pointer is over the black bars around the picture; a
    //     headless run has none, and a pointer outside the window (or not seen yet) is not.
    void setMousePlay(bool inUse);
    void aimShownInstead();
    void setPaused(bool paused);
    void setFocusPaused(bool paused);
    void setOverBars(bool over);
    // Whether the desktop's pointer should show over the window: paused, over the black bars, or
    // with no cursor picture of the game's own to show instead.
    bool systemCursorShown() const;
    // Puts the pointer back at (0, 0) with no movement pending (a new run).
    void resetPosition();
    // Forgets the cursor picture (nothing is drawn until the next load()).
    void unload();

  private:
    void decide();

    FlxInputState state_ = FlxInputState::RELEASED;  // the left button
    bool cancelled_ = false;
    bool mousePlay_ = true;
    bool aimInstead_ = false;
    bool paused_ = false;
    bool focusPaused_ = false;
    bool overBars_ = false;
    double lastX_ = 0;
    double lastY_ = 0;
    double lastScreenX_ = 0;
    double lastScreenY_ = 0;
    bool moved_ = false;
    bool movedOnScreen_ = false;
    std::string cursorPath_;
    double cursorScale_ = 1;
    int cursorOffsetX_ = 0;
    int cursorOffsetY_ = 0;
};

}  // namespace flixel
