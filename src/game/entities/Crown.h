#pragma once

#include "flixel/FlxSprite.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The goal of a level. Touching it takes it, once.
class Crown : public flixel::FlxSprite {
  public:
    // One frame of crown.png.
    static constexpr int FRAME_WIDTH = 16;
    static constexpr int FRAME_HEIGHT = 32;
    Crown(double X, double Y);

    bool taken = false;

    void takeCrown();
    bool isTaken() const;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
