#pragma once
#include <array>
#include <utility>
#include <vector>

#include "flixel/tiled/TiledMap.h"

namespace flixel {
class FlxSprite;
class FlxTilemap;
}  // namespace flixel
class LevelMap;

// Which tileset each global tile ID belongs to (as TiledMap::getGidOwner), found by halving
// rather than by a walk over every tileset.
class GidOwners {
  public:
    explicit GidOwners(const flixel::TiledMap& map);
    // The owning tileset's index in the map's tilesets, or -1.
    int of(int gid) const;
    // Sets used[i] (one flag per tileset of the map) for each tileset that a value of `gids`
    // belongs to.
    void markUsed(const std::vector<int>& gids, std::vector<bool>& used) const;

  private:
    std::vector<std::pair<int, int>> starts_;  // (first GID, tileset index), rising
};

// Fills one of the level's tilemaps from its tile layer, as Tiled draws the layer: each tileset's
// tiles from that tileset's own sheet (margin and spacing taken in), shifted by its tile offset,
// flipped and turned as the cells say, faded by the layer's opacity and hidden when the layer is.
// What collides is the layer's cells alone (any non-empty cell is solid), whatever is drawn.
class LevelLayers {
  public:
    static void fill(flixel::FlxTilemap& target, const LevelMap& level,
                     const flixel::TiledTileLayer& tiles);
};

// What of the game's backdrop a map wants, from its custom properties: "mountains" and "clouds"
// (booleans, both true unless the map says false).
struct LevelBackdrop {
    bool mountains = true;
    bool clouds = true;
    static LevelBackdrop of(const flixel::TiledMap& map);
};

// The map's image layers as sprites, each showing its picture where Tiled draws it (the layer's
// offset and its groups'), faded by its opacity. slots[0] is drawn before the four tile layers,
// slots[1] to slots[4] after "back", "mid", "front" and "collide": each image layer after the
// last of the four that comes before it in the file.
struct LevelPictures {
    std::array<std::vector<flixel::FlxSprite*>, 5> slots;
    static LevelPictures of(const LevelMap& level);
};
