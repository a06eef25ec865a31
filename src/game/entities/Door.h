#pragma once

#include "flixel/FlxSprite.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// A swinging door seen from the side. It never blocks: pushes set its swing speed and the swing
// is shown by stretching the picture horizontally (0.2 wide when shut, mirrored when swung back).
class Door : public flixel::FlxSprite {
  public:
    Door(double X, double Y);

    double doorSpeed = 0;     // phase change per frame, radians
    double doorPosition = 0;  // phase of the swing, radians

    void update(double elapsed) override;
    // A push from something moving at `velocity` px/s; ignored while the door is swung far open.
    void hitDoor(double velocity);
    // Shut, or nearly so: stretched no more than a fifth of its width to either side.
    bool isShut() const;

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;
};

}  // namespace velmoor
