#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A cloud drifting right across the level; killed past the level's right edge so it can be reused.
class Cloud : public flixel::FlxSprite {
  public:
    Cloud(double X = 0, double Y = 0);

    // Puts the cloud at (x, y) with a new random speed and stretch.
    void spawn(double x, double y);
    void update(double elapsed) override;
};

}  // namespace velmoor
