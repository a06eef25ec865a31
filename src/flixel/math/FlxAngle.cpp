/*
 * Computes the direction from one sprite's origin point to another's; atan2 covers all four
 * quadrants and gives 0 when the points coincide.
 */
#include "flixel/math/FlxAngle.h"

#include "flixel/FlxSprite.h"

namespace flixel::FlxAngle {

double angleBetween(const FlxSprite& a, const FlxSprite& b, bool asDegrees) {
    const double dx = (b.x + b.origin.x) - (a.x + a.origin.x);
    const double dy = (b.y + b.origin.y) - (a.y + a.origin.y);
    const double radians = std::atan2(dy, dx);
    return asDegrees ? radians * TO_DEG : radians;
}

}  // namespace flixel::FlxAngle
