/*
 * Answers per-cell lookups from two parallel row-major arrays, giving 0 for a cell outside the
 * grid.
 */
#include "flixel/tiled/TiledTileLayer.h"

namespace flixel {

int TiledTileLayer::tileAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) {
        return 0;
    }
    // Widened before multiplying so a large grid does not overflow int; width 10, row 2, column 3
    // gives index 23.
    return tileArray[static_cast<size_t>(row) * static_cast<size_t>(width) +
                     static_cast<size_t>(column)];
}

uint8_t TiledTileLayer::flipsAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) {
        return 0;
    }
    return flipFlags[static_cast<size_t>(row) * static_cast<size_t>(width) +
                     static_cast<size_t>(column)];
}

}  // namespace flixel
