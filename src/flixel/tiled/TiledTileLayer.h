#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flixel/tiled/TiledLayer.h"

namespace flixel {

// A grid of tiles. tileArray holds one global tile ID per cell, row-major, with the flip bits
// taken off (they live in flipFlags), so every value is an index into the map's tilesets.
class TiledTileLayer : public TiledLayer {
  public:
    // The flip bits of a stored GID, and their values in flipFlags (the GID's top four bits).
    static constexpr uint32_t FLIPPED_HORIZONTALLY_BIT = 0x80000000u;
    static constexpr uint32_t FLIPPED_VERTICALLY_BIT = 0x40000000u;
    static constexpr uint32_t FLIPPED_DIAGONALLY_BIT = 0x20000000u;
    static constexpr uint32_t ROTATED_HEXAGONAL_120_BIT = 0x10000000u;
    static constexpr uint32_t FLAG_BITS = 0xF0000000u;
    static constexpr uint8_t FLIP_HORIZONTAL = 0x8;
    static constexpr uint8_t FLIP_VERTICAL = 0x4;
    static constexpr uint8_t FLIP_DIAGONAL = 0x2;
    static constexpr uint8_t ROTATE_HEXAGONAL_120 = 0x1;

    TiledTileLayer() : TiledLayer(TiledLayerType::TILE) {}

    int width = 0;  // in tiles
    int height = 0;
    // Where cell (0, 0) sits on the map, in tiles: 0 for ordinary maps; for infinite maps the
    // top-left corner of the chunks' bounding box (may be negative).
    int x = 0;
    int y = 0;
    std::vector<int> tileArray;
    std::vector<uint8_t> flipFlags;  // one per cell, FLIP_* bits
    std::string encoding;            // "" (XML), "csv" or "base64"
    std::string compression;         // "", "zlib", "gzip" or "zstd"
    bool chunked = false;            // read from <chunk>s (infinite map)

    // Tile ID at a cell (0 outside the layer).
    int tileAt(int column, int row) const;
    uint8_t flipsAt(int column, int row) const;
};

}  // namespace flixel
