#pragma once

#include "flixel/FlxSprite.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

class Character;
class Spawn;

// The little arrow that circles the player and points back at the horse once the crown is taken.
class WinPointer : public flixel::FlxSprite {
  public:
    // One frame of win_arrow.png.
    static constexpr int FRAME_WIDTH = 11;
    static constexpr int FRAME_HEIGHT = 11;
    static constexpr Sheet SHEET{AssetPaths::win_arrow__png, FRAME_WIDTH, FRAME_HEIGHT};
    static constexpr int ARROW_DIST = 30;  // radius of the circle around the player's corner

    WinPointer(Spawn* spawn, Character* player);

    Spawn* spawn = nullptr;
    Character* player = nullptr;

    void enable();
    void update(double elapsed) override;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
