#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flixel/math/FlxPoint.h"
#include "flixel/tiled/TiledPropertySet.h"

namespace flixel {

enum class TiledObjectShape { RECTANGLE, ELLIPSE, POINT, POLYGON, POLYLINE, TEXT, TILE };

// One object of an object layer, with its numbers as Tiled wrote them (pixels, degrees).
class TiledObject {
  public:
    int id = 0;
    std::string name;
    // The object's type; Tiled 1.9 and later write it as "class" (either is read, "type" first).
    std::string type;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    int gid = 0;            // tile objects only; flip bits taken off
    uint8_t flipFlags = 0;  // TiledTileLayer::FLIP_* bits of the gid
    bool visible = true;
    TiledObjectShape shape = TiledObjectShape::RECTANGLE;
    std::vector<FlxPoint> points;  // polygon and polyline vertices, relative to (x, y)
    std::string text;              // text objects
    // The "template" attribute as written. When the map was read from a file the template (.tx)
    // is read too: its class, size, shape and properties stand wherever the object has none of
    // its own. templateLookedFor is the file read ("" when it was not looked for).
    std::string templatePath;
    std::string templateLookedFor;
    bool typeFromTemplate = false;
    bool sizeFromTemplate = false;
    TiledPropertySet properties;
};

}  // namespace flixel
