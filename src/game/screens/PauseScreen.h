#pragma once
#include <vector>

namespace flixel {
class FlxBitmapText;
class FlxSprite;
}  // namespace flixel

// The player's own pause in play: the world, the clock, the timers and the music stand still
// under a dimmed picture that says "Paused" and what the keys do. Apart from the pause a window
// takes when it loses the focus, which ends when the focus comes back: this one lasts until the
// pause key is pressed again.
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
};
