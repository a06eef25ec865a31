#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace velmoor {

// A tree; about one in six has a bird in it, decided when it is planted.
class Tree : public flixel::FlxSprite {
  public:
    // One frame of tree.png.
    static constexpr int FRAME_WIDTH = 48;
    static constexpr int FRAME_HEIGHT = 64;
    static constexpr Sheet SHEET{AssetPaths::tree__png, FRAME_WIDTH, FRAME_HEIGHT};
    Tree(double X, double Y);
};

}  // namespace velmoor
