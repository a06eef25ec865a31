/*
 * Gives a sprite without a picture the box passed in, and writes that box to the trace.
 */
#include "game/entities/Ladder.h"

#include "flixel/util/FlxJson.h"

namespace velmoor {

Ladder::Ladder(double X, double Y, double Width, double Height) : FlxSprite(X, Y) {
    width = Width;
    height = Height;
}

void Ladder::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("width", width).field("height", height);
}

}  // namespace velmoor
