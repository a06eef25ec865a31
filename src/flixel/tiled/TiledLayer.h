#pragma once
#include <cstdint>
#include <string>

#include "flixel/tiled/TiledPropertySet.h"

namespace flixel {

enum class TiledLayerType { TILE, OBJECT, IMAGE, GROUP };

// What every layer of a map has. The map owns its layers; look at `type` and cast to
// TiledTileLayer, TiledObjectLayer or TiledImageLayer (groups are plain TiledLayers).
class TiledLayer {
  public:
    explicit TiledLayer(TiledLayerType layerType) : type(layerType) {}
    virtual ~TiledLayer();
    TiledLayer(const TiledLayer&) = delete;
    TiledLayer& operator=(const TiledLayer&) = delete;

    TiledLayerType type;
    int id = 0;
    std::string name;  // case-sensitive, as written
    bool visible = true;
    double opacity = 1;
    double offsetX = 0;  // pixel offset as written (not including the group's)
    double offsetY = 0;
    // Tiled 1.5 and later: how fast the layer scrolls against the camera (1 = with the map).
    double parallaxX = 1;
    double parallaxY = 1;
    // Tiled 1.9 and later: a colour multiplied into the layer's pixels (ARGB), when hasTint.
    bool hasTint = false;
    uint32_t tintColor = 0xFFFFFFFFu;
    TiledPropertySet properties;
    // The group layer this layer sits in, or null at the top of the map.
    TiledLayer* parent = nullptr;

    // Visible itself and in every enclosing group.
    bool isVisibleInMap() const;
    // Its opacity times that of every enclosing group, as Tiled draws it.
    double opacityInMap() const;
    // Where Tiled draws it: its own offset plus those of every enclosing group, in pixels.
    void offsetInMap(double& x, double& y) const;
};

}  // namespace flixel
