#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The winch that lowers the drawbridge when an arrow strikes it. It turns once and stays turned.
class Crank : public flixel::FlxSprite {
  public:
    // One frame of crank.png.
    static constexpr int FRAME_WIDTH = 16;
    static constexpr int FRAME_HEIGHT = 16;
    static constexpr Sheet SHEET{AssetPaths::crank__png, FRAME_WIDTH, FRAME_HEIGHT};
    Crank(double X, double Y);

    bool activated = false;

    void spin();
    bool getActivated() const;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
