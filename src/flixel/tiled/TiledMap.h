#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flixel/tiled/TiledError.h"
#include "flixel/tiled/TiledImageLayer.h"
#include "flixel/tiled/TiledLayer.h"
#include "flixel/tiled/TiledObjectLayer.h"
#include "flixel/tiled/TiledPropertySet.h"
#include "flixel/tiled/TiledTileLayer.h"
#include "flixel/tiled/TiledTileset.h"

namespace flixel {

// A map made with the Tiled editor (TMX). Reads every tile data encoding Tiled writes; any map
// it cannot use (also one a player wrote) throws TiledError naming the file, layer and problem.
class TiledMap {
  public:
    // Limits on what one map may ask us to allocate.
    static constexpr int MAX_SIDE = 4096;            // tiles per side, map, layer or chunk
    static constexpr long long MAX_CELLS = 1000000;  // cells per map, layer or chunk
    // All tile layers together, counting both the cells kept and, for infinite maps, the cells
    // decoded from chunks (overlapping chunks could otherwise make a small file slow).
    static constexpr long long MAX_TOTAL_CELLS = 16000000;
    static constexpr long long MAX_LAYERS = 10000;
    static constexpr long long MAX_TILESETS = 1000;
    static constexpr long long MAX_OBJECTS = 100000;
    static constexpr long long MAX_PROPERTIES = 100000;
    static constexpr long long MAX_FILE_BYTES = 64LL << 20;
    // XML elements of every kind (counted on the text before any is built): a map's elements
    // cost far more memory than its bytes, so a file of a few tags repeated is refused at once.
    // Tile data beyond this is written as CSV or base64, as Tiled does by default.
    static constexpr long long MAX_ELEMENTS = 1000000;
    static constexpr int MAX_GROUP_DEPTH = 64;

    // Reads a map file; the path goes through FlxAssets::resolve. Throws TiledError.
    explicit TiledMap(const std::string& path);
    // Reads a map held in memory; nameForMessages stands for the file in errors. External
    // tilesets are looked for in baseDir ("" = not looked for, nothing is read from disk).
    static TiledMap fromString(const std::string& xml, const std::string& nameForMessages,
                               const std::string& baseDir = "");

    // What a first look at a map's text finds, without reading the map: whether it is well-formed
    // XML (and if not, the line and the XML reader's description) and its root element's name.
    struct XmlProbe {
        bool wellFormed = false;
        long line = 0;
        std::string description;
        std::string root;
    };
    static XmlProbe probe(std::string_view xml);

    TiledMap(TiledMap&&) noexcept;
    TiledMap& operator=(TiledMap&&) noexcept;
    ~TiledMap();

    std::string path;  // the name used in messages
    std::string version;
    std::string tiledVersion;
    std::string orientation = "orthogonal";
    std::string renderOrder = "right-down";
    int width = 0;  // in tiles
    int height = 0;
    int tileWidth = 0;  // in pixels
    int tileHeight = 0;
    bool infinite = false;
    uint32_t backgroundColor = 0;  // ARGB; 0 when the map has none
    TiledPropertySet properties;
    std::vector<TiledTileset> tilesets;
    // Every layer in document order; a group is listed before the layers inside it.
    std::vector<TiledLayer*> layers;

    // The first layer with this exact name, or null.
    TiledLayer* getLayer(const std::string& name) const;
    // The tileset a (flip-free) global tile ID belongs to, or null.
    const TiledTileset* getGidOwner(int gid) const;
    // Parses "#RRGGBB" or "#AARRGGBB" ('#' optional) into ARGB; false when it is neither.
    static bool parseColor(const std::string& text, uint32_t* argb);

  private:
    TiledMap() = default;
    friend class TiledReader;
    std::vector<std::unique_ptr<TiledLayer>> owned_;
};

}  // namespace flixel
