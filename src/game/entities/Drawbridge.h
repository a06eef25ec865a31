#pragma once

#include <functional>

#include "flixel/FlxSprite.h"

namespace flixel {
class JsonWriter;
class FlxTimer;
}  // namespace flixel

namespace velmoor {

// A bridge that stands as a wall until its crank is hit, then tips over to the left in 5-degree
// steps and becomes a platform. Its box comes from the map, not from the picture.
class Drawbridge : public flixel::FlxSprite {
  public:
    Drawbridge(double X, double Y, double Width, double Height);

    flixel::FlxTimer* fallTimer = nullptr;  // one tick of the fall every 0.1 s

    void update(double elapsed) override;
    void fall();
    void fallDown(flixel::FlxTimer& timer);
    // True once the fall is over and the box lies flat.
    bool isFlat() const;
    // While it stands: the box it will cover once it lies flat, tipped over to the left about
    // its hinge (a width x width square at its foot).
    flixel::FlxRect flatBox() const;
    // Called once, in the tick that lays the box flat: whoever owns the level decides what
    // happens to what the bridge lands on.
    std::function<void()> onFlat;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
