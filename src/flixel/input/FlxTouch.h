#pragma once
#include <vector>

#include "flixel/input/FlxInput.h"

namespace flixel {

// One finger on the screen, in game-screen pixels (not clamped: a finger on the black bars beside
// the picture lies outside 0..640 x 0..480).
struct FlxTouchPoint {
    int id = 0;
    double screenX = 0;
    double screenY = 0;
    // Where it went down.
    double startX = 0;
    double startY = 0;
    FlxInputState state = FlxInputState::JUST_PRESSED;

    bool pressed() const {
        return state == FlxInputState::PRESSED || state == FlxInputState::JUST_PRESSED;
    }
    bool justPressed() const { return state == FlxInputState::JUST_PRESSED; }
    bool justReleased() const { return state == FlxInputState::JUST_RELEASED; }
};

// The touch screen (FlxG::touches): the fingers touching it, each from the update it went down to
// the one it came up in (reported once as JUST_RELEASED, then gone).
class FlxTouchManager {
  public:
    const std::vector<FlxTouchPoint>& list() const { return touches_; }
    // The finger with this id, or null.
    const FlxTouchPoint* find(int id) const;
    // Whether any finger has touched the screen in this run.
    bool seen() const { return seen_; }

    // Called by the frame loop.
    void onDown(int id, double x, double y);
    void onMove(int id, double x, double y);
    void onUp(int id);
    // JUST_PRESSED becomes PRESSED; fingers that came up are forgotten.
    void advance();
    // Every finger lets go at once and is forgotten (focus lost).
    void reset();

  private:
    FlxTouchPoint* findMutable(int id);
    std::vector<FlxTouchPoint> touches_;
    bool seen_ = false;
};

}  // namespace flixel
