#include "game/level/MapChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string_view>

#include "flixel/tile/CellSpan.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxStringUtil.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelMap.h"
#include "game/level/MapRules.h"
#include "platform/Log.h"

namespace {

using flixel::TiledError;
using flixel::TiledLayer;
using flixel::TiledLayerType;
using flixel::TiledMap;
using flixel::TiledObject;
using flixel::TiledTileLayer;

constexpr double TILE_SIZE = MapRules::TILE_SIZE;
constexpr auto& TILE_LAYERS = MapRules::TILE_LAYERS;

std::string quoted(const std::string& text) {
    return "\"" + TiledError::printable(text) + "\"";
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The known name a mistyped one was probably meant to be ("" when none).
template <typename Names, typename NameOf>
std::string_view caseMatch(const Names& names, NameOf nameOf, const std::string& text) {
    const std::string l = lower(text);
    for (const auto& entry : names) {
        if (lower(nameOf(entry)) == l) {
            return nameOf(entry);
        }
    }
    return {};
}

std::string_view caseMatchLayer(const std::string& text) {
    return caseMatch(
        TILE_LAYERS, [](std::string_view name) { return name; }, text);
}

std::string_view caseMatchType(const std::string& text) {
    return caseMatch(
        MapRules::objects(), [](const MapObjectRule& rule) { return rule.type; }, text);
}

// A map coordinate as the level maker typed it: whole numbers without decimals.
std::string number(double v) {
    return flixel::FlxStringUtil::formatNumber(v);
}

std::string point(double x, double y) {
    return "(" + number(x) + ", " + number(y) + ")";
}

// An object as the level maker finds it in Tiled, with the template it was made from when what
// is said of it may come from there.
std::string describe(const TiledObject& o) {
    std::string line =
        "object " + std::to_string(o.id) + " (" + quoted(o.type) + ") at " + point(o.x, o.y);
    if (!o.templatePath.empty() && (o.typeFromTemplate || o.sizeFromTemplate)) {
        line += " (from template " + quoted(o.templatePath) + ")";
    }
    return line;
}

bool solidAt(const TiledTileLayer& layer, int column, int row) {
    return layer.tileAt(column, row) != 0;
}

// Whether a body's box in map pixels has its inside over a non-empty cell of the layer. Edges
// that only meet a tile do not count, since a figure standing on the ground touches it without
// being inside it (unlike the referee's meetsSolid, where meeting counts).
bool bodyOverlapsSolid(const TiledTileLayer& layer, double x, double y, double w, double h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
        w <= 0 || h <= 0) {
        return false;
    }
    int firstCol = 0;
    int lastCol = 0;
    int firstRow = 0;
    int lastRow = 0;
    flixel::cellSpan(x, x + w, TILE_SIZE, layer.width, firstCol, lastCol);
    flixel::cellSpan(y, y + h, TILE_SIZE, layer.height, firstRow, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            if (layer.tileAt(col, row) != 0) {
                return true;
            }
        }
    }
    return false;
}

class Checker {
  public:
    explicit Checker(const TiledMap& map) : map_(map), owners_(map) {}

    std::vector<std::string> run() {
        checkTileSize();
        checkTilesets();
        checkLayers();
        checkLooks();
        checkEdges();
        checkObjects();
        checkObjectCounts();
        return std::move(problems_);
    }

  private:
    void say(std::string line) { problems_.push_back(std::move(line)); }

    void checkTileSize() {
        if (map_.tileWidth != TILE_SIZE || map_.tileHeight != TILE_SIZE) {
            say("tile size is " + std::to_string(map_.tileWidth) + " x " +
                std::to_string(map_.tileHeight) + " pixels; the game always uses 16 x 16 tiles");
        }
    }

    // A tileset as the level maker knows it: by its name, and by its file when it has one.
    static std::string tilesetName(const flixel::TiledTileset& tileset) {
        return "tileset " + quoted(tileset.name) +
               (tileset.isExternal() ? " (" + quoted(tileset.source) + ")" : std::string());
    }

    void checkTilesets() {
        if (map_.tilesets.empty()) {
            say("no tileset; the tile layers have no tile sheet to show");
            return;
        }
        for (const flixel::TiledTileset& tileset : map_.tilesets) {
            if (tileset.loaded && tileset.tileWidth > 0 &&
                (tileset.tileWidth != TILE_SIZE || tileset.tileHeight != TILE_SIZE)) {
                say(tilesetName(tileset) + " has " + std::to_string(tileset.tileWidth) + " x " +
                    std::to_string(tileset.tileHeight) +
                    " tiles; the game cuts its sheet into 16 x 16 frames");
            }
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
                std::find(TILE_LAYERS.begin(), TILE_LAYERS.end(), tiles.name) != TILE_LAYERS.end();
            if (!used) {
                const std::string_view meant = caseMatchLayer(tiles.name);
                if (!meant.empty()) {
                    say("tile layer " + quoted(tiles.name) +
                        " is ignored: layer names are case-sensitive (did you mean \"" +
                        std::string(meant) + "\"?)");
                }
                continue;
            }
            if (++seen[tiles.name] == 2) {
                say("tile layer " + quoted(tiles.name) +
                    " appears more than once; only the last one is used");
            }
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
            if (tiles.name == MapRules::COLLIDE_LAYER) {
                collide_ = &tiles;
            }
            bounds_ = &tiles;
        }
        if (collide_ == nullptr) {
            say("no \"collide\" tile layer; nothing is solid, so everyone falls out of the world");
        }
    }

    // Tile values that no tileset holds draw nothing, yet in "collide" they still block.
    void checkTileRange(const TiledTileLayer& tiles) {
        int highest = 0;
        int last = 0;
        for (const int gid : tiles.tileArray) {
            if (gid == 0 || gid == last || gid <= highest) {
                continue;
            }
            last = gid;
            const int index = owners_.of(gid);
            const flixel::TiledTileset* owner =
                index < 0 ? nullptr : &map_.tilesets[static_cast<size_t>(index)];
            if (owner == nullptr ||
                (owner->loaded && owner->tileCount > 0 && !owner->hasGid(gid))) {
                highest = gid;
            }
        }
        if (highest == 0) {
            return;
        }
        const int index = owners_.of(highest);
        const flixel::TiledTileset* owner =
            index < 0 ? nullptr : &map_.tilesets[static_cast<size_t>(index)];
        say("layer " + quoted(tiles.name) + " uses tile " + std::to_string(highest) +
            (owner == nullptr ? std::string(", which no tileset holds")
                              : " but " + tilesetName(*owner) + " ends at " +
                                    std::to_string(owner->firstGID + owner->tileCount - 1)) +
            (owner == nullptr ? "; it shows nothing" : "; tiles past it show nothing") +
            (tiles.name == MapRules::COLLIDE_LAYER ? " and still blocks" : ""));
    }

    void checkObjects() {
        const double mapW = (bounds_ ? bounds_->width : map_.width) * TILE_SIZE;
        const double mapH = (bounds_ ? bounds_->height : map_.height) * TILE_SIZE;
        for (const TiledLayer* layer : map_.layers) {
            if (layer->type != TiledLayerType::OBJECT) {
                continue;
            }
            for (const TiledObject& o :
                 static_cast<const flixel::TiledObjectLayer&>(*layer).objects) {
                const MapObjectRule* rule = checkType(o);
                if (rule == nullptr) {
                    continue;
                }
                ids_[o.type].push_back(o.id);
                checkStart(o, *rule);
                checkInside(o, *rule, mapW, mapH);
                checkSize(o, *rule);
                checkLadderTop(o, *rule);
                checkGuardDrawnStanding(o, *rule);
            }
        }
    }

    // Figures placed by their body (guards) are judged where they appear; everything else by the
    // rectangle drawn in Tiled.
    void checkInside(const TiledObject& o, const MapObjectRule& rule, double mapW, double mapH) {
        double x = o.x;
        double y = o.y;
        double w = o.width;
        double h = o.height;
        if (rule.placedByBody) {
            y -= rule.lift;
            w = rule.bodyWidth;
            h = rule.bodyHeight;
        }
        if (!(x >= 0 && y >= 0 && x + w <= mapW && y + h <= mapH)) {
            say(describe(o) + " lies outside the map, which is " + number(mapW) + " x " +
                number(mapH) + " pixels");
        }
    }

    // A ladder or a drawbridge of no size does nothing in play.
    void checkSize(const TiledObject& o, const MapObjectRule& rule) {
        if ((rule.spawns != MapSpawn::Ladder && rule.spawns != MapSpawn::Drawbridge) ||
            (o.width > 0 && o.height > 0)) {
            return;
        }
        say(describe(o) + " has no size (" + number(o.width) + " x " + number(o.height) +
            " pixels); " +
            (rule.spawns == MapSpawn::Ladder ? "there is nothing to climb"
                                             : "the bridge has nothing to fall with"));
    }

    // At a ladder's top the archer steps off onto the floor beside it: its top edge belongs at a
    // floor's top (flush with it, or a few pixels above).
    void checkLadderTop(const TiledObject& o, const MapObjectRule& rule) {
        constexpr double LIP = 4;
        if (rule.spawns != MapSpawn::Ladder || collide_ == nullptr || !(o.width > 0) ||
            !(o.height > 0) || !std::isfinite(o.x) || !std::isfinite(o.y) || std::abs(o.x) > 1e7 ||
            std::abs(o.y) > 1e7) {
            return;
        }
        const int firstColumn = static_cast<int>(std::floor(o.x / TILE_SIZE)) - 1;
        // Past the layer's side (where nothing is solid) once converted: a ladder may be drawn
        // wider than any int counts columns.
        const int lastColumn = static_cast<int>(
            std::min(std::ceil((o.x + o.width) / TILE_SIZE), static_cast<double>(collide_->width)));
        const int firstRow = static_cast<int>(std::ceil(o.y / TILE_SIZE));
        const int lastRow = static_cast<int>(std::floor((o.y + LIP) / TILE_SIZE));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                if (solidAt(*collide_, column, row) && !solidAt(*collide_, column, row - 1)) {
                    return;
                }
            }
        }
        say(describe(o) + ": its top is not at a floor (no floor's top from y = " + number(o.y) +
            " to " + number(o.y + LIP) +
            " beside it); the archer cannot step off at the top; start it at the floor's top or "
            "a few pixels above");
    }

    // A guard appears 40 pixels above his object: a rectangle drawn where he should stand
    // (its bottom on a floor) leaves him in the air, and he drops.
    void checkGuardDrawnStanding(const TiledObject& o, const MapObjectRule& rule) {
        if (!rule.placedByBody || rule.lift <= 0 || collide_ == nullptr || !std::isfinite(o.x) ||
            !std::isfinite(o.y) || std::abs(o.x) > 1e7 || std::abs(o.y) > 1e7) {
            return;
        }
        const double drawnBottom = o.y + (o.height > 0 ? o.height : rule.bodyHeight);
        const double bodyBottom = o.y - rule.lift + rule.bodyHeight;
        auto floorAt = [this, &o, &rule](double y) {
            // Above or below the layer nothing is solid; a rectangle may be drawn taller than
            // any int counts rows.
            if (std::fmod(y, TILE_SIZE) != 0 || y < 0 ||
                y >= static_cast<double>(collide_->height) * TILE_SIZE) {
                return false;
            }
            const int row = static_cast<int>(y / TILE_SIZE);
            int c0 = 0;
            int c1 = 0;
            flixel::cellSpan(o.x, o.x + rule.bodyWidth, TILE_SIZE, collide_->width, c0, c1);
            for (int column = c0; column <= c1; ++column) {
                if (solidAt(*collide_, column, row)) {
                    return true;
                }
            }
            return false;
        };
        const double floorTop = std::floor(drawnBottom / TILE_SIZE) * TILE_SIZE;
        if (drawnBottom - floorTop <= 2 && floorAt(floorTop) && !floorAt(bodyBottom) &&
            bodyBottom < floorTop) {
            say(describe(o) + ": drawn where the guard stands, but he appears " +
                number(rule.lift) + " pixels above his object, at " + point(o.x, o.y - rule.lift) +
                ", and drops; draw its top " + number(rule.lift - rule.bodyHeight) +
                " pixels below the floor's top");
        }
    }

    // A floor that runs to the world's side with no wall over it: the archer walks out there.
    void checkEdges() {
        if (collide_ == nullptr || collide_->width < 2 || collide_->height < 3) {
            return;
        }
        const int right = collide_->width - 1;
        for (const int column : {0, right}) {
            const int inward = column == 0 ? 1 : right - 1;
            for (int row = 1; row + 1 < collide_->height; ++row) {
                // Room for the archer (two cells) at the edge, over ground he can stand on.
                const bool room =
                    !solidAt(*collide_, column, row) && !solidAt(*collide_, column, row - 1);
                const bool ground =
                    solidAt(*collide_, column, row + 1) || solidAt(*collide_, inward, row + 1);
                if (room && ground) {
                    say(std::string("the world's ") + (column == 0 ? "left" : "right") +
                        " edge has no wall over the floor at y = " + number((row + 1) * TILE_SIZE) +
                        " (column " + std::to_string(column) +
                        " of \"collide\"); the archer can walk out of the world there");
                    break;
                }
            }
        }
    }

    // Layer looks the game does not draw as Tiled does, and a hidden "collide".
    void checkLooks() {
        for (const TiledLayer* layer : map_.layers) {
            const std::string name = "layer " + quoted(layer->name);
            if (layer->hasTint) {
                say(name + " has a tint colour; the game draws it untinted");
            }
            if (layer->parallaxX != 1 || layer->parallaxY != 1) {
                say(name + " has a parallax factor; the game scrolls it with the map");
            }
            if (layer->type == TiledLayerType::IMAGE) {
                const auto& image = static_cast<const flixel::TiledImageLayer&>(*layer);
                if (image.repeatX || image.repeatY) {
                    say("image " + name + " repeats; the game draws its picture once");
                }
            }
        }
        if (collide_ != nullptr && !collide_->isVisibleInMap()) {
            say("tile layer " + quoted(std::string(MapRules::COLLIDE_LAYER)) +
                " is hidden: it is not drawn, but it still blocks");
        }
        for (const flixel::TiledTileset& tileset : map_.tilesets) {
            if (tileset.imageCollection) {
                say(tilesetName(tileset) +
                    " is a collection of images; the game draws none of its tiles");
            }
            if (tileset.animated) {
                say(tilesetName(tileset) +
                    " has animated tiles; the game shows each one's own picture, unmoving");
            }
        }
    }

    // The object's rule, or null for an object the loader skips.
    const MapObjectRule* checkType(const TiledObject& o) {
        if (const MapObjectRule* rule = MapRules::find(o.type)) {
            return rule;
        }
        const std::string at = " at " + point(o.x, o.y);
        if (o.type.empty()) {
            say("object " + std::to_string(o.id) + at + " has no type; the game ignores it");
            return nullptr;
        }
        std::string line = "object " + std::to_string(o.id) + at + " has type " + quoted(o.type) +
                           ", which the game ignores";
        const std::string_view meant = caseMatchType(o.type);
        if (!meant.empty()) {
            line += " (types are case-sensitive: did you mean \"" + std::string(meant) + "\"?)";
        }
        say(line);
        return nullptr;
    }

    // Where the walking figures appear, against the solid tiles.
    void checkStart(const TiledObject& o, const MapObjectRule& rule) {
        if (collide_ == nullptr || rule.bodyWidth <= 0 || rule.bodyHeight <= 0) {
            return;
        }
        const double top = o.y - rule.lift;
        if (!bodyOverlapsSolid(*collide_, o.x, top, rule.bodyWidth, rule.bodyHeight)) {
            return;
        }
        const std::string body = std::string(rule.possessive) + " " + number(rule.bodyWidth) +
                                 " x " + number(rule.bodyHeight) + " body";
        const std::string where = rule.lift > 0
                                      ? body + " stands " + number(rule.lift) +
                                            " pixels above the object, at " + point(o.x, top)
                                      : body + " has its top-left corner at the object's";
        say(describe(o) + ": " + std::string(rule.figure) +
            " starts inside solid tiles of \"collide\" (" + where + ")");
    }

    void checkObjectCounts() {
        for (const MapObjectRule& rule : MapRules::objects()) {
            if (!rule.requiredFor.empty() && ids_[std::string(rule.type)].empty()) {
                say("no \"" + std::string(rule.type) + "\" object; " +
                    std::string(rule.requiredFor));
            }
        }
        for (const MapObjectRule& rule : MapRules::objects()) {
            const std::vector<int>& ids = ids_[std::string(rule.type)];
            if (!rule.oneOfAKind || ids.size() < 2) {
                continue;
            }
            std::string list;
            for (int id : ids) {
                list += (list.empty() ? "" : ", ") + std::to_string(id);
            }
            say(std::to_string(ids.size()) + " \"" + std::string(rule.type) + "\" objects (ids " +
                list + "); there is only one in play, placed by the last");
        }
        for (const MapObjectRule& rule : MapRules::objects()) {
            if (!rule.needs.empty() && !ids_[std::string(rule.type)].empty() &&
                ids_[std::string(rule.needs)].empty()) {
                say("a \"" + std::string(rule.type) + "\" but no \"" + std::string(rule.needs) +
                    "\"; " + std::string(rule.needsWhy));
            }
        }
    }

    const TiledMap& map_;
    const GidOwners owners_;
    const TiledTileLayer* collide_ = nullptr;      // the "collide" layer the loader ends up with
    const TiledTileLayer* bounds_ = nullptr;       // the named layer that sets the world's limits
    std::map<std::string, std::vector<int>> ids_;  // ids of the objects of each known type
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> MapChecker::check(const flixel::TiledMap& map) {
    return Checker(map).run();
}

int MapChecker::run(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<std::string> problems;
    try {
        // Read as a player's map is read for play: what play refuses is refused here too, with
        // the same line, and the rest is looked at on the map as it will be laid out.
        problems = check(LevelMap::load(file, "")->map());
    } catch (const std::exception& e) {
        // The reader's messages already read "<file>: <problem>".
        err << "korvessa: error: " << platform::printable(e.what()) << "\n";
        return 1;
    }
    // Through the same escaping as every message of play: a name in the map (or the file's own
    // name) cannot move the terminal's cursor or start a line of its own.
    if (problems.empty()) {
        out << platform::printable(file + ": ok") << "\n";
        return 0;
    }
    for (const std::string& line : problems) {
        out << platform::printable(file + ": " + line) << "\n";
    }
    return 1;
}
