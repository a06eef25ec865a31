#pragma once
#include "flixel/group/FlxGroup.h"

namespace flixel {
class FlxSprite;
}

namespace velmoor {

// The on-screen controls of play: the walking pad in the lower left and the jump button in the
// lower right, drawn over the level while the touch screen is in use (never for keyboard, mouse
// or pad play). While one exists, fingers that land on them are theirs (TouchInput).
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
};

}  // namespace velmoor
