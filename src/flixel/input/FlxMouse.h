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
    bool visible = true;
    bool enabled = true;

    bool pressed() const;
    bool justPressed() const;
    bool justReleased() const;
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
    // Releases the button (focus lost); the position stays.
    void reset();
    // Puts the pointer back at (0, 0) with no movement pending (a new run).
    void resetPosition();
    // Forgets the cursor picture (nothing is drawn until the next load()).
    void unload();

  private:
    FlxInputState state_ = FlxInputState::RELEASED;  // the left button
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
