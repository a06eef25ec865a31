#pragma once
#include <vector>

#include "game/screens/TouchControls.h"

namespace flixel {
class FlxBitmapText;
class FlxSprite;
}  // namespace flixel

// The player's own pause in play: the world, the clock, the timers and the music stand still
// under a dimmed picture that says "Paused" and what the keys do. Apart from the pause a window
// takes when it loses the focus, which ends when the focus comes back: this one lasts until the
// pause key is pressed again. On the touch screen the pause button goes on, and a menu button
// beside it leaves.
class PauseScreen {
  public:
    bool paused() const { return paused_; }
    void pause();
    void resume();
    void toggle() { paused_ ? resume() : pause(); }

    // Draws the dimmed picture and its words over the screen, while paused.
    void draw();

  private:
    bool paused_ = false;
    bool musicWasPlaying_ = false;
    flixel::FlxSprite* dim_ = nullptr;
    std::vector<flixel::FlxBitmapText*> lines_;
    bool linesForTouch_ = false;  // the words name the touch buttons, not the keys
    // On the touch screen: the buttons that go on and leave, over the dimmed picture.
    velmoor::TouchButtonPicture playOn_;
    velmoor::TouchButtonPicture menu_;
};
