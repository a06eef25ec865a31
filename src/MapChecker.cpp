/*
 * Examines a Tiled map for things that would make a level go wrong in play and words each finding
 * as one line of text. A single pass goes from tile size and tilesets to the tile layers, then the
 * objects, then their counts. That order matters: the layer step leaves behind the solid layer and
 * the world's limits that the object step measures against, and the object step gathers the ids
 * that the last step counts. Findings are collected instead of thrown, so one pass reports them
 * together; only a map that cannot be read ends in an exception, which the command-line entry
 * turns into an error message.
 */
#include "MapChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <string_view>

#include "flixel/system/FlxAssets.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxStringUtil.h"

namespace {

using flixel::TiledError;
using flixel::TiledLayer;
using flixel::TiledLayerType;
using flixel::TiledMap;
using flixel::TiledObject;
using flixel::TiledTileLayer;

// The object types the level loader acts on; anything else it skips without a word.
constexpr std::array<std::string_view, 11> kKnownTypes = {
    "crank",    "crown",  "door",   "drawBridge", "enemy", "ladder",
    "painting", "player", "throne", "torch",      "tree"};
// Level objects there is only one of; a second one silently replaces the first.
constexpr std::array<std::string_view, 4> kOneOfAKind = {"player", "crown", "crank", "drawBridge"};
// The tile layers the loader reads, by their exact names.
constexpr std::array<std::string_view, 4> kTileLayers = {"back", "mid", "front", "collide"};

// Names, types and file names taken from the map go through here before they enter a message,
// since a map may hold any text.
std::string quoted(const std::string& text) {
    return "\"" + TiledError::printable(text) + "\"";
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The known name a mistyped one was probably meant to be ("" when none).
template <size_t N>
std::string_view caseMatch(const std::array<std::string_view, N>& names, const std::string& text) {
    // Callers come here only after an exact search has failed, so a hit differs in case alone:
    // "Drawbridge" finds "drawBridge", while "draw bridge" finds nothing. The view returned points
    // into the constant tables and stays valid.
    const std::string l = lower(text);
    for (std::string_view name : names) {
        if (lower(name) == l) {
            return name;
        }
    }
    return {};
}

// A map coordinate as the level maker typed it: whole numbers without decimals.
std::string number(double v) {
    return flixel::FlxStringUtil::formatNumber(v);
}

std::string point(double x, double y) {
    return "(" + number(x) + ", " + number(y) + ")";
}

std::string describe(const TiledObject& o) {
    return "object " + std::to_string(o.id) + " (" + quoted(o.type) + ") at " + point(o.x, o.y);
}

// Whether a rectangle in map pixels touches a non-empty cell of the layer.
bool touchesSolid(const TiledTileLayer& layer, double x, double y, double w, double h) {
    // Infinite or NaN values are turned away before the cell arithmetic, and a rectangle without
    // area touches nothing.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
        w <= 0 || h <= 0) {
        return false;
    }
    const double size = MapChecker::TILE_SIZE;
    // Cells the rectangle's inside overlaps; edges that only meet a tile do not count, since
    // a figure standing on the ground touches it without being inside it.
    const double firstCol = std::max(0.0, std::floor(x / size));
    const double lastCol = std::min(layer.width - 1.0, std::ceil((x + w) / size) - 1);
    const double firstRow = std::max(0.0, std::floor(y / size));
    const double lastRow = std::min(layer.height - 1.0, std::ceil((y + h) / size) - 1);
    // The limits are clamped to the layer while still doubles, so the casts to int below stay in
    // range. For a rectangle wholly outside the layer the first cell lies past the last, and the
    // loops do not run.
    for (double row = firstRow; row <= lastRow; ++row) {
        for (double col = firstCol; col <= lastCol; ++col) {
            if (layer.tileAt(static_cast<int>(col), static_cast<int>(row)) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Good for one run: run() moves the list of problems out. The map and the file name are held by
// reference and must outlive the object.
class Checker {
  public:
    Checker(const TiledMap& map, const std::string& mapFile) : map_(map), mapFile_(mapFile) {}

    std::vector<std::string> run() {
        checkTileSize();
        checkTilesets();
        checkLayers();
        checkObjects();
        checkObjectCounts();
        return std::move(problems_);
    }

  private:
    void say(std::string line) { problems_.push_back(std::move(line)); }

    void checkTileSize() {
        if (map_.tileWidth != MapChecker::TILE_SIZE || map_.tileHeight != MapChecker::TILE_SIZE) {
            say("tile size is " + std::to_string(map_.tileWidth) + " x " +
                std::to_string(map_.tileHeight) + " pixels; the game always uses 16 x 16 tiles");
        }
    }

    void checkTilesets() {
        if (map_.tilesets.empty()) {
            say("no tileset; the tile layers have no tile sheet to show");
            return;
        }
        const flixel::TiledTileset& first = map_.tilesets.front();
        if (first.firstGID != 1) {
            say("tileset " + quoted(first.name) + " starts at GID " +
                std::to_string(first.firstGID) +
                "; the first tileset must start at 1 so that tile values match the sheet's frames");
        }
        // The tile size is judged only when the tileset was loaded and states one. A missing
        // tileset file is left to checkSheet().
        if (first.loaded && first.tileWidth > 0 &&
            (first.tileWidth != MapChecker::TILE_SIZE ||
             first.tileHeight != MapChecker::TILE_SIZE)) {
            say("tileset " + quoted(first.name) + " has " + std::to_string(first.tileWidth) +
                " x " + std::to_string(first.tileHeight) +
                " tiles; the game cuts its sheet into 16 x 16 frames");
        }
        if (map_.tilesets.size() > 1) {
            say(std::to_string(map_.tilesets.size()) +
                " tilesets; every tile is drawn from the first tileset's sheet");
        }
        checkSheet(first);
    }

    // A map played with --map shows the image its first tileset names, found beside the map.
    void checkSheet(const flixel::TiledTileset& first) {
        // Without a file name there is no folder to search, so neither the tileset file nor the
        // image is asked for.
        if (mapFile_.empty()) {
            return;
        }
        if (!first.loaded) {
            say("tileset file " + quoted(first.source) + " not found");
            return;
        }
        if (first.imagePathFromMap.empty()) {
            say("tileset " + quoted(first.name) + " names no tile-sheet image");
            return;
        }
        // The image path is joined to the map's folder: for a map resolved to maps/a.tmx,
        // tiles/wall.png is looked for at maps/tiles/wall.png. An absolute image path replaces the
        // folder altogether.
        const std::filesystem::path sheet =
            std::filesystem::path(flixel::FlxAssets::resolve(mapFile_)).parent_path() /
            first.imagePathFromMap;
        // The error code keeps the file test from throwing, so a file system error is reported as
        // a missing sheet and the other checks still run.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(sheet, ec)) {
            say("tile sheet " + quoted(first.imagePathFromMap) + " not found beside the map");
        }
    }

    void checkLayers() {
        std::map<std::string, int> seen;
        const TiledTileLayer* sizeRef = nullptr;
        for (const TiledLayer* layer : map_.layers) {
            if (layer->type != TiledLayerType::TILE) {
                continue;
            }
            const auto& tiles = static_cast<const TiledTileLayer&>(*layer);
            const bool used =
                std::find(kTileLayers.begin(), kTileLayers.end(), tiles.name) != kTileLayers.end();
            // A layer the game does not read must not reach the size, range and limit steps below.
            // One named "notes" is passed over in silence; only a near miss such as "Collide"
            // earns a line.
            if (!used) {
                const std::string_view meant = caseMatch(kTileLayers, tiles.name);
                if (!meant.empty()) {
                    say("tile layer " + quoted(tiles.name) +
                        " is ignored: layer names are case-sensitive (did you mean \"" +
                        std::string(meant) + "\"?)");
                }
                continue;
            }
            // Testing for exactly 2 reports a repeated name once, however many more layers share
            // it.
            if (++seen[tiles.name] == 2) {
                say("tile layer " + quoted(tiles.name) +
                    " appears more than once; only the last one is used");
            }
            // The first layer in use is the yardstick, not the map's own size. If "back" is 100 x
            // 30 and both "mid" and "front" are 120 x 30, two lines appear, each naming "back".
            if (sizeRef == nullptr) {
                sizeRef = &tiles;
            } else if (tiles.width != sizeRef->width || tiles.height != sizeRef->height) {
                say("layer " + quoted(tiles.name) + " is " + std::to_string(tiles.width) + " x " +
                    std::to_string(tiles.height) + " tiles but " + quoted(sizeRef->name) + " is " +
                    std::to_string(sizeRef->width) + " x " + std::to_string(sizeRef->height) +
                    "; the layers the game uses must all be the same size");
            }
            checkTileRange(tiles);
            // The loader fills the tilemaps in file order: the last layer of a name wins, and
            // the last named layer sets the world's limits.
            if (tiles.name == "collide") {
                collide_ = &tiles;
            }
            bounds_ = &tiles;
        }
        if (collide_ == nullptr) {
            say("no \"collide\" tile layer; nothing is solid, so everyone falls out of the world");
        }
    }

    // Tile values past the sheet's last frame draw nothing, yet in "collide" they still block.
    void checkTileRange(const TiledTileLayer& tiles) {
        if (map_.tilesets.empty()) {
            return;
        }
        const flixel::TiledTileset& first = map_.tilesets.front();
        if (!first.loaded || first.tileCount <= 0) {
            return;
        }
        // A first GID of 1 with 64 tiles gives 64 as the last valid value, so 65 is reported.
        // Tiles of a second tileset that starts beyond that are caught here too.
        const int last = first.firstGID + first.tileCount - 1;
        // max_element returns the end iterator for an empty range, which must not be dereferenced;
        // 0 stands for a layer without cells.
        const int highest = tiles.tileArray.empty()
                                ? 0
                                : *std::max_element(tiles.tileArray.begin(), tiles.tileArray.end());
        if (highest > last) {
            say("layer " + quoted(tiles.name) + " uses tile " + std::to_string(highest) +
                " but tileset " + quoted(first.name) + " ends at " + std::to_string(last) +
                "; tiles past it show nothing" +
                (tiles.name == "collide" ? " and still block" : ""));
        }
    }

    void checkObjects() {
        // The limits come from the last layer in use, and from the map's own size only when there
        // is none. A width of 100 tiles makes 1600 pixels.
        const double mapW = (bounds_ ? bounds_->width : map_.width) * double(MapChecker::TILE_SIZE);
        const double mapH =
            (bounds_ ? bounds_->height : map_.height) * double(MapChecker::TILE_SIZE);
        for (const TiledLayer* layer : map_.layers) {
            if (layer->type != TiledLayerType::OBJECT) {
                continue;
            }
            for (const TiledObject& o :
                 static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
                // Objects of unknown type are neither placed nor counted, so a map whose only
                // archer is typed "Player" gets a line here and another for having no "player".
                if (!checkType(o)) {
                    continue;
                }
                ids_[o.type].push_back(o.id);
                checkStart(o);
                checkInside(o, mapW, mapH);
            }
        }
    }

    // Guards are judged where they appear; everything else by the rectangle drawn in Tiled.
    void checkInside(const TiledObject& o, double mapW, double mapH) {
        double x = o.x;
        double y = o.y;
        double w = o.width;
        double h = o.height;
        // A guard's drawn size is ignored in favour of his body. With the lift of 40 pixels, an
        // enemy object at y 30 has its top at -10 and is reported, although its marker lies inside
        // the map.
        if (o.type == "enemy") {
            y -= MapChecker::GUARD_LIFT;
            w = MapChecker::FIGURE_WIDTH;
            h = MapChecker::FIGURE_HEIGHT;
        }
        // Ending exactly on the right or bottom edge still counts as inside. The test is written
        // as a negated "inside" so that a NaN, which fails every comparison, is reported as well.
        if (!(x >= 0 && y >= 0 && x + w <= mapW && y + h <= mapH)) {
            say(describe(o) + " lies outside the map, which is " + number(mapW) + " x " +
                number(mapH) + " pixels");
        }
    }

    // False for an object the loader skips.
    bool checkType(const TiledObject& o) {
        if (std::find(kKnownTypes.begin(), kKnownTypes.end(), o.type) != kKnownTypes.end()) {
            return true;
        }
        const std::string at = " at " + point(o.x, o.y);
        if (o.type.empty()) {
            say("object " + std::to_string(o.id) + at + " has no type; the game ignores it");
            return false;
        }
        std::string line = "object " + std::to_string(o.id) + at + " has type " + quoted(o.type) +
                           ", which the game ignores";
        const std::string_view meant = caseMatch(kKnownTypes, o.type);
        if (!meant.empty()) {
            line += " (types are case-sensitive: did you mean \"" + std::string(meant) + "\"?)";
        }
        say(line);
        return false;
    }

    // Where the walking figures appear, against the solid tiles.
    void checkStart(const TiledObject& o) {
        // checkLayers() has already reported the missing layer, so nothing is added for each
        // figure.
        if (collide_ == nullptr) {
            return;
        }
        const double w = MapChecker::FIGURE_WIDTH;
        const double h = MapChecker::FIGURE_HEIGHT;
        if (o.type == "enemy") {
            // An enemy object at y 72 puts the body from 32 to 62, so rows 2 and 3 are searched
            // for solid tiles.
            const double top = o.y - MapChecker::GUARD_LIFT;
            if (touchesSolid(*collide_, o.x, top, w, h)) {
                say(describe(o) +
                    ": the guard starts inside solid tiles of \"collide\" (its 14 x 30 body "
                    "stands 40 pixels above the object, at " +
                    point(o.x, top) + ")");
            }
        } else if (o.type == "player") {
            if (touchesSolid(*collide_, o.x, o.y, w, h)) {
                say(describe(o) +
                    ": the archer starts inside solid tiles of \"collide\" (his 14 x 30 body has "
                    "its top-left corner at the object's)");
            }
        }
    }

    void checkObjectCounts() {
        // Looking up a type that never occurred adds an empty list to the map, which the tests
        // below treat the same as none.
        if (ids_["player"].empty()) {
            say("no \"player\" object; there is no archer to play and no horse to return to");
        }
        if (ids_["crown"].empty()) {
            say("no \"crown\" object; the level cannot be won");
        }
        for (std::string_view type : kOneOfAKind) {
            // The ids stand in file order across all object layers, so the last one listed is the
            // object that takes effect.
            const std::vector<int>& ids = ids_[std::string(type)];
            if (ids.size() < 2) {
                continue;
            }
            std::string list;
            for (int id : ids) {
                list += (list.empty() ? "" : ", ") + std::to_string(id);
            }
            say(std::to_string(ids.size()) + " \"" + std::string(type) + "\" objects (ids " + list +
                "); there is only one in play, placed by the last");
        }
        // Only this direction is reported; a crank without a bridge passes without a line.
        if (!ids_["drawBridge"].empty() && ids_["crank"].empty()) {
            say("a \"drawBridge\" but no \"crank\"; nothing can ever lower the bridge");
        }
    }

    const TiledMap& map_;
    const std::string& mapFile_;
    const TiledTileLayer* collide_ = nullptr;      // the "collide" layer the loader ends up with
    const TiledTileLayer* bounds_ = nullptr;       // the named layer that sets the world's limits
    std::map<std::string, std::vector<int>> ids_;  // ids of the objects of each known type
    std::vector<std::string> problems_;
};

}  // namespace

// Works on a map already in memory. With an empty mapFile only the search for the tileset file and
// its image is left out.
std::vector<std::string> MapChecker::check(const flixel::TiledMap& map,
                                           const std::string& mapFile) {
    return Checker(map, mapFile).run();
}

// Returns 0 only for a map without findings. An unreadable map and one with problems both return 1
// and differ by stream: the first is reported on err, the second on out.
int MapChecker::run(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<std::string> problems;
    try {
        const TiledMap map(file);
        problems = check(map, file);
    } catch (const std::exception& e) {
        // The reader's messages already read "<file>: <problem>".
        err << "korvessa: error: " << e.what() << "\n";
        return 1;
    }
    if (problems.empty()) {
        out << file << ": ok\n";
        return 0;
    }
    // Each line carries the file name, so findings from several maps can be told apart when their
    // output is joined.
    for (const std::string& line : problems) {
        out << file << ": " << line << "\n";
    }
    return 1;
}
