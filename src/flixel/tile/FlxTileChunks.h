#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Image.h"

namespace platform {
class Renderer;
class Texture;
}  // namespace platform

namespace flixel {

class FlxGraphic;

// What a tile layer looks like, for FlxTileChunks.
struct FlxTileLayout {
    // A cell's flips, as Tiled keeps them: the diagonal flip (x and y swapped) comes first, then
    // the horizontal and the vertical one.
    static constexpr uint8_t FLIP_HORIZONTAL = 0x8;
    static constexpr uint8_t FLIP_VERTICAL = 0x4;
    static constexpr uint8_t FLIP_DIAGONAL = 0x2;

    int widthInTiles = 0;
    int heightInTiles = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int startingIndex = 0;  // value v shows sheet frame v - startingIndex
    int drawIndex = 1;      // values below it show nothing
    int sheetColumns = 1;
    int sheetFrames = 0;
    int sheetMargin = 0;   // pixels before the first frame, left and top
    int sheetSpacing = 0;  // pixels between frames
    // The top-left corner of a sheet frame.
    int frameX(int frame) const {
        return sheetMargin + (frame % sheetColumns) * (tileWidth + sheetSpacing);
    }
    int frameY(int frame) const {
        return sheetMargin + (frame / sheetColumns) * (tileHeight + sheetSpacing);
    }
    bool operator==(const FlxTileLayout&) const = default;
};

// The picture of a tile layer in chunks of CHUNK x CHUNK cells, composed once into textures
// together with the rectangles to copy out of them: blocks of fully opaque tiles, copied without
// blending, and runs of the other visible tiles, blended. Each kind has its own texture, so no
// texture ever changes blend mode. A frame then draws a handful of rectangles per chunk in view
// rather than one quad per tile, and puts the same pixels where drawing tile by tile would. A
// chunk is composed again when one of its cells changes, when the sheet's pixels change, or
// when the renderer is a new one.
class FlxTileChunks {
  public:
    static constexpr int CHUNK = 16;

    FlxTileChunks() = default;
    ~FlxTileChunks();
    FlxTileChunks(const FlxTileChunks&) = delete;
    FlxTileChunks& operator=(const FlxTileChunks&) = delete;

    // Forgets every chunk (new map data, a new sheet or a new layout).
    void reset();
    // The cell's chunk is composed again before it is next drawn.
    void invalidate(int column, int row);
    // Draws the cells c0..c1 x r0..r1 (clipped to the map) with the map's top-left corner at
    // (ox, oy) in game pixels. `flips` holds each cell's FLIP_* bits, or nothing when no cell is
    // flipped; `alpha` fades the whole layer.
    void draw(platform::Renderer& renderer, FlxGraphic& sheet, const std::vector<int>& data,
              const std::vector<uint8_t>& flips, const FlxTileLayout& layout, double ox, double oy,
              int c0, int r0, int c1, int r1, float alpha = 1.0f);
    // Works out which sheet frames are fully opaque, when the sheet is new or its pixels
    // changed; opaqueCell() relies on it having run since.
    void prepare(FlxGraphic& sheet, const FlxTileLayout& layout) { refreshFrames(sheet, layout); }
    // Whether the cell (inside the map) shows a fully opaque tile.
    bool opaqueCell(const std::vector<int>& data, const FlxTileLayout& layout, int column,
                    int row) const {
        return lookOf(data, layout, column, row) == OPAQUE;
    }

  private:
    // A block of cells inside a chunk.
    struct Block {
        int column, row, columns, rows;
    };
    // The tiles of one look in a chunk: their blocks, and a texture holding them that covers
    // the cells column0.. and row0.. of the chunk.
    struct Part {
        std::unique_ptr<platform::Texture> texture;
        std::vector<Block> blocks;
        int column0 = 0;
        int row0 = 0;
    };
    struct Chunk {
        bool composed = false;
        Part opaque;
        Part blended;
    };
    enum Look : uint8_t { EMPTY, OPAQUE, BLENDED };

    Look lookOf(const std::vector<int>& data, const FlxTileLayout& layout, int column,
                int row) const;
    void refreshFrames(FlxGraphic& sheet, const FlxTileLayout& layout);
    void compose(Chunk& chunk, int chunkColumn, int chunkRow, platform::Renderer& renderer,
                 FlxGraphic& sheet, const std::vector<int>& data, const std::vector<uint8_t>& flips,
                 const FlxTileLayout& layout);
    void composePart(Part& part, Look look, int columns, int col0, int row0,
                     platform::Renderer& renderer, FlxGraphic& sheet, const std::vector<int>& data,
                     const std::vector<uint8_t>& flips, const FlxTileLayout& layout);
    void dropTextures();

    std::vector<Chunk> chunks_;
    int chunkColumns_ = 0;
    int chunkRows_ = 0;
    std::vector<uint8_t> frameOpaque_;  // per sheet frame: every pixel has alpha 255
    const FlxGraphic* framesOf_ = nullptr;
    uint64_t framesRevision_ = 0;
    platform::Renderer* owner_ = nullptr;  // the renderer the textures belong to
    platform::Image scratch_;              // a chunk's picture while it is composed
    std::vector<Look> looks_;              // a chunk's cells while it is composed
};

}  // namespace flixel
