#pragma once
#include <string>

#include "flixel/FlxSprite.h"

namespace velmoor {

// Something a character carries: a sprite of its own that the holder drags to its top-left corner
// every frame through setPosition. Subclasses add their own offset to that point.
class Arm : public flixel::FlxSprite {
  public:
    explicit Arm(const std::string& graphic = "assets/images/sword_arm.png");

    void update(double elapsed) override;
};

}  // namespace velmoor
