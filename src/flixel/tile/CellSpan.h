#pragma once
#include <algorithm>

namespace flixel {

// The cells of a row (or column) of `count` cells, each `cellSize` long and the first at 0, whose
// inside the span from `from` to `to` overlaps: a span whose end only meets a cell does not cover
// it. Written once for every box a body covers on a grid (the tilemap's collision, the map
// checker, the referee). `first` > `last` when it covers none. The ends must be finite.
// The same, given 1 / cellSize (`inverse`), for a caller that keeps it: a division each time is a
// good part of a body's collision in open air.
inline void cellSpanByInverse(double from, double to, double inverse, int count, int& first,
                              int& last);
inline void cellSpan(double from, double to, double cellSize, int count, int& first, int& last) {
    cellSpanByInverse(from, to, 1.0 / cellSize, count, first, last);
}
inline void cellSpanByInverse(double from, double to, double inverse, int count, int& first,
                              int& last) {
    // Clamped to the grid (plus one cell) before converting, so far-away spans never overflow an
    // int; floor and ceil by hand, since this runs several times per body per frame.
    auto floorCell = [count](double v) {
        v = std::clamp(v, -1.0, static_cast<double>(count));
        const int i = static_cast<int>(v);
        return v < i ? i - 1 : i;
    };
    auto ceilCell = [count](double v) {
        v = std::clamp(v, -1.0, static_cast<double>(count) + 1);
        const int i = static_cast<int>(v);
        return v > i ? i + 1 : i;
    };
    first = std::max(0, floorCell(from * inverse));
    last = std::min(count - 1, ceilCell(to * inverse) - 1);
}

}  // namespace flixel
