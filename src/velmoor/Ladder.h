#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// An invisible climbing area from the level map; the play state only tests overlaps with it.
class Ladder : public flixel::FlxSprite {
  public:
    Ladder(double X, double Y, double Width, double Height);
};

}  // namespace velmoor
