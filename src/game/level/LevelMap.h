#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tiled/TiledMap.h"
#include "platform/Image.h"

// A level's map read from its file and made ready to play, with its tile sheet decoded. The
// level loader and the map checker both get their map from here, so whatever cannot be played is
// refused in one place, with one line (an AssetError or TiledError naming the file):
// - the tile sheet: for a player's map the image the first tileset names, beside the map; it is
//   decoded under the same limits as every image of the game;
// - an object in play that needs an area and has none (the player's object is the horse's zone);
// - more objects that make something in play than MAX_PLACED_OBJECTS;
// - a tile layer of the four the game uses that is shifted by part of a tile.
// What is made ready: objects are moved by their layer's offset and the offsets of the groups
// around it, and the four tile layers are laid on one grid whose corner is the world's (0, 0),
// so an infinite map's chunks (negative origins included) and a layer shifted by whole tiles
// keep their places against the objects as Tiled shows them.
class LevelMap {
  public:
    // Objects of the classes the game places (the rest are skipped and cost nothing); each makes
    // at least one figure in play.
    static constexpr long long MAX_PLACED_OBJECTS = 20000;

    // Reads and prepares the map at `mapPath` (through FlxAssets::resolve). `sheetPath` is the
    // level's own tile sheet; "" means a player's map, whose sheet is the image its first
    // tileset names, found beside the map. `parsed` and `decodedSheet` are those files as read
    // a moment ago by the same readers (the start-up check's), which spares reading them again.
    static std::shared_ptr<const LevelMap> load(const std::string& mapPath,
                                                const std::string& sheetPath,
                                                std::optional<flixel::TiledMap> parsed = {},
                                                std::optional<platform::Image> decodedSheet = {});
    // The same for a map and tile sheet held in memory (nothing is read from disk; an external
    // tileset is not looked for). `mapName` stands for the map in messages.
    static std::shared_ptr<const LevelMap> fromMemory(const std::string& xml,
                                                      const std::string& mapName,
                                                      std::string_view sheetBytes);
    // `kept` itself when it was read from the same map and sheet paths and neither file has
    // changed since (same size and modification time); otherwise a fresh load(), of `parsed` when
    // given.
    static std::shared_ptr<const LevelMap> reuse(const std::shared_ptr<const LevelMap>& kept,
                                                 const std::string& mapPath,
                                                 const std::string& sheetPath);

    // All tile sheets of a level together may hold at most this many pixels (one largest image's
    // worth), however many tilesets share them out.
    static constexpr long long MAX_SHEET_PIXELS = platform::Image::MAX_PIXELS;

    const flixel::TiledMap& map() const { return map_; }
    // A tileset's picture: the sheet as the game names it (for the bitmap cache) and its pixels.
    struct Sheet {
        std::string path;
        platform::Image image;
    };
    // The first tileset's sheet, as the game names it, and its pixels.
    const std::string& sheetPath() const { return sheets_.front().path; }
    const platform::Image& sheet() const { return sheets_.front().image; }
    // Every sheet the level draws from: the first tileset's first, then those of the other
    // tilesets the four tile layers use, each once.
    const std::vector<Sheet>& sheets() const { return sheets_; }
    // The sheet a tileset (its index in map().tilesets) is drawn from, or null when the level
    // draws none of its tiles (not used, or a collection of images).
    const Sheet* sheetOf(size_t tileset) const;
    // The picture an image layer (its index in map().layers) shows, or null when it shows none.
    const Sheet* pictureOf(size_t layer) const;
    // The other files the map names (external tilesets, templates), as looked for: an edit to one
    // of them is an edit to the level.
    const std::vector<std::string>& tilesetFiles() const { return tilesetFiles_; }
    // Throws flixel::AssetError naming the map when it is not a level to play: without a
    // "collide" tile layer nothing holds anyone up, and without a "player" object there is no
    // archer. The checker reads such a map; play refuses it.
    void requirePlayable() const;

  private:
    // The file's size and time stamp as the bitmap cache takes them (nothing: not there).
    using Stamp = std::optional<flixel::FlxBitmapFrontEnd::FileStamp>;

    LevelMap(flixel::TiledMap map, std::string mapPath);
    void findSheet(const std::string& sheetPath);
    void decodeSheet(std::optional<platform::Image> image);
    // The sheets of the tilesets other than the first that the four tile layers use, and the
    // pictures of the image layers.
    void findOtherSheets();
    // Decodes one more picture of the level (a sheet or an image layer's), or finds it among
    // those already decoded; `named` is the file as the map names it and `what` what it is, for
    // messages. Its index in sheets_.
    size_t addPicture(const std::string& named, const std::string& what, long long& pixels);
    void placeLayers();
    void checkObjects() const;
    void stampTilesets();
    bool unchanged() const;

    flixel::TiledMap map_;
    std::string mapPath_;
    std::string askedSheet_;  // the sheetPath given to load()
    std::string sheetPath_;
    std::string sheetNamed_;  // a player's map: the image as its tileset names it
    std::vector<Sheet> sheets_;
    std::vector<int> sheetOfTileset_;  // per tileset: its index in sheets_, or -1
    std::vector<int> pictureOfLayer_;  // per layer: its picture's index in sheets_, or -1
    std::string sheetError_;
    Stamp mapStamp_;
    std::vector<Stamp> sheetStamps_;
    std::vector<std::string> tilesetFiles_;
    std::vector<Stamp> tilesetStamps_;
};
