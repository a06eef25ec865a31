#pragma once
#include <cmath>
#include <numbers>

namespace flixel {

class FlxSprite;

namespace FlxAngle {

constexpr double TO_DEG = 180.0 / std::numbers::pi;
constexpr double TO_RAD = std::numbers::pi / 180.0;

// Angle of the line from sprite a's (x + origin.x, y + origin.y) to sprite b's, by atan2(dy, dx):
// in degrees when asDegrees, otherwise radians. 0 points right, 90 down.
double angleBetween(const FlxSprite& a, const FlxSprite& b, bool asDegrees = false);

}  // namespace FlxAngle
}  // namespace flixel
