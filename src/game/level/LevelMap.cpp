/*
 * Turns a Tiled map into a checked level holding the images it is drawn with, or throws an error
 * that names the file concerned. Layers are first moved onto one grid, objects are checked at
 * their final places, and then the main tile sheet is found and decoded; a level read from disk
 * goes on to the other sheets and pictures. Decoded images share one list, and two index tables
 * tell which one a tileset or layer uses, with -1 for none. File stamps taken on the way let a
 * finished level be reused while its recorded files stay the same.
 */
#include "game/level/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "flixel/system/FlxAssets.h"
#include "flixel/util/FlxStringUtil.h"
#include "game/level/LevelLayers.h"
#include "game/level/MapRules.h"

namespace {

using flixel::AssetError;
using flixel::TiledError;
using flixel::TiledLayer;
using flixel::TiledLayerType;
using flixel::TiledObject;
using flixel::TiledTileLayer;

constexpr int TILE = MapRules::TILE_SIZE;
// How far, in tiles, a layer may lie from the map's corner once moved.
constexpr double MAX_SHIFT = 1 << 30;

// Names come from the map's own text, so they pass through printable before an error message shows
// them.
std::string inQuotes(const std::string& text) {
    return "\"" + TiledError::printable(text) + "\"";
}

std::string point(double x, double y) {
    return "(" + flixel::FlxStringUtil::formatNumber(x) + ", " +
           flixel::FlxStringUtil::formatNumber(y) + ")";
}

// Two tile layers of the same name both count. Tile layers under other names are not moved by
// placeLayers and bring in no tile sheets.
bool usedByTheGame(const TiledLayer& layer) {
    return layer.type == TiledLayerType::TILE &&
           std::find(MapRules::TILE_LAYERS.begin(), MapRules::TILE_LAYERS.end(), layer.name) !=
               MapRules::TILE_LAYERS.end();
}

}  // namespace

LevelMap::LevelMap(flixel::TiledMap map, std::string mapPath)
    : map_(std::move(map)), mapPath_(std::move(mapPath)) {}

// The steps depend on each other: checkObjects reports positions already moved by placeLayers,
// decodeSheet uses the path set by findSheet, and findOtherSheets starts from the sheet
// decodeSheet stored. A map already parsed or a sheet already decoded is taken over instead of
// being read here. An exception at any step leaves the caller without a level.
std::shared_ptr<const LevelMap> LevelMap::load(const std::string& mapPath,
                                               const std::string& sheetPath,
                                               std::optional<flixel::TiledMap> parsed,
                                               std::optional<platform::Image> decodedSheet) {
    // The file's stamp is taken before it is read: an edit made while reading shows as a change.
    const Stamp mapStamp = flixel::FlxBitmapFrontEnd::stampOf(mapPath);
    std::shared_ptr<LevelMap> level(
        new LevelMap(parsed ? std::move(*parsed) : flixel::TiledMap(mapPath), mapPath));
    level->mapStamp_ = mapStamp;
    // Kept as asked, even when empty: reuse compares it, and addPicture takes an empty one to mean
    // a player's map.
    level->askedSheet_ = sheetPath;
    level->stampTilesets();
    level->placeLayers();
    level->checkObjects();
    level->findSheet(sheetPath);
    // The image is loaded before decodeSheet is entered, so sheetError_ can already hold the
    // reason when no image arrives.
    level->decodeSheet(decodedSheet
                           ? std::move(decodedSheet)
                           : platform::Image::load(flixel::FlxAssets::resolve(level->sheetPath_),
                                                   &level->sheetError_));
    level->findOtherSheets();
    return level;
}

// mapName serves as the path in errors and as the base for the sheet's path. The table of layer
// pictures stays empty here, so pictureOf gives null for every layer, and sheetOf gives a sheet
// for tileset 0 alone.
std::shared_ptr<const LevelMap> LevelMap::fromMemory(const std::string& xml,
                                                     const std::string& mapName,
                                                     std::string_view sheetBytes) {
    std::shared_ptr<LevelMap> level(
        new LevelMap(flixel::TiledMap::fromString(xml, mapName), mapName));
    level->placeLayers();
    level->checkObjects();
    level->findSheet("");
    level->decodeSheet(
        platform::Image::decode(sheetBytes.data(), sheetBytes.size(), &level->sheetError_));
    // Nothing more is read from disk: only the first tileset's tiles are drawn.
    return level;
}

void LevelMap::decodeSheet(std::optional<platform::Image> image) {
    if (!image) {
        // A player's sheet that is not there is a fault of the map: it names the map that wants
        // it and where it was looked for. Any other fault is the sheet's own.
        if (!sheetNamed_.empty() && sheetError_ == "file not found") {
            throw AssetError(mapPath_, "its tile sheet " + inQuotes(sheetNamed_) +
                                           " not found (looked for " + sheetPath_ + ")");
        }
        throw AssetError(sheetPath_, sheetError_);
    }
    // The main sheet takes index 0, matching the stamp findSheet put at index 0 of sheetStamps_.
    // Tileset 0 points to it and the others start at -1. A map without tilesets, possible when the
    // caller names a sheet, keeps an empty table.
    sheets_.assign(1, Sheet{sheetPath_, std::move(*image)});
    sheetOfTileset_.assign(map_.tilesets.size(), -1);
    if (!sheetOfTileset_.empty()) {
        sheetOfTileset_[0] = 0;
    }
    sheetError_.clear();
}

// A separate check, since load and fromMemory accept a map that lacks these two. Presence is
// enough: a "collide" layer without any solid cell passes, and the "player" object may lie in any
// object layer.
void LevelMap::requirePlayable() const {
    bool collide = false;
    bool player = false;
    for (const flixel::TiledLayer* layer : map_.layers) {
        if (layer->type == flixel::TiledLayerType::TILE && layer->name == "collide") {
            collide = true;
        } else if (layer->type == flixel::TiledLayerType::OBJECT) {
            for (const auto& object :
                 static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
                player = player || object.type == "player";
            }
        }
    }
    if (collide && player) {
        return;
    }
    std::string missing;
    if (!collide) {
        missing = "no \"collide\" tile layer (nothing is solid)";
    }
    if (!player) {
        missing += std::string(missing.empty() ? "" : " and ") +
                   "no \"player\" object (no archer to play)";
    }
    throw AssetError(mapPath_, "is not a level to play: it has " + missing);
}

// Null means the index is out of range or the tileset has no sheet of its own, as when no used
// layer draws from it. The pointer leads into sheets_, so adding a sheet may invalidate it.
const LevelMap::Sheet* LevelMap::sheetOf(size_t tileset) const {
    return tileset < sheetOfTileset_.size() && sheetOfTileset_[tileset] >= 0
               ? &sheets_[static_cast<size_t>(sheetOfTileset_[tileset])]
               : nullptr;
}

// The index counts layers of every type in the map's list. Tile and object layers, hidden image
// layers and image layers without a path give null.
const LevelMap::Sheet* LevelMap::pictureOf(size_t layer) const {
    return layer < pictureOfLayer_.size() && pictureOfLayer_[layer] >= 0
               ? &sheets_[static_cast<size_t>(pictureOfLayer_[layer])]
               : nullptr;
}

// Returns the index in sheets_ of the image found by following the name from the map's folder,
// decoding it only if no sheet has that path yet. The caller's running total in pixels grows only
// when a new image is stored, so a shared one counts once.
size_t LevelMap::addPicture(const std::string& named, const std::string& what, long long& pixels) {
    // Normalising works on the text alone, so "a/../t.png" and "t.png" end up as the same path in
    // the comparison below.
    std::string path =
        (std::filesystem::path(mapPath_).parent_path() / named).lexically_normal().string();
    // This gives the path the same form as findSheet gives sheetPath_, so a later tileset cut from
    // the main sheet's image finds it at index 0.
    if (askedSheet_.empty()) {
        path = flixel::FlxAssets::playerPath(path);
    }
    // Tilesets cut from one image share its sheet.
    const auto same = std::find_if(sheets_.begin(), sheets_.end(),
                                   [&path](const Sheet& sheet) { return sheet.path == path; });
    if (same != sheets_.end()) {
        return static_cast<size_t>(same - sheets_.begin());
    }
    // The stamp must land at the same index as its sheet, because unchanged pairs them by index.
    // If the picture is refused after this, the exception discards the whole level, so the extra
    // stamp does no harm.
    sheetStamps_.push_back(flixel::FlxBitmapFrontEnd::stampOf(path));
    std::string error;
    // Built only when called, so it reads the error of whichever step just failed. A missing file
    // is reported against the map that names it, any other failure against the picture.
    auto refusal = [&]() {
        if (error == "file not found") {
            return AssetError(mapPath_, "its " + what + " " + inQuotes(named) +
                                            " not found (looked for " + path + ")");
        }
        return AssetError(path, error);
    };
    // A total of exactly MAX_SHEET_PIXELS still passes. This only tests; the total is raised after
    // decoding, so the two calls for one picture do not add up.
    auto count = [&](long long more) {
        if (pixels + more > MAX_SHEET_PIXELS) {
            throw AssetError(mapPath_, "its tile sheets and pictures together hold more than " +
                                           std::to_string(MAX_SHEET_PIXELS) +
                                           " pixels (8192 x 4096)");
        }
    };
    // Its size from its header first: a picture past what the level may still hold is refused
    // before its pixels are held beside the others'.
    const std::string file = flixel::FlxAssets::resolve(path);
    const std::optional<platform::Image::PngSize> size = platform::Image::probeFile(file, &error);
    if (!size) {
        throw refusal();
    }
    count(static_cast<long long>(size->width) * size->height);
    std::optional<platform::Image> image = platform::Image::load(file, &error);
    if (!image) {
        throw refusal();
    }
    // Counted as decoded: the file may have changed between the two reads.
    count(static_cast<long long>(image->width()) * image->height());
    pixels += static_cast<long long>(image->width()) * image->height();
    sheets_.push_back(Sheet{path, std::move(*image)});
    return sheets_.size() - 1;
}

// Needs the main sheet in sheets_ already, since its pixels open the count: one of 512 x 256
// starts it at 131072.
void LevelMap::findOtherSheets() {
    long long pixels =
        static_cast<long long>(sheets_.front().image.width()) * sheets_.front().image.height();
    // The image layers' pictures, as the map names them.
    pictureOfLayer_.assign(map_.layers.size(), -1);
    for (size_t i = 0; i < map_.layers.size(); ++i) {
        const TiledLayer& layer = *map_.layers[i];
        // A hidden image layer is passed over before its file is looked for, so a missing picture
        // there does not stop the load.
        if (layer.type != TiledLayerType::IMAGE || !layer.isVisibleInMap()) {
            continue;
        }
        const auto& image = static_cast<const flixel::TiledImageLayer&>(layer);
        if (!image.imagePath.empty()) {
            pictureOfLayer_[i] = static_cast<int>(addPicture(image.imagePath, "picture", pixels));
        }
    }
    if (map_.tilesets.size() < 2) {
        return;
    }
    // Which tilesets the four layers draw from.
    std::vector<bool> used(map_.tilesets.size(), false);
    const GidOwners owners(map_);
    for (const TiledLayer* layer : map_.layers) {
        if (!usedByTheGame(*layer)) {
            continue;
        }
        owners.markUsed(static_cast<const TiledTileLayer&>(*layer).tileArray, used);
    }
    // Tileset 0 already has the main sheet. The use test comes before the checks below, so an
    // unused tileset with a missing file does not stop the level; image collections keep -1.
    for (size_t i = 1; i < map_.tilesets.size(); ++i) {
        const flixel::TiledTileset& tileset = map_.tilesets[i];
        if (!used[i] || tileset.imageCollection) {
            continue;
        }
        const std::string named = inQuotes(tileset.isExternal() ? tileset.source : tileset.name);
        if (!tileset.loaded) {
            throw AssetError(mapPath_,
                             "its tileset file " + named + " " +
                                 (tileset.unreadWhy.empty() ? "not found" : tileset.unreadWhy) +
                                 (tileset.sourceLookedFor.empty()
                                      ? std::string()
                                      : " (looked for " + tileset.sourceLookedFor + ")"));
        }
        if (tileset.imagePathFromMap.empty()) {
            throw AssetError(mapPath_, "its tileset " + named + " names no tile-sheet image");
        }
        sheetOfTileset_[i] =
            static_cast<int>(addPicture(tileset.imagePathFromMap, "tile sheet", pixels));
    }
}

// The sheet is compared as it was asked for, not as sheetPath_: for a player's map the request is
// empty while sheetPath_ holds the path found. A null level, another map or a changed file leads
// to a fresh load, which may throw.
std::shared_ptr<const LevelMap> LevelMap::reuse(const std::shared_ptr<const LevelMap>& kept,
                                                const std::string& mapPath,
                                                const std::string& sheetPath) {
    if (kept != nullptr && kept->mapPath_ == mapPath && kept->askedSheet_ == sheetPath &&
        kept->unchanged()) {
        return kept;
    }
    return load(mapPath, sheetPath);
}

// Records the files the map draws in besides images: external tilesets and object templates. The
// two lists grow together and are paired by index, and a template shared by many objects is
// stamped once.
void LevelMap::stampTilesets() {
    auto watch = [this](const std::string& file) {
        if (!file.empty() &&
            std::find(tilesetFiles_.begin(), tilesetFiles_.end(), file) == tilesetFiles_.end()) {
            tilesetFiles_.push_back(file);
            tilesetStamps_.push_back(flixel::FlxBitmapFrontEnd::stampOf(file));
        }
    };
    for (const flixel::TiledTileset& tileset : map_.tilesets) {
        if (tileset.isExternal()) {
            watch(tileset.sourceLookedFor);
        }
    }
    for (const TiledLayer* layer : map_.layers) {
        if (layer->type == TiledLayerType::OBJECT) {
            for (const TiledObject& object :
                 static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
                watch(object.templateLookedFor);
            }
        }
    }
}

// Stamps each recorded file again and stops at the first difference. Pictures of hidden layers
// were not recorded, so an edit to one of those alone does not force a reload.
bool LevelMap::unchanged() const {
    if (mapStamp_ != flixel::FlxBitmapFrontEnd::stampOf(mapPath_)) {
        return false;
    }
    for (size_t i = 0; i < sheets_.size() && i < sheetStamps_.size(); ++i) {
        if (sheetStamps_[i] != flixel::FlxBitmapFrontEnd::stampOf(sheets_[i].path)) {
            return false;
        }
    }
    for (size_t i = 0; i < tilesetFiles_.size(); ++i) {
        if (tilesetStamps_[i] != flixel::FlxBitmapFrontEnd::stampOf(tilesetFiles_[i])) {
            return false;
        }
    }
    return true;
}

// A sheet named by the caller is used as given and sheetNamed_ stays empty, which makes
// decodeSheet report a missing file against the sheet. Otherwise tileset 0 decides, even if no
// cell uses it.
void LevelMap::findSheet(const std::string& sheetPath) {
    sheetPath_ = sheetPath;
    if (sheetPath_.empty()) {
        // A player's map shows the image its first tileset names, found next to the map; every
        // tile is drawn from that one sheet.
        if (map_.tilesets.empty()) {
            throw AssetError(mapPath_, "has no tileset, so its tiles have no sheet to show");
        }
        const flixel::TiledTileset& first = map_.tilesets.front();
        if (!first.loaded) {
            throw AssetError(mapPath_,
                             "its tileset file " + inQuotes(first.source) + " " +
                                 (first.unreadWhy.empty() ? "not found" : first.unreadWhy) +
                                 (first.sourceLookedFor.empty()
                                      ? std::string()
                                      : " (looked for " + first.sourceLookedFor + ")"));
        }
        if (first.imagePathFromMap.empty()) {
            throw AssetError(mapPath_, "its tileset names no tile-sheet image");
        }
        // An external tileset's image is relative to its .tsx; this is the same file seen from
        // the map's folder.
        sheetNamed_ = first.imagePathFromMap;
        // The sheet is the player's file, beside the map, even under a folder named assets/.
        sheetPath_ = flixel::FlxAssets::playerPath(
            (std::filesystem::path(mapPath_).parent_path() / first.imagePathFromMap)
                .lexically_normal()
                .string());
    }
    sheetStamps_.assign(1, flixel::FlxBitmapFrontEnd::stampOf(sheetPath_));
}

// The first pass turns pixel offsets into tile positions and measures the box around all used
// layers with cells; the second copies each into a grid of that size. With one layer at x = -2, 10
// tiles wide, and another at x = 0, 5 wide, left is -2, right is 8 and wide is 10, and the second
// layer starts at column 2.
void LevelMap::placeLayers() {
    // The four layers' corners, in tiles, once their offsets are taken in.
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool anyCells = false;
    bool moved = false;
    for (TiledLayer* layer : map_.layers) {
        double dx = 0, dy = 0;
        layer->offsetInMap(dx, dy);
        if (layer->type == TiledLayerType::OBJECT) {
            for (TiledObject& object : static_cast<flixel::TiledObjectLayer&>(*layer).objects) {
                // The offset now lives in the objects but also stays set on their layer, so adding
                // offsetInMap to them again would move them twice.
                object.x += dx;
                object.y += dy;
            }
            continue;
        }
        if (!usedByTheGame(*layer)) {
            continue;
        }
        auto& tiles = static_cast<TiledTileLayer&>(*layer);
        // Shifts left or up pass too, since fmod of a negative whole multiple gives -0.0, which
        // equals 0. An infinite offset gives NaN and is refused here.
        if (std::fmod(dx, TILE) != 0 || std::fmod(dy, TILE) != 0) {
            throw TiledError(
                mapPath_, tiles.name,
                "is shifted by " + point(dx, dy) +
                    " pixels (its own offset and its groups'), not a whole number of " +
                    std::to_string(TILE) + "-pixel tiles");
        }
        // (As far as a chunk may lie from the corner, at most; further is no map anyone drew.)
        const double x = tiles.x + dx / TILE;
        const double y = tiles.y + dy / TILE;
        if (std::abs(x) > MAX_SHIFT || std::abs(y) > MAX_SHIFT) {
            throw TiledError(mapPath_, tiles.name,
                             "is shifted by " + point(dx, dy) + " pixels, too far from the map");
        }
        // The casts lose nothing: the shift is a whole number of tiles and MAX_SHIFT keeps it
        // within an int.
        tiles.x = static_cast<int>(x);
        tiles.y = static_cast<int>(y);
        moved = moved || tiles.x != 0 || tiles.y != 0;
        // A layer without cells must not stretch the box to wherever it lies.
        if (tiles.width <= 0 || tiles.height <= 0) {
            continue;
        }
        const long long r = static_cast<long long>(tiles.x) + tiles.width;
        const long long b = static_cast<long long>(tiles.y) + tiles.height;
        // The first layer with cells sets the box outright, because the initial zeros are not a
        // real corner. A single layer at x = 3 gives left = 3, not 0.
        left = anyCells ? std::min<long long>(left, tiles.x) : tiles.x;
        top = anyCells ? std::min<long long>(top, tiles.y) : tiles.y;
        right = anyCells ? std::max(right, r) : r;
        bottom = anyCells ? std::max(bottom, b) : b;
        anyCells = true;
    }
    if (!moved) {
        return;  // every layer starts at the map's corner: nothing to lay out
    }
    const long long wide = right - left;
    const long long high = bottom - top;
    // The sides are tested first, so the product is formed only from sides within MAX_SIDE.
    if (wide > flixel::TiledMap::MAX_SIDE || high > flixel::TiledMap::MAX_SIDE ||
        wide * high > flixel::TiledMap::MAX_CELLS) {
        throw AssetError(mapPath_, "its tile layers together span " + std::to_string(wide) + " x " +
                                       std::to_string(high) + " tiles, more than allowed " +
                                       "(at most " + std::to_string(flixel::TiledMap::MAX_SIDE) +
                                       " tiles a side and " +
                                       std::to_string(flixel::TiledMap::MAX_CELLS) + " cells)");
    }
    // One grid for the four layers, from the top-left tile any of them holds: that corner is the
    // world's (0, 0), and the objects move with it.
    for (TiledLayer* layer : map_.layers) {
        if (layer->type == TiledLayerType::OBJECT) {
            for (TiledObject& object : static_cast<flixel::TiledObjectLayer&>(*layer).objects) {
                // With left at -2, objects move two tiles right and keep their place over the
                // cells.
                object.x -= static_cast<double>(left) * TILE;
                object.y -= static_cast<double>(top) * TILE;
            }
            continue;
        }
        if (layer->type == TiledLayerType::IMAGE) {
            // LevelPictures reads the place through offsetInMap, so the layer's own offset has to
            // change; the groups' offsets stay as they are.
            layer->offsetX -= static_cast<double>(left) * TILE;
            layer->offsetY -= static_cast<double>(top) * TILE;
            continue;
        }
        if (!usedByTheGame(*layer)) {
            continue;
        }
        auto& tiles = static_cast<TiledTileLayer&>(*layer);
        // Positions now count from the box's corner. For a layer with cells neither can be
        // negative, which the copy below relies on.
        tiles.x -= static_cast<int>(left);
        tiles.y -= static_cast<int>(top);
        if (tiles.width <= 0 || tiles.height <= 0) {
            // A layer of no cells stays one, wherever it was drawn.
            tiles.x = 0;
            tiles.y = 0;
            continue;
        }
        std::vector<int> cells(static_cast<size_t>(wide * high), 0);
        std::vector<uint8_t> flips(cells.size(), 0);
        for (int row = 0; row < tiles.height; ++row) {
            const size_t from = static_cast<size_t>(row) * static_cast<size_t>(tiles.width);
            // For a layer at column 2, row 0 of a grid 10 wide, its row 1 starts at 1 * 10 + 2 =
            // 12.
            const size_t to = static_cast<size_t>(tiles.y + row) * static_cast<size_t>(wide) +
                              static_cast<size_t>(tiles.x);
            std::copy_n(tiles.tileArray.begin() + static_cast<ptrdiff_t>(from), tiles.width,
                        cells.begin() + static_cast<ptrdiff_t>(to));
            // One index serves both arrays, so the flip flags must move exactly as their cells do.
            std::copy_n(tiles.flipFlags.begin() + static_cast<ptrdiff_t>(from), tiles.width,
                        flips.begin() + static_cast<ptrdiff_t>(to));
        }
        tiles.tileArray = std::move(cells);
        tiles.flipFlags = std::move(flips);
        tiles.width = static_cast<int>(wide);
        tiles.height = static_cast<int>(high);
        tiles.x = 0;
        tiles.y = 0;
    }
    map_.width = static_cast<int>(wide);
    map_.height = static_cast<int>(high);
}

// Objects whose type has no rule are ignored. One-of-a-kind objects are checked after the loop,
// when the last of each kind is known: of two, the first may lack an area without an error.
void LevelMap::checkObjects() const {
    // The last object of a one-of-a-kind class is the one in play; every other object is.
    std::vector<const TiledObject*> lastOfKind(MapRules::objects().size(), nullptr);
    long long placed = 0;
    // An empty needsArea text means the kind needs no area; any other text closes the error
    // message. Both sides must be above zero, so a 16 x 0 object is refused.
    auto needsArea = [this](const TiledObject& object, const MapObjectRule& rule) {
        if (rule.needsArea.empty() || (object.width > 0 && object.height > 0)) {
            return;
        }
        const std::string what =
            object.shape == flixel::TiledObjectShape::POINT
                ? std::string("is drawn as a point")
                : "has no size (" + flixel::FlxStringUtil::formatNumber(object.width) + " x " +
                      flixel::FlxStringUtil::formatNumber(object.height) + " pixels)";
        throw AssetError(mapPath_, "object " + std::to_string(object.id) + " (" +
                                       inQuotes(object.type) + ") at " + point(object.x, object.y) +
                                       " " + what + "; " + std::string(rule.needsArea));
    };
    for (const TiledLayer* layer : map_.layers) {
        if (layer->type != TiledLayerType::OBJECT) {
            continue;
        }
        for (const TiledObject& object :
             static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
            const MapObjectRule* rule = MapRules::find(object.type);
            if (rule == nullptr) {
                continue;
            }
            // Counts each object that has a rule, including one-of-a-kind objects that a later one
            // replaces. Exactly MAX_PLACED_OBJECTS is still allowed.
            if (++placed > MAX_PLACED_OBJECTS) {
                throw AssetError(mapPath_, "holds more than " + std::to_string(MAX_PLACED_OBJECTS) +
                                               " objects that the game places");
            }
            if (rule->oneOfAKind) {
                // The rule's position in the table is its slot, so MapRules::find must return a
                // pointer into the array that objects() gives. A later object of the kind
                // overwrites the earlier one.
                lastOfKind[static_cast<size_t>(rule - MapRules::objects().data())] = &object;
            } else {
                needsArea(object, *rule);
            }
        }
    }
    for (size_t i = 0; i < lastOfKind.size(); ++i) {
        if (lastOfKind[i] != nullptr) {
            needsArea(*lastOfKind[i], MapRules::objects()[i]);
        }
    }
}
