/*
 * Neither helper keeps state of its own; the distance is Pythagoras in doubles, so (0, 0) to (3,
 * 4) gives 5.
 */
#include "game/run/Tools.h"

#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/math/FlxRandom.h"

namespace velmoor {

double Tools::getDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

int Tools::myRandom(int min, int max) {
    return flixel::FlxG::random.integer(min, max);
}

}  // namespace velmoor
