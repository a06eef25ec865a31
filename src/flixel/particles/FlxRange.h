#pragma once

namespace flixel {

// A closed range of values a particle setting is drawn from (min == max: always that value).
struct FlxRange {
    double min = 0;
    double max = 0;

    FlxRange() = default;
    FlxRange(double lo, double hi) : min(lo), max(hi) {}
    FlxRange& set(double lo, double hi) {
        min = lo;
        max = hi;
        return *this;
    }
    FlxRange& set(double value) { return set(value, value); }
};

}  // namespace flixel
