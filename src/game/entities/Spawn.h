#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The horse waiting where the player started. Its box is the player's map rectangle (the finish
// area), not the size of the picture.
class Spawn : public flixel::FlxSprite {
  public:
    // One frame of horse.png.
    static constexpr int FRAME_WIDTH = 44;
    static constexpr int FRAME_HEIGHT = 32;
    static constexpr Sheet SHEET{AssetPaths::horse__png, FRAME_WIDTH, FRAME_HEIGHT};
    Spawn(double X, double Y, double Width, double Height);

    void update(double elapsed) override;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
