/*
 * Decides a layer's visibility by walking its parent links outward, stopping at the first hidden
 * one.
 */
#include "flixel/tiled/TiledLayer.h"

namespace flixel {

TiledLayer::~TiledLayer() = default;

bool TiledLayer::isVisibleInMap() const {
    for (const TiledLayer* layer = this; layer != nullptr; layer = layer->parent) {
        if (!layer->visible) {
            return false;
        }
    }
    return true;
}

}  // namespace flixel
