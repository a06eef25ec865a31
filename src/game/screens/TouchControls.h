#pragma once
#include <string>

#include "flixel/group/FlxGroup.h"
#include "game/run/TouchInput.h"

namespace flixel {
class FlxBitmapText;
class FlxSprite;
}  // namespace flixel

namespace velmoor {

// A touch button's picture: a pale box with its label, made in the current state.
struct TouchButtonPicture {
    flixel::FlxSprite* box = nullptr;
    flixel::FlxBitmapText* label = nullptr;
    static TouchButtonPicture make(const std::string& text, TouchButton at);
    void draw() const;
};

// The on-screen controls of play: the walking pad in the lower left, the jump button in the
// lower right and the pause button in the upper left, drawn over the level while the touch screen
// is in use (never for keyboard, mouse or pad play). While one exists, fingers that land on them
// are theirs (TouchInput).
class TouchControls : public flixel::FlxGroup {
  public:
    TouchControls();
    ~TouchControls() override;
    TouchControls(const TouchControls&) = delete;
    TouchControls& operator=(const TouchControls&) = delete;

    void update(double elapsed) override;

  private:
    flixel::FlxSprite* ring_ = nullptr;
    flixel::FlxSprite* knob_ = nullptr;
    flixel::FlxSprite* jump_ = nullptr;
    flixel::FlxBasic* jumpLabel_ = nullptr;
    TouchButtonPicture pause_;
};

}  // namespace velmoor
