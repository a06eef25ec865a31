#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A tree; about one in six has a bird in it, decided when it is planted.
class Tree : public flixel::FlxSprite {
  public:
    // One frame of tree.png.
    static constexpr int FRAME_WIDTH = 48;
    static constexpr int FRAME_HEIGHT = 64;
    Tree(double X, double Y);
};

}  // namespace velmoor
