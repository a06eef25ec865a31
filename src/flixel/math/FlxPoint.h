#pragma once

namespace flixel {

// A 2D point or vector, by value.
struct FlxPoint {
    double x = 0;
    double y = 0;

    FlxPoint() = default;
    FlxPoint(double px, double py) : x(px), y(py) {}
    FlxPoint& set(double px = 0, double py = 0) {
        x = px;
        y = py;
        return *this;
    }
    // Kept for call sites written against pooled points; a value type needs no pooling.
    void put() {}
    bool operator==(const FlxPoint&) const = default;
};

}  // namespace flixel
