#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

// A portrait whose eyes now and then roll and blink.
class Painting : public flixel::FlxSprite {
  public:
    Painting(double X, double Y);

    void update(double elapsed) override;
};

}  // namespace velmoor
