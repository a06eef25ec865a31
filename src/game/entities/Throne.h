#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// Furniture of the throne room; it does nothing.
class Throne : public flixel::FlxSprite {
  public:
    Throne(double X, double Y);
};

}  // namespace velmoor
