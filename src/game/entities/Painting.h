#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace velmoor {

// A portrait whose eyes now and then roll and blink.
class Painting : public flixel::FlxSprite {
  public:
    // One frame of painting.png.
    static constexpr int FRAME_WIDTH = 48;
    static constexpr int FRAME_HEIGHT = 32;
    static constexpr Sheet SHEET{AssetPaths::painting__png, FRAME_WIDTH, FRAME_HEIGHT};
    Painting(double X, double Y);

    void update(double elapsed) override;
};

}  // namespace velmoor
