#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace velmoor {

// A burning wall torch.
class Torch : public flixel::FlxSprite {
  public:
    // One frame of torch.png.
    static constexpr int FRAME_WIDTH = 16;
    static constexpr int FRAME_HEIGHT = 16;
    static constexpr Sheet SHEET{AssetPaths::torch__png, FRAME_WIDTH, FRAME_HEIGHT};
    Torch(double X, double Y);
};

}  // namespace velmoor
