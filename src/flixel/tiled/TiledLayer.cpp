/*
 * Combines a layer's own visibility, opacity and offset with its ancestors' by following parent
 * links, which must end in null.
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

// Opacities multiply, so 0.5 inside a parent at 0.5 gives 0.25.
double TiledLayer::opacityInMap() const {
    double total = 1;
    for (const TiledLayer* layer = this; layer != nullptr; layer = layer->parent) {
        total *= layer->opacity;
    }
    return total;
}

void TiledLayer::offsetInMap(double& x, double& y) const {
    // Both are reset first, so the caller's earlier values never add in.
    x = 0;
    y = 0;
    for (const TiledLayer* layer = this; layer != nullptr; layer = layer->parent) {
        x += layer->offsetX;
        y += layer->offsetY;
    }
}

}  // namespace flixel
