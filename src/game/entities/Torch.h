#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A burning wall torch.
class Torch : public flixel::FlxSprite {
  public:
    // One frame of torch.png.
    static constexpr int FRAME_WIDTH = 16;
    static constexpr int FRAME_HEIGHT = 16;
    Torch(double X, double Y);
};

}  // namespace velmoor
