#pragma once

namespace flixel {

// An axis-aligned rectangle, by value: top-left corner and size.
struct FlxRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    FlxRect() = default;
    FlxRect(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}
    FlxRect& set(double px, double py, double w, double h) {
        x = px;
        y = py;
        width = w;
        height = h;
        return *this;
    }
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // True when the two rectangles share some area (touching edges do not count).
    bool overlaps(const FlxRect& o) const {
        return o.x + o.width > x && o.x < x + width && o.y + o.height > y && o.y < y + height;
    }
    bool containsPoint(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    bool operator==(const FlxRect&) const = default;
};

}  // namespace flixel
