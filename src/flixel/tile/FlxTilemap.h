#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flixel/FlxObject.h"
#include "flixel/math/FlxRect.h"
#include "flixel/tile/FlxTileChunks.h"

namespace flixel {

class FlxGraphic;
class FlxCamera;
class FlxTilemap;

enum class FlxTilemapAutoTiling { OFF, AUTO, ALT };

// What FlxTilemap::seeThroughBands reads of a set of tile layers, kept from one call to the next
// while the layers, their tiles, their sheets' pixels and their layouts stay the same: for every
// cell, the nearest cells along its row that no layer hides.
class FlxHiddenCells {
  private:
    friend class FlxTilemap;
    struct Key {
        const FlxTilemap* layer;
        uint64_t tiles;
        const FlxGraphic* sheet;
        uint64_t sheetRevision;
        FlxTileLayout layout;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys_;
    int columns_ = 0;
    std::vector<int> nextOpen_;  // per cell: the first column from it rightward no layer hides
    std::vector<int> lastOpen_;  // per cell: the last column from it leftward no layer hides
};

// A grid of tiles drawn from a tile sheet. Tiles with value >= collideIndex are solid on all sides.
// The tilemap itself is immovable; FlxG::collide separates objects from its solid tiles.
class FlxTilemap : public FlxObject {
  public:
    FlxTilemap();

    // values: row-major tile values, widthInTiles x heightInTiles of them. A value v >= drawIndex
    // shows sheet frame (v - startingIndex), frames counted left to right, top to bottom; values
    // without a frame in the sheet draw nothing. tileWidth 0 means the sheet's height, tileHeight
    // 0 the tile width. Only OFF tiling is done (the others are treated as OFF). Throws
    // AssetError if the sheet cannot be loaded; bad sizes give an empty map.
    FlxTilemap& loadMapFromArray(const std::vector<int>& values, int widthInTiles,
                                 int heightInTiles, const std::string& tileSheetPath,
                                 int tileWidth = 0, int tileHeight = 0,
                                 FlxTilemapAutoTiling autoTile = FlxTilemapAutoTiling::OFF,
                                 int startingIndex = 0, int drawIndex = 1, int collideIndex = 1);

    // Each cell's flips (FlxTileLayout::FLIP_* bits, as Tiled stores them), one per cell; none
    // (empty) when no cell is flipped. A flip changes the picture only, never what is solid.
    void setFlips(std::vector<uint8_t> flips);
    // The sheet's frames start `margin` pixels from its left and top edges and lie `spacing`
    // pixels apart, as Tiled cuts a tileset image.
    void setSheetSpacing(int margin, int spacing);
    // The whole layer's opacity (Tiled's layer opacity): 0 draws nothing, 1 is solid.
    double alpha = 1;
    // When not empty the layer's picture is these tilemaps' (drawn in order, each from its own
    // sheet and at its own place) instead of its own tiles; the layer itself still collides.
    std::vector<FlxTilemap*> shownBy;

    // Limits the camera's scroll to the map's rectangle, inset by border tiles; with updateWorld,
    // FlxG::worldBounds becomes the same rectangle. camera null = FlxG::camera.
    void follow(FlxCamera* camera = nullptr, int border = 0, bool updateWorld = true);

    int widthInTiles = 0;
    int heightInTiles = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int totalTiles() const { return widthInTiles * heightInTiles; }
    // Tile value at a cell (0 outside the map).
    int getTile(int column, int row) const;
    void setTile(int column, int row, int value);
    bool isSolidTile(int column, int row) const;
    // True when the rectangle shares area with any solid tile (touching edges do not count).
    bool overlapsRect(const FlxRect& rect) const;
    const std::vector<int>& data() const { return data_; }

    // Separates (when separate is true) or just tests an object against the solid tiles it
    // overlaps, without snagging on seams between adjacent tiles. Returns true on contact.
    bool overlapsWithCallback(FlxObject* object, bool separate);

    void update(double elapsed) override;
    // Draws only the tiles in view.
    void draw() override;
    // The parts of a screen rectangle (game pixels, default camera) that these tile layers,
    // drawn now, leave showing: whatever lies outside `bands` will be hidden behind an opaque
    // tile of one of them. The bands are disjoint boxes, top to bottom, at most `maxBands` of
    // them; none when the layers hide the whole rectangle. Layers that are hidden or empty hide
    // nothing. With `cache`, what the layers hide is worked out once and kept there until one of
    // them changes.
    static void seeThroughBands(const std::vector<FlxTilemap*>& layers, const FlxRect& screenRect,
                                std::vector<FlxRect>& bands, size_t maxBands = 4,
                                FlxHiddenCells* cache = nullptr);

    // Inclusive cell range of the tiles a rectangle (given by its edges, in world coordinates)
    // overlaps, edges touching not counting (cellSpan); false when it overlaps no cell of the map.
    bool cellRange(double left, double top, double right, double bottom, int& c0, int& r0, int& c1,
                   int& r1) const;

  private:
    // Whether any solid tile shares area with the rectangle given by its edges.
    bool anySolidIn(double left, double top, double right, double bottom) const;
    // One separation pass, x then y, against the solid tiles swept by the object's motion since
    // `last`. Sets hitX / hitY for the axes on which the object was stopped.
    void separatePass(FlxObject* object, bool& hitX, bool& hitY);
    bool separateTilesX(FlxObject* object);
    bool separateTilesY(FlxObject* object);
    // After a pass that stopped nothing: whether the straight path from `last` cut across the
    // corner of a solid tile, and if so the stop against that tile's face.
    void separateCorner(FlxObject* object, bool& hitX, bool& hitY);

    // Where the map's top-left corner is drawn on screen, and the part of the screen in view.
    void screenPlacement(double& ox, double& oy, double& vx, double& vy, double& vw,
                         double& vh) const;
    FlxTileLayout layout() const;

    std::vector<int> data_;
    std::vector<uint8_t> flips_;
    // 1 / tileWidth and 1 / tileHeight, for the tile sizes they were worked out for (cellRange).
    mutable int inverseOf_[2] = {0, 0};
    mutable double inverse_[2] = {0, 0};
    int sheetMargin_ = 0;
    int sheetSpacing_ = 0;
    uint64_t tilesRevision_ = 0;  // new whenever the tiles change, unique among all maps
    FlxTileChunks chunks_;        // the picture, composed once per chunk of cells
    FlxGraphic* sheet_ = nullptr;
    int startingIndex_ = 0;
    int drawIndex_ = 1;
    int collideIndex_ = 1;
    int sheetColumns_ = 1;
    int sheetFrames_ = 0;
};

}  // namespace flixel
