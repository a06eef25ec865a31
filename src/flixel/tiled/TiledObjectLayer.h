#pragma once
#include <string>
#include <vector>

#include "flixel/tiled/TiledLayer.h"
#include "flixel/tiled/TiledObject.h"

namespace flixel {

// A layer of freely placed objects, in the order the file lists them.
class TiledObjectLayer : public TiledLayer {
  public:
    TiledObjectLayer() : TiledLayer(TiledLayerType::OBJECT) {}

    std::vector<TiledObject> objects;
    std::string color;      // as written, "" when absent
    std::string drawOrder;  // "topdown" (default) or "index"
};

}  // namespace flixel
