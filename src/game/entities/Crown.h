#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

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
    static constexpr Sheet SHEET{AssetPaths::crown__png, FRAME_WIDTH, FRAME_HEIGHT};
    Crown(double X, double Y);

    bool taken = false;

    void takeCrown();
    bool isTaken() const;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
