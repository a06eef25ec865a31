#pragma once
#include <cmath>

namespace flixel {
namespace FlxMath {

// Half-up rounding on the whole number line (a sprite at -0.5 and one at 0.5 snap alike), without
// a libm call: it runs for every sprite and tile drawn.
inline double snap(double v) {
    const double t = v + 0.5;
    if (!(t > -1e15 && t < 1e15)) {
        return std::floor(t);
    }
    const auto i = static_cast<long long>(t);
    return static_cast<double>(t < static_cast<double>(i) ? i - 1 : i);
}

}  // namespace FlxMath
}  // namespace flixel
