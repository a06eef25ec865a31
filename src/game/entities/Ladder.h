#pragma once

#include "flixel/FlxSprite.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// An invisible climbing area from the level map; the play state only tests overlaps with it.
class Ladder : public flixel::FlxSprite {
  public:
    Ladder(double X, double Y, double Width, double Height);

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
