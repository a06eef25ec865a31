#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// The winch that lowers the drawbridge when an arrow strikes it. It turns once and stays turned.
class Crank : public flixel::FlxSprite {
  public:
    Crank(double X, double Y);

    bool activated = false;

    void spin();
    bool getActivated() const;
};

}  // namespace velmoor
