#pragma once
#include <string>

#include "flixel/tiled/TiledLayer.h"

namespace flixel {

// A layer showing one image. Read so that maps holding one load; the game draws none.
class TiledImageLayer : public TiledLayer {
  public:
    TiledImageLayer() : TiledLayer(TiledLayerType::IMAGE) {}

    std::string imagePath;  // as written in the map, "" when the layer has no image
    int imageWidth = 0;
    int imageHeight = 0;
    bool repeatX = false;
    bool repeatY = false;
};

}  // namespace flixel
