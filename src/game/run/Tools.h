#pragma once

namespace velmoor {

// Two small helpers shared by many entities.
class Tools {
  public:
    // Straight-line distance between (x1, y1) and (x2, y2).
    static double getDistance(double x1, double y1, double x2, double y2);
    // A whole number from min to max, both included, from the shared generator FlxG::random (so a
    // seeded run is reproducible). The bounds may come in either order.
    static int myRandom(int min, int max);
};

}  // namespace velmoor
