#pragma once

#include "flixel/FlxSprite.h"
#include "flixel/group/FlxGroup.h"

namespace velmoor {

// Distant mountains: copies of one screen-wide picture side by side, scrolling at half speed.
class Background : public flixel::FlxTypedGroup<flixel::FlxSprite> {
  public:
    explicit Background(int width);
};

}  // namespace velmoor
