#pragma once
#include "flixel/math/FlxRect.h"

namespace flixel {

// Limits drawing to a rectangle of the game image (game pixels, rounded outward to whole pixels)
// for as long as it lives; the whole image is open again afterwards. Does nothing without a
// renderer.
class FlxDrawClip {
  public:
    explicit FlxDrawClip(const FlxRect& rect);
    ~FlxDrawClip();
    FlxDrawClip(const FlxDrawClip&) = delete;
    FlxDrawClip& operator=(const FlxDrawClip&) = delete;
};

}  // namespace flixel
