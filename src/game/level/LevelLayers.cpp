#include "game/level/LevelLayers.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
#include "game/level/LevelMap.h"
#include "game/level/MapRules.h"

namespace {

using flixel::FlxTilemap;
using flixel::TiledTileset;

constexpr int TILE = MapRules::TILE_SIZE;

// One tileset's part of a layer: its cells as they are drawn.
void drawAs(FlxTilemap& map, const std::vector<int>& values, const flixel::TiledTileLayer& tiles,
            const std::string& sheet, const TiledTileset& tileset) {
    // A value shows frame (value - first GID) of the tileset's sheet; values of other tilesets
    // are not in the map given.
    map.loadMapFromArray(values, tiles.width, tiles.height, sheet, TILE, TILE,
                         flixel::FlxTilemapAutoTiling::OFF, tileset.firstGID, tileset.firstGID, 1);
    if (tileset.margin != 0 || tileset.spacing != 0) {
        map.setSheetSpacing(tileset.margin, tileset.spacing);
    }
    map.setFlips(tiles.flipFlags);
    map.alpha = tiles.opacityInMap();
}

}  // namespace

GidOwners::GidOwners(const flixel::TiledMap& map) {
    for (size_t i = 0; i < map.tilesets.size(); ++i) {
        starts_.emplace_back(map.tilesets[i].firstGID, static_cast<int>(i));
    }
    // Of tilesets starting at the same ID the later one owns it.
    std::stable_sort(starts_.begin(), starts_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int GidOwners::of(int gid) const {
    if (gid <= 0) {
        return -1;
    }
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), gid,
                                        [](int g, const auto& start) { return g < start.first; });
    return after == starts_.begin() ? -1 : std::prev(after)->second;
}

void GidOwners::markUsed(const std::vector<int>& gids, std::vector<bool>& used) const {
    int last = 0;  // runs of one tile are common: look each value up once
    for (const int gid : gids) {
        if (gid == 0 || gid == last) {
            continue;
        }
        last = gid;
        if (const int owner = of(gid); owner >= 0) {
            used[static_cast<size_t>(owner)] = true;
        }
    }
}

void LevelLayers::fill(FlxTilemap& target, const LevelMap& level,
                       const flixel::TiledTileLayer& tiles) {
    const flixel::TiledMap& map = level.map();
    // The tilesets the layer draws from, in the map's order.
    const GidOwners owners(map);
    std::vector<bool> used(map.tilesets.size(), false);
    owners.markUsed(tiles.tileArray, used);
    std::vector<size_t> drawn;
    bool shifted = false;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i] && level.sheetOf(i) != nullptr) {
            drawn.push_back(i);
            shifted =
                shifted || map.tilesets[i].tileOffsetX != 0 || map.tilesets[i].tileOffsetY != 0;
        }
    }
    target.visible = tiles.isVisibleInMap();
    if (drawn.size() <= 1 && !shifted) {
        // The layer draws itself: from its one tileset, or from the first one's sheet.
        const size_t only = drawn.empty() ? 0 : drawn.front();
        const TiledTileset fallback;
        drawAs(target, tiles.tileArray, tiles,
               level.sheetOf(only) ? level.sheetOf(only)->path : level.sheetPath(),
               map.tilesets.empty() ? fallback : map.tilesets[only]);
        return;
    }
    // Several tilesets, or one drawn off its cells: the layer collides, and one tilemap per
    // tileset shows it.
    target.loadMapFromArray(tiles.tileArray, tiles.width, tiles.height, level.sheetPath(), TILE,
                            TILE, flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    target.shownBy.clear();
    // Each drawn tileset's own cells, in one pass; the others' stay empty.
    std::vector<int> slotOf(map.tilesets.size(), -1);
    for (size_t k = 0; k < drawn.size(); ++k) {
        slotOf[drawn[k]] = static_cast<int>(k);
    }
    std::vector<std::vector<int>> values(drawn.size(), std::vector<int>(tiles.tileArray.size(), 0));
    int last = 0, lastSlot = -1;
    for (size_t cell = 0; cell < tiles.tileArray.size(); ++cell) {
        const int gid = tiles.tileArray[cell];
        if (gid != last) {
            last = gid;
            const int owner = owners.of(gid);
            lastSlot = owner < 0 ? -1 : slotOf[static_cast<size_t>(owner)];
        }
        if (lastSlot >= 0) {
            values[static_cast<size_t>(lastSlot)][cell] = gid;
        }
    }
    for (size_t k = 0; k < drawn.size(); ++k) {
        const TiledTileset& tileset = map.tilesets[drawn[k]];
        auto* part = flixel::FlxG::make<FlxTilemap>();
        drawAs(*part, values[k], tiles, level.sheetOf(drawn[k])->path, tileset);
        part->x = target.x + tileset.tileOffsetX;
        part->y = target.y + tileset.tileOffsetY;
        target.shownBy.push_back(part);
    }
}

LevelBackdrop LevelBackdrop::of(const flixel::TiledMap& map) {
    auto on = [&map](const char* name) {
        const std::string value = map.properties.get(name, "true");
        return !(value == "false" || value == "0" || value == "no" || value == "off");
    };
    LevelBackdrop backdrop;
    backdrop.mountains = on("mountains");
    backdrop.clouds = on("clouds");
    return backdrop;
}

LevelPictures LevelPictures::of(const LevelMap& level) {
    LevelPictures pictures;
    const flixel::TiledMap& map = level.map();
    size_t slot = 0;
    for (size_t i = 0; i < map.layers.size(); ++i) {
        const flixel::TiledLayer& layer = *map.layers[i];
        if (layer.type == flixel::TiledLayerType::TILE) {
            const auto named =
                std::find(MapRules::TILE_LAYERS.begin(), MapRules::TILE_LAYERS.end(), layer.name);
            if (named != MapRules::TILE_LAYERS.end()) {
                // TILE_LAYERS lists them in drawing order: back, mid, front, collide.
                slot =
                    std::max(slot, static_cast<size_t>(named - MapRules::TILE_LAYERS.begin()) + 1);
            }
            continue;
        }
        const LevelMap::Sheet* picture = level.pictureOf(i);
        if (picture == nullptr) {
            continue;
        }
        double x = 0, y = 0;
        layer.offsetInMap(x, y);
        auto* sprite = flixel::FlxG::make<flixel::FlxSprite>(x, y, picture->path);
        sprite->alpha = layer.opacityInMap();
        pictures.slots[slot].push_back(sprite);
    }
    return pictures;
}
