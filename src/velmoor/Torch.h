#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A burning wall torch.
class Torch : public flixel::FlxSprite {
  public:
    Torch(double X, double Y);
};

}  // namespace velmoor
