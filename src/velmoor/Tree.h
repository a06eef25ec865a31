#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A tree; about one in six has a bird in it, decided when it is planted.
class Tree : public flixel::FlxSprite {
  public:
    Tree(double X, double Y);
};

}  // namespace velmoor
