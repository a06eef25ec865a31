#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// The goal of a level. Touching it takes it, once.
class Crown : public flixel::FlxSprite {
  public:
    Crown(double X, double Y);

    bool taken = false;

    void takeCrown();
    bool isTaken() const;
};

}  // namespace velmoor
