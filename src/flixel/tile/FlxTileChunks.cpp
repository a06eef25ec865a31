#include "flixel/tile/FlxTileChunks.h"

#include <algorithm>

#include "flixel/FlxG.h"
#include "flixel/system/FlxGraphic.h"
#include "platform/Renderer.h"

namespace flixel {

// Goes through dropTextures because the owner check must run before the texture handles are
// destroyed.
FlxTileChunks::~FlxTileChunks() {
    dropTextures();
}

// Frees the textures but keeps the grid. Every chunk is marked stale, so the next draw that shows
// it composes it again.
void FlxTileChunks::dropTextures() {
    for (Chunk& c : chunks_) {
        for (Part* part : {&c.opaque, &c.blended}) {
            // Textures of a renderer that is no longer the current one may already be gone with
            // it: only the handle is dropped then (as FlxGraphic does).
            if (part->texture && owner_ != FlxG::renderer) {
                (void)part->texture.release();
            }
            part->texture.reset();
        }
        c.composed = false;
    }
    owner_ = nullptr;
}

// Also forgets the sheet, so the next draw scans its frames afresh even if another sheet sits at
// the same address.
void FlxTileChunks::reset() {
    dropTextures();
    chunks_.clear();
    chunkColumns_ = 0;
    chunkRows_ = 0;
    framesOf_ = nullptr;
}

// Only marks the chunk; the work waits until a draw has it in view. With a CHUNK of 16, say,
// column 35 falls in chunk column 2. Cells outside the grid are ignored, as are calls before the
// first draw, when there are no chunks yet.
void FlxTileChunks::invalidate(int column, int row) {
    if (column < 0 || row < 0 || chunks_.empty()) {
        return;
    }
    const int cc = column / CHUNK;
    const int cr = row / CHUNK;
    if (cc < chunkColumns_ && cr < chunkRows_) {
        chunks_[static_cast<size_t>(cr) * static_cast<size_t>(chunkColumns_) +
                static_cast<size_t>(cc)]
            .composed = false;
    }
}

void FlxTileChunks::refreshFrames(FlxGraphic& sheet, const FlxTileLayout& layout) {
    if (framesOf_ == &sheet && framesRevision_ == sheet.revision() &&
        frameOpaque_.size() == static_cast<size_t>(std::max(layout.sheetFrames, 0))) {
        return;
    }
    framesOf_ = &sheet;
    framesRevision_ = sheet.revision();
    frameOpaque_.assign(static_cast<size_t>(std::max(layout.sheetFrames, 0)), 0);
    const platform::Image& image = sheet.bitmap();
    for (int f = 0; f < layout.sheetFrames; ++f) {
        const int fx = layout.frameX(f);
        const int fy = layout.frameY(f);
        bool opaque =
            fx + layout.tileWidth <= image.width() && fy + layout.tileHeight <= image.height();
        for (int y = 0; opaque && y < layout.tileHeight; ++y) {
            const uint32_t* row =
                image.data() + static_cast<ptrdiff_t>(fy + y) * image.width() + fx;
            for (int x = 0; x < layout.tileWidth; ++x) {
                if ((row[x] >> 24) != 0xFFu) {
                    opaque = false;
                    break;
                }
            }
        }
        frameOpaque_[static_cast<size_t>(f)] = opaque ? 1 : 0;
    }
    // Every chunk was composed from the old pixels.
    for (Chunk& c : chunks_) {
        c.composed = false;
    }
}

// Sorts one map cell into empty, opaque or blended. The cell must lie inside the map, since the
// index is not checked, and refreshFrames must have filled frameOpaque_ first.
FlxTileChunks::Look FlxTileChunks::lookOf(const std::vector<int>& data, const FlxTileLayout& layout,
                                          int column, int row) const {
    const int value = data[static_cast<size_t>(row) * static_cast<size_t>(layout.widthInTiles) +
                           static_cast<size_t>(column)];
    if (value < layout.drawIndex) {
        return EMPTY;
    }
    // With a startingIndex of 1, a cell value of 5 shows frame 4.
    const int frame = value - layout.startingIndex;
    if (frame < 0 || frame >= layout.sheetFrames) {
        return EMPTY;  // no such frame in the sheet: nothing to show
    }
    return frameOpaque_[static_cast<size_t>(frame)] != 0 ? OPAQUE : BLENDED;
}

namespace {

// Covers the cells of one look in a grid of `columns` x `rows` with blocks: runs along each row,
// a run joined to the block above when it spans the same columns.
template <typename Block, typename Looks, typename L>
void coverWithBlocks(const Looks& looks, int columns, int rows, L look, std::vector<Block>& out) {
    // Two full rows of three cells give one run of 3 in row 0, which row 1 extends to a 3 x 2
    // block. If row 1 had only two cells filled, its run would differ in length and start a block
    // of its own.
    out.clear();
    size_t rowStart = 0;  // blocks ending on the previous row start here in `out`
    for (int r = 0; r < rows; ++r) {
        // The blocks from previous up to previousEnd end on the row above and are the only ones
        // that can grow. In row 0 this range is empty.
        const size_t previous = rowStart;
        const size_t previousEnd = out.size();
        rowStart = out.size();
        size_t search = previous;
        for (int c = 0; c < columns;) {
            if (looks[static_cast<size_t>(r * columns + c)] != look) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns && looks[static_cast<size_t>(r * columns + c)] == look) {
                ++c;
            }
            // Both lists are sorted by column, so search only moves forward and a row is matched
            // in one sweep.
            const int length = c - start;
            // Runs of one row come left to right, as did those of the row above.
            while (search < previousEnd && out[search].column < start) {
                ++search;
            }
            if (search < previousEnd && out[search].column == start &&
                out[search].columns == length && out[search].row + out[search].rows == r) {
                // Grown downward: it still ends on this row, so it moves to this row's list.
                Block grown = out[search];
                grown.rows += 1;
                out[search].rows = -1;  // taken
                // The grown block is a copy because push_back may move the vector's storage.
                // Appending it keeps this row's list in column order for the next row.
                out.push_back(grown);
                ++search;
            } else {
                out.push_back(Block{start, r, length, 1});
            }
        }
    }
    // Taken blocks are removed only here; erasing them earlier would shift the positions that
    // rowStart and search rely on.
    out.erase(std::remove_if(out.begin(), out.end(), [](const Block& b) { return b.rows < 0; }),
              out.end());
}

// A frame copied as Tiled shows a flipped cell: swapped across its diagonal first, then mirrored
// left to right, then top to bottom. A frame that is not square is only mirrored (Tiled turns
// such a tile outside its cell; the game keeps every tile inside its own).
void copyFlipped(platform::Image& to, const platform::Image& sheet, const FlxTileLayout& layout,
                 int frame, uint8_t flip, int dx, int dy) {
    const int w = layout.tileWidth;
    const int h = layout.tileHeight;
    const int fx = layout.frameX(frame);
    const int fy = layout.frameY(frame);
    const bool diagonal = (flip & FlxTileLayout::FLIP_DIAGONAL) != 0 && w == h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Undo the flips in the opposite order to find the sheet's pixel.
            int sx = (flip & FlxTileLayout::FLIP_HORIZONTAL) != 0 ? w - 1 - x : x;
            int sy = (flip & FlxTileLayout::FLIP_VERTICAL) != 0 ? h - 1 - y : y;
            if (diagonal) {
                std::swap(sx, sy);
            }
            if (fx + sx < sheet.width() && fy + sy < sheet.height()) {
                to.setPixel(dx + x, dy + y, sheet.getPixel(fx + sx, fy + sy));
            }
        }
    }
}

}  // namespace

void FlxTileChunks::compose(Chunk& chunk, int chunkColumn, int chunkRow,
                            platform::Renderer& renderer, FlxGraphic& sheet,
                            const std::vector<int>& data, const std::vector<uint8_t>& flips,
                            const FlxTileLayout& layout) {
    const int col0 = chunkColumn * CHUNK;
    const int row0 = chunkRow * CHUNK;
    const int columns = std::min(CHUNK, layout.widthInTiles - col0);
    const int rows = std::min(CHUNK, layout.heightInTiles - row0);
    looks_.assign(static_cast<size_t>(columns * rows), EMPTY);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            looks_[static_cast<size_t>(r * columns + c)] = lookOf(data, layout, col0 + c, row0 + r);
        }
    }
    chunk.composed = true;
    coverWithBlocks(looks_, columns, rows, OPAQUE, chunk.opaque.blocks);
    coverWithBlocks(looks_, columns, rows, BLENDED, chunk.blended.blocks);
    composePart(chunk.opaque, OPAQUE, columns, col0, row0, renderer, sheet, data, flips, layout);
    composePart(chunk.blended, BLENDED, columns, col0, row0, renderer, sheet, data, flips, layout);
}

void FlxTileChunks::composePart(Part& part, Look look, int columns, int col0, int row0,
                                platform::Renderer& renderer, FlxGraphic& sheet,
                                const std::vector<int>& data, const std::vector<uint8_t>& flips,
                                const FlxTileLayout& layout) {
    if (part.blocks.empty()) {
        part.texture.reset();
        return;
    }
    // The texture covers the blocks' bounding box only.
    int c0 = CHUNK, r0 = CHUNK, c1 = -1, r1 = -1;
    for (const Block& b : part.blocks) {
        c0 = std::min(c0, b.column);
        r0 = std::min(r0, b.row);
        c1 = std::max(c1, b.column + b.columns - 1);
        r1 = std::max(r1, b.row + b.rows - 1);
    }
    part.column0 = c0;
    part.row0 = r0;
    const int w = (c1 - c0 + 1) * layout.tileWidth;
    const int h = (r1 - r0 + 1) * layout.tileHeight;
    if (scratch_.width() != w || scratch_.height() != h) {
        scratch_ = platform::Image(w, h, true, 0);
    } else {
        scratch_.fillRect(0, 0, w, h, 0);
    }
    const platform::Image& tiles = sheet.bitmap();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (looks_[static_cast<size_t>(r * columns + c)] != look) {
                continue;
            }
            const size_t cell =
                static_cast<size_t>(row0 + r) * static_cast<size_t>(layout.widthInTiles) +
                static_cast<size_t>(col0 + c);
            const int frame = data[cell] - layout.startingIndex;
            const uint8_t flip = flips.empty() ? 0 : flips[cell];
            const int dx = (c - c0) * layout.tileWidth;
            const int dy = (r - r0) * layout.tileHeight;
            if (flip == 0) {
                scratch_.copyPixels(tiles, layout.frameX(frame), layout.frameY(frame),
                                    layout.tileWidth, layout.tileHeight, dx, dy);
            } else {
                copyFlipped(scratch_, tiles, layout, frame, flip, dx, dy);
            }
        }
    }
    if (part.texture && part.texture->width() == w && part.texture->height() == h) {
        renderer.updateTexture(*part.texture, scratch_);
    } else {
        part.texture = renderer.createTexture(scratch_);
    }
}

void FlxTileChunks::draw(platform::Renderer& renderer, FlxGraphic& sheet,
                         const std::vector<int>& data, const std::vector<uint8_t>& flips,
                         const FlxTileLayout& layout, double ox, double oy, int c0, int r0, int c1,
                         int r1, float alpha) {
    if (layout.widthInTiles <= 0 || layout.heightInTiles <= 0 || layout.tileWidth <= 0 ||
        layout.tileHeight <= 0 || layout.sheetFrames <= 0 ||
        data.size() !=
            static_cast<size_t>(layout.widthInTiles) * static_cast<size_t>(layout.heightInTiles)) {
        return;
    }
    if (owner_ != &renderer) {
        dropTextures();
        owner_ = &renderer;
    }
    if (chunks_.empty()) {
        chunkColumns_ = (layout.widthInTiles + CHUNK - 1) / CHUNK;
        chunkRows_ = (layout.heightInTiles + CHUNK - 1) / CHUNK;
        chunks_.resize(static_cast<size_t>(chunkColumns_) * static_cast<size_t>(chunkRows_));
    }
    refreshFrames(sheet, layout);
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, layout.widthInTiles - 1);
    r1 = std::min(r1, layout.heightInTiles - 1);
    if (c0 > c1 || r0 > r1) {
        return;
    }
    platform::DrawQuad q;
    auto drawPart = [&](const Part& part, int col0, int row0, bool opaque) {
        if (!part.texture) {
            return;
        }
        for (const Block& b : part.blocks) {
            // The block's part in view, in map cells.
            const int bc0 = std::max(col0 + b.column, c0);
            const int br0 = std::max(row0 + b.row, r0);
            const int bc1 = std::min(col0 + b.column + b.columns - 1, c1);
            const int br1 = std::min(row0 + b.row + b.rows - 1, r1);
            if (bc0 > bc1 || br0 > br1) {
                continue;
            }
            q.srcX = (bc0 - col0 - part.column0) * layout.tileWidth;
            q.srcY = (br0 - row0 - part.row0) * layout.tileHeight;
            q.srcW = (bc1 - bc0 + 1) * layout.tileWidth;
            q.srcH = (br1 - br0 + 1) * layout.tileHeight;
            q.dstX = static_cast<float>(ox + static_cast<double>(bc0) * layout.tileWidth);
            q.dstY = static_cast<float>(oy + static_cast<double>(br0) * layout.tileHeight);
            q.dstW = static_cast<float>(q.srcW);
            q.dstH = static_cast<float>(q.srcH);
            q.opaque = opaque;
            q.alpha = alpha;
            renderer.draw(*part.texture, q);
        }
    };
    // Every chunk's opaque tiles first, then the see-through ones: no two blocks share a cell,
    // so the order changes no pixel, and rows of opaque tiles are whole before anything is
    // blended over their neighbours.
    for (const bool opaque : {true, false}) {
        for (int cr = r0 / CHUNK; cr <= r1 / CHUNK; ++cr) {
            for (int cc = c0 / CHUNK; cc <= c1 / CHUNK; ++cc) {
                Chunk& chunk =
                    chunks_[static_cast<size_t>(cr) * static_cast<size_t>(chunkColumns_) +
                            static_cast<size_t>(cc)];
                if (!chunk.composed) {
                    compose(chunk, cc, cr, renderer, sheet, data, flips, layout);
                }
                drawPart(opaque ? chunk.opaque : chunk.blended, cc * CHUNK, cr * CHUNK, opaque);
            }
        }
    }
}

}  // namespace flixel
