/*
 * Gives the sprite the caller's box size and loads no picture.
 */
#include "velmoor/Ladder.h"

namespace velmoor {

Ladder::Ladder(double X, double Y, double Width, double Height) : FlxSprite(X, Y) {
    width = Width;
    height = Height;
}

}  // namespace velmoor
