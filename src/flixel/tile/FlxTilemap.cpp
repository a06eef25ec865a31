/*
 * Keeps a grid of tile values with its sheet, stops moving bodies against the solid cells and
 * draws the cells in view. Loading fills the grid, and every later change to tiles, flips or sheet
 * spacing both marks the composed chunks stale and takes a new revision number, which is how
 * cached results notice the change. Collision turns a body's motion into a cell range, sweeps x
 * and then y, and falls back on a diagonal sweep when neither stops it. Drawing and the search for
 * bands not hidden by opaque tiles share one placement on screen, so both speak of the same
 * pixels. Flips and sheet spacing have to be set after loading, which clears them.
 */
#include "flixel/tile/FlxTilemap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/math/FlxMath.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/tile/CellSpan.h"
#include "platform/Renderer.h"

namespace flixel {

namespace {

// The counter is shared by all maps, so a number is not handed out twice: a map created at the
// address of a destroyed one cannot match a cache key made for the old one.
uint64_t nextTilesRevision() {
    static uint64_t last = 0;
    return ++last;
}

}  // namespace

namespace {

using FlxMath::snap;

// Tests the previous position as well, because the sweeps build their box from both ends of the
// motion and one NaN or infinity would spoil it.
bool finite(const FlxObject& o) {
    return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.last.x) &&
           std::isfinite(o.last.y) && std::isfinite(o.width) && std::isfinite(o.height);
}

// Velocity after being stopped by the (static) map.
double stopped(double velocity, double elasticity) {
    // A velocity of 200 with elasticity 0.5 comes back as -100. Zero is handled apart because -200
    // * 0 would give negative zero.
    return elasticity == 0 ? 0.0 : -velocity * elasticity;
}

}  // namespace

// The map is the fixed side of a collision: the separation code below only ever changes the other
// object's position and velocity.
FlxTilemap::FlxTilemap() {
    flixelType = FlxType::TILEMAP;
    immovable = true;
    moves = false;
}

// Replaces the whole map. `values` holds the rows one after another and must have exactly w * h
// entries; otherwise the map ends up with no cells, which the collision and drawing code treat as
// nothing there.
FlxTilemap& FlxTilemap::loadMapFromArray(const std::vector<int>& values, int w, int h,
                                         const std::string& sheetPath, int tw, int th,
                                         FlxTilemapAutoTiling /*autoTile*/, int startingIndex,
                                         int drawIndex, int collideIndex) {
    sheet_ = FlxG::bitmap.fromFile(sheetPath);
    // Without a tile width the sheet is read as one strip of square tiles: a 64x16 sheet gives tw
    // = 16, then th = 16, so 4 columns and 4 frames.
    if (tw <= 0) {
        tw = sheet_->height();
    }
    if (th <= 0) {
        th = tw;
    }
    tileWidth = tw;
    tileHeight = th;
    startingIndex_ = startingIndex;
    drawIndex_ = drawIndex;
    collideIndex_ = collideIndex;
    sheetMargin_ = 0;
    sheetSpacing_ = 0;
    // At least one column, since the layout divides by this number to find a frame. The frame
    // count below is not raised, so a sheet narrower than a tile has 0 frames and nothing is
    // drawn.
    sheetColumns_ = std::max(1, sheet_->width() / tw);
    sheetFrames_ = (sheet_->width() / tw) * (sheet_->height() / th);
    flips_.clear();

    // Multiplied as long long so that large sizes do not overflow an int. The signs are tested
    // separately because -2 * -3 would match a list of six values.
    const long long cells = static_cast<long long>(w) * static_cast<long long>(h);
    if (w <= 0 || h <= 0 || cells != static_cast<long long>(values.size())) {
        widthInTiles = 0;
        heightInTiles = 0;
        data_.clear();
    } else {
        widthInTiles = w;
        heightInTiles = h;
        data_ = values;
    }
    width = static_cast<double>(widthInTiles) * tileWidth;
    height = static_cast<double>(heightInTiles) * tileHeight;
    // The map counts as not having moved, so its new position does not enter the relative motion
    // that the sweeps compute.
    last.set(x, y);
    // The chunks were laid out for the old map's size, so they are dropped rather than only
    // marked.
    chunks_.reset();
    tilesRevision_ = nextTilesRevision();
    return *this;
}

// Holds one byte per cell in the order of the tile values. A list of the wrong length, or with no
// flip in it, is stored as empty, so whatever is kept can be indexed by any cell of the map. A
// flip belongs to the cell: setTile() leaves it in place.
void FlxTilemap::setFlips(std::vector<uint8_t> flips) {
    const bool any = std::any_of(flips.begin(), flips.end(), [](uint8_t f) { return f != 0; });
    if (any && flips.size() == data_.size()) {
        flips_ = std::move(flips);
    } else {
        flips_.clear();
    }
    chunks_.reset();
    tilesRevision_ = nextTilesRevision();
}

// Works out the sheet's columns and frames again for a sheet with gaps. Needs a loaded sheet and
// tile size; a negative margin or spacing leaves everything as it was.
void FlxTilemap::setSheetSpacing(int margin, int spacing) {
    if (sheet_ == nullptr || tileWidth <= 0 || tileHeight <= 0 || margin < 0 || spacing < 0) {
        return;
    }
    sheetMargin_ = margin;
    sheetSpacing_ = spacing;
    // As Tiled counts a sheet's frames: the margin on the far side may be missing.
    const long long columns =
        (static_cast<long long>(sheet_->width()) - margin + spacing) / (tileWidth + spacing);
    // Adding one spacing makes up for the last frame having no gap after it. With 16-pixel tiles,
    // margin 1 and spacing 1, four frames take 1 + 4 * 16 + 3 = 68 pixels, and (68 - 1 + 1) / 17
    // gives 4.
    const long long rows =
        (static_cast<long long>(sheet_->height()) - margin + spacing) / (tileHeight + spacing);
    // A sheet too small for one frame keeps a column count of 1 for the divisions but gets 0
    // frames.
    sheetColumns_ = static_cast<int>(std::max(1LL, columns));
    sheetFrames_ = static_cast<int>(std::max(0LL, columns) * std::max(0LL, rows));
    chunks_.reset();
    tilesRevision_ = nextTilesRevision();
}

// Limits the camera to the map less `border` tiles on each side. A 40x30 map of 16-pixel tiles
// with border 1 gives a 608x448 area starting 16 pixels inside the map; a negative border widens
// it.
void FlxTilemap::follow(FlxCamera* camera, int border, bool updateWorld) {
    const double bx = x + static_cast<double>(border) * tileWidth;
    const double by = y + static_cast<double>(border) * tileHeight;
    const double bw = width - 2.0 * border * tileWidth;
    const double bh = height - 2.0 * border * tileHeight;
    if (camera == nullptr) {
        camera = FlxG::camera;
    }
    if (camera != nullptr) {
        camera->setScrollBoundsRect(bx, by, bw, bh, updateWorld);
    } else if (updateWorld) {
        // With no camera at all the world bounds are still set, if asked for.
        FlxG::worldBounds.set(bx, by, bw, bh);
    }
}

// Outside the map the answer is 0, which a cell inside may hold too, so a caller that must tell
// them apart has to check the range itself.
int FlxTilemap::getTile(int column, int row) const {
    if (column < 0 || row < 0 || column >= widthInTiles || row >= heightInTiles) {
        return 0;
    }
    return data_[static_cast<size_t>(row) * static_cast<size_t>(widthInTiles) +
                 static_cast<size_t>(column)];
}

// Only the chunk holding the cell is composed again. The revision moves on even when the value is
// the same as before.
void FlxTilemap::setTile(int column, int row, int value) {
    if (column < 0 || row < 0 || column >= widthInTiles || row >= heightInTiles) {
        return;
    }
    data_[static_cast<size_t>(row) * static_cast<size_t>(widthInTiles) +
          static_cast<size_t>(column)] = value;
    chunks_.invalidate(column, row);
    tilesRevision_ = nextTilesRevision();
}

// Has its own range test because getTile() answers 0 outside, which would count as solid with a
// collide index of 0 or less. Cells beyond the map are open, so the outer faces of border tiles
// can stop a body.
bool FlxTilemap::isSolidTile(int column, int row) const {
    if (column < 0 || row < 0 || column >= widthInTiles || row >= heightInTiles) {
        return false;
    }
    return getTile(column, row) >= collideIndex_;
}

bool FlxTilemap::overlapsRect(const FlxRect& rect) const {
    return anySolidIn(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// Takes edges in world coordinates. A box that only touches a tile does not count: with the map at
// 0 and 16-pixel tiles, a right edge at 32 reaches column 1, not column 2.
bool FlxTilemap::anySolidIn(double left, double top, double right, double bottom) const {
    int c0 = 0;
    int r0 = 0;
    int c1 = 0;
    int r1 = 0;
    if (!cellRange(left, top, right, bottom, c0, r0, c1, r1)) {
        return false;
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (isSolidTile(c, r)) {
                return true;
            }
        }
    }
    return false;
}

// Turns a box in world coordinates into inclusive cell ranges clipped to the map. With the map at
// 0 and 16-pixel tiles, 20 to 48 becomes 1.25 to 3, so columns 1 to 2. The outputs are meaningful
// only when it returns true: an early refusal leaves them untouched.
bool FlxTilemap::cellRange(double left, double top, double right, double bottom, int& c0, int& r0,
                           int& c1, int& r1) const {
    if (data_.empty() || tileWidth <= 0 || tileHeight <= 0 || !std::isfinite(left) ||
        !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return false;
    }
    // The reciprocals are kept between calls and compared with the tile size each time, so a new
    // size is picked up without any other step.
    if (tileWidth != inverseOf_[0] || tileHeight != inverseOf_[1]) {
        inverseOf_[0] = tileWidth;
        inverseOf_[1] = tileHeight;
        inverse_[0] = 1.0 / tileWidth;
        inverse_[1] = 1.0 / tileHeight;
    }
    cellSpanByInverse(left - x, right - x, inverse_[0], widthInTiles, c0, c1);
    cellSpanByInverse(top - y, bottom - y, inverse_[1], heightInTiles, r0, r1);
    return c0 <= c1 && r0 <= r1;
}

// Stops the body at the nearest open vertical face its motion crossed, then puts it flush against
// that face. Moving right, it looks for the smallest left edge; moving left, for the largest right
// edge.
bool FlxTilemap::separateTilesX(FlxObject* o) {
    // Motion relative to the map. With none there is no direction to push back in, so a body
    // already inside a wall is left where it is.
    const double dx = (o->x - o->last.x) - (x - last.x);
    if (dx == 0) {
        return false;
    }
    const int side = dx > 0 ? FlxDirection::RIGHT : FlxDirection::LEFT;
    if (!(o->allowCollisions & side)) {
        return false;
    }
    // The box swept along x at the previous height: a body resting on a floor never touches the
    // side of the next floor tile, and a fast one cannot skip a wall.
    int c0, r0, c1, r1;
    if (!cellRange(std::min(o->x, o->last.x), o->last.y, std::max(o->x, o->last.x) + o->width,
                   o->last.y + o->height, c0, r0, c1, r1)) {
        return false;
    }
    // A body that moved 6 pixels can have gone at most 6 deep into a face it crossed now, plus the
    // bias. Anything deeper was behind the face before, and pulling the body back to it would be a
    // jump.
    const double maxOverlap = std::abs(dx) + SEPARATE_BIAS;
    bool found = false;
    double edge = 0;
    int faceTop = 0;  // the rows of the face tiles met, at that edge
    int faceBottom = 0;
    int faceColumn = 0;
    // Keeps the nearest edge and the span of rows that share it; a nearer edge starts the span
    // afresh. Comparing edges with == works because tiles of one column compute theirs from the
    // same numbers.
    auto meet = [&](double tileEdge, bool nearer, int r, int c) {
        if (!found || nearer) {
            edge = tileEdge;
            faceTop = faceBottom = r;
            faceColumn = c;
            found = true;
        } else if (tileEdge == edge) {
            faceTop = std::min(faceTop, r);
            faceBottom = std::max(faceBottom, r);
        }
    };
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // Only faces with open space beside them stop a body: seams inside a wall do not.
            if (!isSolidTile(c, r) || isSolidTile(dx > 0 ? c - 1 : c + 1, r)) {
                continue;
            }
            if (dx > 0) {
                const double tileLeft = x + static_cast<double>(c) * tileWidth;
                const double overlap = o->x + o->width - tileLeft;
                if (overlap > 0 && overlap <= maxOverlap) {
                    meet(tileLeft, tileLeft < edge, r, c);
                }
            } else {
                const double tileRight = x + static_cast<double>(c + 1) * tileWidth;
                const double overlap = tileRight - o->x;
                if (overlap > 0 && overlap <= maxOverlap) {
                    meet(tileRight, tileRight > edge, r, c);
                }
            }
        }
    }
    if (!found) {
        return false;
    }
    // The face was met at the previous height. A body whose vertical motion has since carried it
    // wholly past the face's end stays at the end of it, so it is not left stopped against
    // nothing.
    const int beside = dx > 0 ? faceColumn - 1 : faceColumn + 1;
    auto isFace = [&](int r) { return isSolidTile(faceColumn, r) && !isSolidTile(beside, r); };
    // Widens the span to the whole unbroken face, beyond the rows the old box touched. Without
    // this a body sliding down a tall wall would be held at the last row it had met.
    while (faceTop > 0 && isFace(faceTop - 1)) {
        --faceTop;
    }
    while (faceBottom + 1 < heightInTiles && isFace(faceBottom + 1)) {
        ++faceBottom;
    }
    const double faceTopY = y + static_cast<double>(faceTop) * tileHeight;
    const double faceBottomY = y + static_cast<double>(faceBottom + 1) * tileHeight;
    // Example: the face starts at 64 and a body 16 high goes from y = 60 to 40. Its bottom, 56, is
    // above the face, so it is set to 48, just touching the end.
    if (o->y + o->height < faceTopY && o->y < o->last.y) {
        o->y = faceTopY - o->height;
    } else if (o->y > faceBottomY && o->y > o->last.y) {
        o->y = faceBottomY;
    }
    // A box 10 wide at x = 25 overlaps a tile edge at 32 by 3 and goes back to 22.
    o->x = dx > 0 ? edge - o->width : edge;
    o->velocity.x = stopped(o->velocity.x, o->elasticity);
    o->touching |= side;
    // The map records the opposite side, as it was touched from there.
    touching |= dx > 0 ? FlxDirection::LEFT : FlxDirection::RIGHT;
    return true;
}

// The same search for floors and ceilings. It reads the current x, so it has to run after the x
// sweep: with the uncorrected x, a body pushed into a wall could be caught on top of the wall's
// tiles.
bool FlxTilemap::separateTilesY(FlxObject* o) {
    const double dy = (o->y - o->last.y) - (y - last.y);
    if (dy == 0) {
        return false;
    }
    const int side = dy > 0 ? FlxDirection::DOWN : FlxDirection::UP;
    if (!(o->allowCollisions & side)) {
        return false;
    }
    // The box at its (already separated) x, swept along y.
    int c0, r0, c1, r1;
    if (!cellRange(o->x, std::min(o->y, o->last.y), o->x + o->width,
                   std::max(o->y, o->last.y) + o->height, c0, r0, c1, r1)) {
        return false;
    }
    const double maxOverlap = std::abs(dy) + SEPARATE_BIAS;
    bool found = false;
    double edge = 0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // Going down only an open top stops the body, going up only an open bottom, so tiles
            // buried in the ground are passed over.
            if (!isSolidTile(c, r) || isSolidTile(c, dy > 0 ? r - 1 : r + 1)) {
                continue;
            }
            if (dy > 0) {
                const double tileTop = y + static_cast<double>(r) * tileHeight;
                const double overlap = o->y + o->height - tileTop;
                // Several rows may qualify after a fast fall; the highest top was reached first
                // and wins.
                if (overlap > 0 && overlap <= maxOverlap && (!found || tileTop < edge)) {
                    edge = tileTop;
                    found = true;
                }
            } else {
                const double tileBottom = y + static_cast<double>(r + 1) * tileHeight;
                const double overlap = tileBottom - o->y;
                if (overlap > 0 && overlap <= maxOverlap && (!found || tileBottom > edge)) {
                    edge = tileBottom;
                    found = true;
                }
            }
        }
    }
    if (!found) {
        return false;
    }
    // A body 16 high at y = 50 has its bottom at 66; a floor at 64 puts it back to 48.
    o->y = dy > 0 ? edge - o->height : edge;
    o->velocity.y = stopped(o->velocity.y, o->elasticity);
    o->touching |= side;
    touching |= dy > 0 ? FlxDirection::UP : FlxDirection::DOWN;
    return true;
}

// One sweep over the motion from `last` to the present position, overwriting both flags. The x
// sweep sees only the old height and the y sweep only the new x, so a diagonal path can cross a
// tile that lies in neither strip; the corner test is for that.
void FlxTilemap::separatePass(FlxObject* object, bool& hitX, bool& hitY) {
    const FlxPoint start = object->last;
    hitX = separateTilesX(object);
    hitY = separateTilesY(object);
    if (!hitX && !hitY && object->x != start.x && object->y != start.y) {
        separateCorner(object, hitX, hitY);
    }
}

namespace {

// Which face of a tile stops a fast mover: none, a vertical face (the x motion stops) or a
// horizontal one (the y motion stops).
enum class StopAxis { None, X, Y };

// When, as a fraction of the motion, a moving span [lo, lo + size] starts and stops sharing
// length with [a, b]. A span that does not move overlaps for all time or never.
bool spanTimes(double lo, double size, double d, double a, double b, double& enter, double& exit) {
    // Example: a span from 0 to 10 moving by 20 towards [16, 32] enters at (16 - 10) / 20 = 0.3
    // and leaves at 32 / 20 = 1.6, after the motion has ended.
    if (d > 0) {
        enter = (a - (lo + size)) / d;
        exit = (b - lo) / d;
    } else if (d < 0) {
        enter = (b - lo) / d;
        exit = (a - (lo + size)) / d;
    } else {
        if (!(lo + size > a && lo < b)) {
            return false;
        }
        // Far outside any real time, so the other axis alone decides when the two boxes meet.
        enter = -1e300;
        exit = 1e300;
    }
    return true;
}

}  // namespace

// Finds the solid tile that the box enters earliest on its straight path, stops the body at one
// face of it and lets the other axis run on through its own sweep. It expects a body that neither
// sweep has moved yet.
void FlxTilemap::separateCorner(FlxObject* o, bool& hitX, bool& hitY) {
    const FlxPoint start = o->last;
    const double dx = (o->x - start.x) - (x - last.x);
    const double dy = (o->y - start.y) - (y - last.y);
    int c0, r0, c1, r1;
    if (!cellRange(std::min(o->x, start.x), std::min(o->y, start.y),
                   std::max(o->x, start.x) + o->width, std::max(o->y, start.y) + o->height, c0, r0,
                   c1, r1)) {
        return;
    }
    // Starting at 1 leaves out tiles reached only at the very end of the motion or later. Of tiles
    // entered at the same moment, the first one scanned is kept.
    double best = 1;
    StopAxis bestAxis = StopAxis::None;
    double bestFace = 0;
    double bestLeft = 0;  // the tile whose face took the stop
    double bestTop = 0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (!isSolidTile(c, r)) {
                continue;
            }
            const double tl = x + static_cast<double>(c) * tileWidth;
            const double tt = y + static_cast<double>(r) * tileHeight;
            double ex, xx, ey, xy;
            if (!spanTimes(start.x, o->width, dx, tl, tl + tileWidth, ex, xx) ||
                !spanTimes(start.y, o->height, dy, tt, tt + tileHeight, ey, xy)) {
                continue;
            }
            // The boxes overlap only while both axes do: from the later entry to the earlier exit.
            const double enter = std::max(ex, ey);
            const double exit = std::min(xx, xy);
            // An empty period means the box misses the tile or just brushes its corner. A negative
            // entry means it overlapped before moving, which is not a crossing.
            if (!(enter < exit) || enter < 0 || enter >= best) {
                continue;
            }
            // The face met last is the one crossed; a face against a solid neighbour is a seam
            // inside a wall, so the other face takes the stop.
            const bool openX =
                !isSolidTile(dx > 0 ? c - 1 : c + 1, r) &&
                (o->allowCollisions & (dx > 0 ? FlxDirection::RIGHT : FlxDirection::LEFT));
            const bool openY =
                !isSolidTile(c, dy > 0 ? r - 1 : r + 1) &&
                (o->allowCollisions & (dy > 0 ? FlxDirection::DOWN : FlxDirection::UP));
            const auto open = [&](StopAxis a) { return a == StopAxis::X ? openX : openY; };
            // With ex = 0.3 and ey = 0.5 the columns already overlap when the rows meet, so the
            // body lands on a horizontal face. Equal times count as horizontal too.
            StopAxis axis = ex > ey ? StopAxis::X : StopAxis::Y;
            if (!open(axis)) {
                axis = axis == StopAxis::X ? StopAxis::Y : StopAxis::X;
            }
            if (!open(axis)) {
                continue;
            }
            best = enter;
            bestAxis = axis;
            bestFace = axis == StopAxis::X ? (dx > 0 ? tl : tl + tileWidth)
                                           : (dy > 0 ? tt : tt + tileHeight);
            bestLeft = tl;
            bestTop = tt;
        }
    }
    // A slide along the face ends where the face does: the stop was against this tile, and a
    // body carried wholly past its corner would be left stopped against nothing.
    auto keepOnFace = [](double& pos, double size, double delta, double faceStart, double length) {
        // Corrects only in the direction of motion, leaving the body's corner level with the
        // face's end. Here the face is taken to be one tile long.
        if (delta > 0 && pos > faceStart + length) {
            pos = faceStart + length;
        } else if (delta < 0 && pos + size < faceStart) {
            pos = faceStart - size;
        }
    };
    if (bestAxis == StopAxis::X) {
        o->x = dx > 0 ? bestFace - o->width : bestFace;
        o->velocity.x = stopped(o->velocity.x, o->elasticity);
        o->touching |= dx > 0 ? FlxDirection::RIGHT : FlxDirection::LEFT;
        touching |= dx > 0 ? FlxDirection::LEFT : FlxDirection::RIGHT;
        hitX = true;
        // The rest of the vertical motion slides along the face.
        hitY = separateTilesY(o);
        if (!hitY) {
            keepOnFace(o->y, o->height, dy, bestTop, tileHeight);
        }
    } else if (bestAxis == StopAxis::Y) {
        o->y = dy > 0 ? bestFace - o->height : bestFace;
        o->velocity.y = stopped(o->velocity.y, o->elasticity);
        o->touching |= dy > 0 ? FlxDirection::DOWN : FlxDirection::UP;
        touching |= dy > 0 ? FlxDirection::UP : FlxDirection::DOWN;
        hitY = true;
        // The rest of the horizontal motion slides along the face, at the new height.
        o->last.y = o->y;
        // The x sweep takes its height from last.y, which is set to the new height for this call.
        // With both heights equal, its own correction at a face's end does not apply either.
        hitX = separateTilesX(o);
        // Put back because `last` has to go on marking where the frame's motion began.
        o->last.y = start.y;
        if (!hitX) {
            keepOnFace(o->x, o->width, dx, bestLeft, tileWidth);
        }
    }
}

// Without `separate` it only reports whether the present box covers a solid tile. With it, the
// body is moved out, its velocity and touching flags are changed, and the result says whether the
// map stopped it on either axis.
bool FlxTilemap::overlapsWithCallback(FlxObject* object, bool separate) {
    if (object == nullptr || object == this || data_.empty() || !finite(*object)) {
        return false;
    }
    if (!separate) {
        return overlapsRect(object->getHitbox());
    }
    // Most bodies are in open air: nothing solid anywhere along this frame's motion. (Tested
    // before the body's own flags, which lie further into it: this reads only its box.)
    {
        int c0, r0, c1, r1;
        if (!cellRange(std::min(object->x, object->last.x), std::min(object->y, object->last.y),
                       std::max(object->x, object->last.x) + object->width,
                       std::max(object->y, object->last.y) + object->height, c0, r0, c1, r1)) {
            return false;
        }
        bool anySolid = false;
        for (int r = r0; r <= r1 && !anySolid; ++r) {
            // The cell range is already clipped to the map, so the values are read directly,
            // without the range tests of isSolidTile().
            const int* row =
                data_.data() + static_cast<size_t>(r) * static_cast<size_t>(widthInTiles);
            for (int c = c0; c <= c1 && !anySolid; ++c) {
                anySolid = row[c] >= collideIndex_;
            }
        }
        if (!anySolid) {
            return false;
        }
    }
    if (object->immovable || object->allowCollisions == FlxDirection::NONE) {
        return false;
    }
    const double dx = object->x - object->last.x;
    const double dy = object->y - object->last.y;
    // Half the shorter tile side, but at least one pixel so that tiny tiles do not multiply the
    // steps.
    const double step = std::max(1.0, std::min(tileWidth, tileHeight) / 2.0);
    const double travel = std::max(std::abs(dx), std::abs(dy));
    bool hitX = false;
    bool hitY = false;
    // Motion along one axis is covered in full by a single sweep at any speed, so only long
    // diagonal motion is divided.
    if (dx == 0 || dy == 0 || travel <= step) {
        separatePass(object, hitX, hitY);
        return hitX || hitY;
    }
    // A fast diagonal body moves in short steps, so it cannot cut across the corner of a tile
    // that neither of the one-axis sweeps would see.
    const FlxPoint start = object->last;
    // With 16-pixel tiles the step is 8, so a motion of 30 by 10 takes ceil(3.75) = 4 steps of 7.5
    // by 2.5. The limit is applied before converting to int; past it, steps grow longer instead of
    // more numerous.
    const int steps = static_cast<int>(std::min(1024.0, std::ceil(travel / step)));
    bool blockedX = false;
    bool blockedY = false;
    FlxPoint at = start;
    // Whether a solid tile lies against the side that was stopped (half a pixel beyond it).
    auto onFace = [&](bool stoppedOnY) {
        double l = object->x;
        double t = object->y;
        double r = object->x + object->width;
        double b = object->y + object->height;
        // Along the face the box counts from corner to corner, so that a body resting on the
        // very end of a face is still on it.
        constexpr double corner = 0.01;
        // The box is narrowed to a half-pixel strip outside the stopped side. A falling body with
        // its bottom at 48 is tested from 48 to 48.5. The order matters: `b` is computed from the
        // new `t`, as `r` is from the new `l` below.
        if (stoppedOnY) {
            t = dy > 0 ? b : t - 0.5;
            b = t + 0.5;
            l -= corner;
            r += corner;
        } else {
            l = dx > 0 ? r : l - 0.5;
            r = l + 0.5;
            t -= corner;
            b += corner;
        }
        return anySolidIn(l, t, r, b);
    };
    bool onLastFace = false;
    FlxPoint lastOnFace = start;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // Each step starts where the last one ended after correction, so the sweeps judge overlap
        // by this step's motion alone.
        object->last = at;
        // A stopped axis keeps its corrected position for the rest of the frame; a free one is
        // computed from the start, so rounding does not add up over the steps.
        object->x = blockedX ? at.x : start.x + dx * t;
        object->y = blockedY ? at.y : start.y + dy * t;
        bool sx = false;
        bool sy = false;
        separatePass(object, sx, sy);
        blockedX = blockedX || sx;
        blockedY = blockedY || sy;
        // Stopped on one axis, the body slides along the other, but not past the end of the
        // face that stopped it: it stays at the last place the face was there.
        if (blockedX != blockedY) {
            if (onFace(blockedY)) {
                onLastFace = true;
                lastOnFace.set(object->x, object->y);
            } else if (onLastFace) {
                // Goes back only if an earlier step did find the face; otherwise there is no place
                // to return to and the slide goes on.
                object->x = lastOnFace.x;
                object->y = lastOnFace.y;
                at = lastOnFace;
                break;
            }
        }
        at.set(object->x, object->y);
    }
    // The steps moved `last` along; it is restored so that the body's motion this frame reads as a
    // whole again.
    object->last = start;
    return blockedX || blockedY;
}

void FlxTilemap::update(double elapsed) {
    FlxObject::update(elapsed);
}

// A snapshot by value. seeThroughBands() compares these as part of its cache key, so a changed
// draw index or sheet spacing also makes the cached cells stale.
FlxTileLayout FlxTilemap::layout() const {
    FlxTileLayout l;
    l.widthInTiles = widthInTiles;
    l.heightInTiles = heightInTiles;
    l.tileWidth = tileWidth;
    l.tileHeight = tileHeight;
    l.startingIndex = startingIndex_;
    l.drawIndex = drawIndex_;
    l.sheetColumns = sheetColumns_;
    l.sheetFrames = sheetFrames_;
    l.sheetMargin = sheetMargin_;
    l.sheetSpacing = sheetSpacing_;
    return l;
}

// Gives the map's top-left corner on screen (ox, oy) and the visible area (vx, vy, vw, vh). With x
// = 100, a scroll of 40 and a scroll factor of 0.5, a camera at 0 without shake puts the map at
// 80.
void FlxTilemap::screenPlacement(double& ox, double& oy, double& vx, double& vy, double& vw,
                                 double& vh) const {
    const FlxCamera* camera = FlxG::camera;
    ox = x;
    oy = y;
    vx = 0;
    vy = 0;
    vw = FlxG::renderer != nullptr ? FlxG::renderer->width() : FlxG::width;
    vh = FlxG::renderer != nullptr ? FlxG::renderer->height() : FlxG::height;
    if (camera != nullptr) {
        const FlxPoint shake = camera->shakeOffset();
        ox += camera->x - camera->scroll.x * scrollFactor.x + shake.x;
        oy += camera->y - camera->scroll.y * scrollFactor.y + shake.y;
        vx = camera->x;
        vy = camera->y;
        vw = camera->width;
        vh = camera->height;
    }
    // One rounding for the whole map keeps every tile on the same pixel grid: no seams.
    ox = snap(ox);
    oy = snap(oy);
}

void FlxTilemap::draw() {
    // When other maps stand in for this one, its own tiles are not drawn. Its `visible` switches
    // them all, and each then applies its own conditions.
    if (!shownBy.empty()) {
        if (visible) {
            for (FlxTilemap* look : shownBy) {
                look->draw();
            }
        }
        return;
    }
    platform::Renderer* renderer = FlxG::renderer;
    if (renderer == nullptr || sheet_ == nullptr || data_.empty() || !visible ||
        sheetFrames_ <= 0) {
        return;
    }
    double ox, oy, vx, vy, vw, vh;
    screenPlacement(ox, oy, vx, vy, vw, vh);
    // Adding x cancels the subtraction made inside cellRange(). With ox = -40 and a view starting
    // at 0, the left edge lies 40 pixels into the map, in column 2 for 16-pixel tiles.
    int c0, r0, c1, r1;
    // cellRange works in map coordinates; express the view in them.
    const bool any =
        cellRange(vx - ox + x, vy - oy + y, vx + vw - ox + x, vy + vh - oy + y, c0, r0, c1, r1);
    if (!any) {
        return;
    }
    chunks_.draw(*renderer, *sheet_, data_, flips_, layout(), ox, oy, c0, r0, c1, r1,
                 static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

// Fills `bands`, top to bottom, with the parts of `rect` (in screen pixels) where something behind
// the layers may show. It errs towards showing: each row gives one span from its first to its last
// open cell, hidden cells between them included. When the layers cannot be judged together, the
// whole of `rect` is returned as one band.
void FlxTilemap::seeThroughBands(const std::vector<FlxTilemap*>& layers, const FlxRect& rect,
                                 std::vector<FlxRect>& bands, size_t maxBands,
                                 FlxHiddenCells* cache) {
    bands.clear();
    // Written as a negated test so that a NaN size is turned away too.
    if (!(rect.width > 0 && rect.height > 0)) {
        return;
    }
    // The layers that hide anything, which must share one grid on screen to be read together.
    constexpr size_t MOST_LAYERS = 8;
    std::array<const FlxTilemap*, MOST_LAYERS> hiding{};
    std::array<FlxTileLayout, MOST_LAYERS> layouts{};
    size_t count = 0;
    double ox = 0, oy = 0;
    for (FlxTilemap* layer : layers) {
        // Such a layer hides nothing, so leaving it out loses no cover. The negated alpha test
        // also skips NaN.
        if (layer == nullptr || layer->sheet_ == nullptr || layer->data_.empty() ||
            !layer->visible || !layer->exists || layer->sheetFrames_ <= 0 || !(layer->alpha >= 1)) {
            continue;
        }
        if (!layer->shownBy.empty()) {
            bands.push_back(rect);  // drawn by others, maybe elsewhere: nothing is known hidden
            return;
        }
        double lx, ly, vx, vy, vw, vh;
        layer->screenPlacement(lx, ly, vx, vy, vw, vh);
        if (count == 0) {
            ox = lx;
            oy = ly;
        } else {
            const FlxTilemap& first = *hiding[0];
            if (count == MOST_LAYERS || lx != ox || ly != oy ||
                layer->tileWidth != first.tileWidth || layer->tileHeight != first.tileHeight ||
                layer->widthInTiles != first.widthInTiles ||
                layer->heightInTiles != first.heightInTiles) {
                bands.push_back(rect);  // not one grid: nothing is known to be hidden
                return;
            }
        }
        // Has to come before any opaqueCell() call, which reads the per-frame table this fills.
        layer->chunks_.prepare(*layer->sheet_, layer->layout());
        layouts[count] = layer->layout();
        hiding[count++] = layer;
    }
    if (count == 0) {
        bands.push_back(rect);
        return;
    }
    const FlxTilemap& grid = *hiding[0];
    FlxHiddenCells once;
    FlxHiddenCells& hidden = cache != nullptr ? *cache : once;
    // The key holds no screen position, since the tables count in cells: a scrolling camera goes
    // on using them. Without a cache `once` has no keys, so the tables are built on each call.
    bool same = hidden.keys_.size() == count;
    for (size_t i = 0; i < count && same; ++i) {
        same = hidden.keys_[i] == FlxHiddenCells::Key{hiding[i], hiding[i]->tilesRevision_,
                                                      hiding[i]->sheet_,
                                                      hiding[i]->sheet_->revision(), layouts[i]};
    }
    if (!same) {
        hidden.keys_.clear();
        for (size_t i = 0; i < count; ++i) {
            hidden.keys_.push_back(FlxHiddenCells::Key{hiding[i], hiding[i]->tilesRevision_,
                                                       hiding[i]->sheet_,
                                                       hiding[i]->sheet_->revision(), layouts[i]});
        }
        const int columns = grid.widthInTiles;
        const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(grid.heightInTiles);
        hidden.columns_ = columns;
        // For each cell, the nearest open cell at or to its right (`columns` if none) and at or to
        // its left (-1 if none). In a row of six with only 1 and 4 open, nextOpen_ is 1, 1, 4, 4,
        // 4, 6 and lastOpen_ is -1, 1, 1, 1, 4, 4.
        hidden.nextOpen_.assign(cells, columns);
        hidden.lastOpen_.assign(cells, -1);
        for (int r = 0; r < grid.heightInTiles; ++r) {
            const size_t row = static_cast<size_t>(r) * static_cast<size_t>(columns);
            // One opaque tile in any of the layers is enough to hide the cell.
            auto hides = [&](int c) {
                for (size_t i = 0; i < count; ++i) {
                    if (hiding[i]->chunks_.opaqueCell(hiding[i]->data_, layouts[i], c, r)) {
                        return true;
                    }
                }
                return false;
            };
            int last = -1;
            for (int c = 0; c < columns; ++c) {
                last = hides(c) ? last : c;
                hidden.lastOpen_[row + static_cast<size_t>(c)] = last;
            }
            int next = columns;
            for (int c = columns - 1; c >= 0; --c) {
                // A cell is open when it is its own last open cell.
                next = hidden.lastOpen_[row + static_cast<size_t>(c)] == c ? c : next;
                hidden.nextOpen_[row + static_cast<size_t>(c)] = next;
            }
        }
    }
    const double right = rect.x + rect.width;
    const double bottom = rect.y + rect.height;
    const double mapRight = ox + grid.width;
    const double mapBottom = oy + grid.height;
    // Clips a strip to `rect` and drops it if nothing is left. Calls must go from top to bottom,
    // since only the latest band is considered for joining.
    auto addBand = [&](double l, double t, double r, double b) {
        l = std::max(l, rect.x);
        t = std::max(t, rect.y);
        r = std::min(r, right);
        b = std::min(b, bottom);
        if (l >= r || t >= b) {
            return;
        }
        if (!bands.empty() && bands.back().y + bands.back().height == t) {
            // Rows that follow on join one band.
            FlxRect& last = bands.back();
            // The joined band spans both widths, so it may take in hidden cells of either row.
            const double nl = std::min(last.x, l);
            const double nr = std::max(last.x + last.width, r);
            last = FlxRect(nl, last.y, nr - nl, b - last.y);
            return;
        }
        bands.push_back(FlxRect(l, t, r - l, b - t));
    };
    addBand(rect.x, rect.y, right, oy);  // above the map
    int c0, r0, c1, r1;
    if (grid.cellRange(rect.x - ox + grid.x, rect.y - oy + grid.y, right - ox + grid.x,
                       bottom - oy + grid.y, c0, r0, c1, r1)) {
        const bool leftOpen = rect.x < ox;
        const bool rightOpen = right > mapRight;
        for (int r = r0; r <= r1; ++r) {
            const size_t row = static_cast<size_t>(r) * static_cast<size_t>(hidden.columns_);
            // Two lookups replace a scan of the row. In the six-cell row above, a view of columns
            // 2 to 5 gives 4 and 4, while one of columns 2 to 3 gives 4, beyond the view, so all
            // of it is hidden.
            int first = hidden.nextOpen_[row + static_cast<size_t>(c0)];
            int last = hidden.lastOpen_[row + static_cast<size_t>(c1)];
            if (first > c1) {
                first = last = -1;  // every cell of the row in view is hidden
            }
            const double top = oy + static_cast<double>(r) * grid.tileHeight;
            const double rowBottom = top + grid.tileHeight;
            if (first >= 0 || leftOpen || rightOpen) {
                // Where `rect` sticks out to the left of the map, that strip is open and the span
                // starts there. A fully hidden row open only on the right starts at the map's
                // right edge.
                const double l =
                    leftOpen ? rect.x
                             : (first >= 0 ? ox + static_cast<double>(first) * grid.tileWidth
                                           : mapRight);
                const double rr =
                    rightOpen
                        ? right
                        : (last >= 0 ? ox + static_cast<double>(last + 1) * grid.tileWidth : ox);
                addBand(l, top, rr, rowBottom);
            }
        }
    } else if (rect.y < mapBottom && bottom > oy) {
        // Beside the map, level with it.
        addBand(rect.x, std::max(rect.y, oy), right, std::min(bottom, mapBottom));
    }
    addBand(rect.x, mapBottom, right, bottom);  // below the map
    // Too many bands: the two with the smallest gap between them become one.
    while (bands.size() > std::max<size_t>(maxBands, 1)) {
        size_t best = 0;
        double bestGap = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            // For bands at 0 to 16, 32 to 48 and 100 to 116 the gaps are 16 and 52, so the first
            // two become 0 to 48. Of equal gaps the upper one is closed. A limit of 0 is treated
            // as 1.
            const double gap = bands[i + 1].y - (bands[i].y + bands[i].height);
            if (gap < bestGap) {
                bestGap = gap;
                best = i;
            }
        }
        const FlxRect a = bands[best];
        const FlxRect b = bands[best + 1];
        const double l = std::min(a.x, b.x);
        const double r = std::max(a.x + a.width, b.x + b.width);
        bands[best] = FlxRect(l, a.y, r - l, b.y + b.height - a.y);
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
}

}  // namespace flixel
