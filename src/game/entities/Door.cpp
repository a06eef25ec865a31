#include "game/entities/Door.h"

#include <cmath>

#include "flixel/util/FlxJson.h"

namespace velmoor {

Door::Door(double X, double Y) : FlxSprite(X, Y, "assets/images/door.png") {
    doorSpeed = 0;
    doorPosition = 0;
    // Scale about the hinge (the left edge), not the middle.
    origin.x = 0;
    origin.y = 0;
    scale.x = 0.2;
    immovable = true;
}

void Door::update(double elapsed) {
    FlxSprite::update(elapsed);
    const double s = doorSpeed;
    doorSpeed = s / 1.02;
    doorPosition = doorPosition + s;
    scale.x = std::sin(doorPosition) + 0.2;
}

void Door::hitDoor(double speed) {
    if (-0.6 < scale.x && scale.x < 0.6) {
        doorSpeed = speed / 1000;
    }
}

bool Door::isShut() const {
    // The stretch a door rests at when shut, counted to either side.
    constexpr double SHUT_SCALE = 0.2;
    return scale.x >= -SHUT_SCALE && scale.x <= SHUT_SCALE;
}

void Door::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y).field("scaleX", scale.x);
}

}  // namespace velmoor
