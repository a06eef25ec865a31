#include "flixel/FlxSprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/math/FlxAngle.h"
#include "flixel/math/FlxMath.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "platform/Renderer.h"

namespace flixel {

namespace {

using FlxMath::snap;

uint64_t placed = 0;

std::string sizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Where a sprite's frame lands on screen, in whole pixels, ready for the renderer.
struct Placement {
    platform::DrawQuad quad;
    // Bounds of the rotated picture, set whenever place() succeeds. Not cleared before: the
    // clearing of the whole struct as one block was a tenth of a sprite's draw.
    double left, top, right, bottom;
};

}  // namespace

FlxSprite::FlxSprite(double px, double py, const std::string& graphicPath) : FlxObject(px, py) {
    if (!graphicPath.empty()) {
        loadGraphic(graphicPath);
    }
}

FlxSprite& FlxSprite::loadGraphic(const std::string& path, bool animated, int fw, int fh) {
    setGraphic(FlxG::bitmap.fromFile(path), path, animated, fw, fh);
    return *this;
}

FlxSprite& FlxSprite::loadGraphic(FlxGraphic* graphic, bool animated, int fw, int fh) {
    if (graphic == nullptr) {
        // Refused here because the next step already asks the graphic for its key.
        throw AssetError("(no graphic)", "loadGraphic was given no graphic");
    }
    setGraphic(graphic, graphic->key(), animated, fw, fh);
    return *this;
}

FlxSprite& FlxSprite::makeGraphic(int w, int h, uint32_t c, bool unique, const std::string& key) {
    if (w <= 0 || h <= 0) {
        // A bad size is refused before the bitmap cache is asked to create anything. The error
        // names the caller's key when there is one.
        throw AssetError(key.empty() ? "makeGraphic" : key,
                         "size " + sizeText(w, h) + " is not positive");
    }
    FlxGraphic* g = FlxG::bitmap.create(w, h, c, unique, key);
    setGraphic(g, g->key(), false, 0, 0);
    return *this;
}

std::string FlxSprite::frameProblem(int imageWidth, int imageHeight, int frameWidth,
                                    int frameHeight) {
    // Sizes of zero or less are caught first. setGraphic() relies on this, as it divides by the
    // frame size once the check has passed.
    if (frameWidth <= 0 || frameHeight <= 0) {
        return "frame size " + sizeText(frameWidth, frameHeight) + " is not positive";
    }
    if (imageWidth < frameWidth || imageHeight < frameHeight) {
        return "image is " + sizeText(imageWidth, imageHeight) + ", smaller than one " +
               sizeText(frameWidth, frameHeight) + " frame";
    }
    return "";
}

// Fields are assigned only after the frame check, so when it throws, the sprite keeps its former
// graphic, frames and hitbox. Offset and scale are not touched, so a scaled sprite needs
// updateHitbox() again after a new graphic.
void FlxSprite::setGraphic(FlxGraphic* g, const std::string& path, bool animated, int fw, int fh) {
    const int iw = g->width();
    const int ih = g->height();
    if (!animated) {
        fw = iw;
        fh = ih;
    } else {
        if (fw == 0) {
            fw = ih;
        }
        if (fh == 0) {
            fh = ih;
        }
    }
    if (std::string problem = frameProblem(iw, ih, fw, fh); !problem.empty()) {
        throw AssetError(path, problem);
    }
    graphic_ = g;
    frameWidth = fw;
    frameHeight = fh;
    // Integer division drops partial frames at the right and bottom edges: a 100x64 image cut into
    // 32x32 frames gives 3 per row and 2 rows, so 6 frames, with the last 4 columns of pixels
    // unused.
    framesPerRow_ = iw / fw;
    numFrames_ = framesPerRow_ * (ih / fh);
    width = fw;
    height = fh;
    centerOrigin();
    // Only the shown index is reset. Animations already added stay, and one still ticking writes
    // its own frame back at the next update.
    animation.frameIndex = 0;
}

// With the origin at the frame centre the box covers the scaled picture exactly. A 16-pixel frame
// at scale 2 gets width 32 and offset -8: the frame starts at x + 8, its pivot is x + 16, and the
// doubled picture reaches 16 to the left of that, back to x.
void FlxSprite::updateHitbox() {
    width = std::abs(scale.x) * frameWidth;
    height = std::abs(scale.y) * frameHeight;
    offset.set(-0.5 * (width - frameWidth), -0.5 * (height - frameHeight));
}

// For a hitbox sized by hand: a 16-pixel frame with width 10 gets offset 3. With adjustPosition x
// grows by the same 3, so the frame is drawn where it would be at the old x with no offset, and
// the box sits in its middle.
void FlxSprite::centerOffsets(bool adjustPosition) {
    offset.set((frameWidth - width) * 0.5, (frameHeight - height) * 0.5);
    if (adjustPosition) {
        x += offset.x;
        y += offset.y;
    }
}

void FlxSprite::centerOrigin() {
    origin.set(frameWidth * 0.5, frameHeight * 0.5);
}

// An index outside the sheet is ignored and the shown frame stays. While an animation is ticking,
// its next update overwrites an index set here.
void FlxSprite::setFrame(int index) {
    if (index >= 0 && index < numFrames_) {
        animation.frameIndex = index;
    }
}

void FlxSprite::update(double elapsed) {
    FlxObject::update(elapsed);
    animation.update(elapsed);
}

FlxPoint FlxSprite::getScreenPosition(FlxCamera* camera) const {
    FlxPoint p(x - offset.x, y - offset.y);
    if (camera != nullptr) {
        const FlxPoint shake = camera->shakeOffset();
        // With the camera at 0, no shake, scroll 40 and a factor of 0.5, a sprite at 100 lands at
        // 80. A factor of 0 pins it to the camera, though shake still moves it.
        p.x += camera->x - camera->scroll.x * scrollFactor.x + shake.x;
        p.y += camera->y - camera->scroll.y * scrollFactor.y + shake.y;
    }
    return p;
}

namespace {

// The quad and the unturned bounds of a frame whose edges on screen are known.
inline void setEdges(Placement& out, double left, double top, double right, double bottom,
                     double pivotX, double pivotY, bool flipX, bool flipY, double angle) {
    platform::DrawQuad& q = out.quad;
    q.dstX = static_cast<float>(left);
    q.dstY = static_cast<float>(top);
    q.dstW = static_cast<float>(right - left);
    q.dstH = static_cast<float>(bottom - top);
    // The pivot is passed relative to the rounded corner, not rounded itself, so it keeps its
    // exact place on screen however the edges were rounded.
    q.centerX = static_cast<float>(pivotX - left);
    q.centerY = static_cast<float>(pivotY - top);
    q.flipX = flipX;
    q.flipY = flipY;
    q.angle = angle;
    out.left = left;
    out.top = top;
    out.right = right;
    out.bottom = bottom;
}

// Builds the quad for a frame whose top-left lands at `p` on screen (getScreenPosition): that
// position is rounded once, then the scaled rectangle around the pivot is rounded edge by edge, so
// neighbours never shimmer.
bool place(const FlxSprite& s, const FlxPoint& p, Placement& out) {
    if (s.scale.x == 0 || s.scale.y == 0 || s.frameWidth <= 0 || s.frameHeight <= 0) {
        return false;
    }
    ++placed;
    const double pivotX = snap(p.x) + s.origin.x;
    const double pivotY = snap(p.y) + s.origin.y;
    if (s.scale.x == 1 && s.scale.y == 1 && s.angle == 0) {
        // Most sprites: unscaled and unturned. The same edges as below, without its products by
        // a scale of 1 (which change nothing) and the turned bounds.
        if (!std::isfinite(pivotX) || !std::isfinite(pivotY)) {
            return false;
        }
        const double leftExact = pivotX - s.origin.x;
        const double topExact = pivotY - s.origin.y;
        const double left = snap(leftExact);
        const double top = snap(topExact);
        const double right = snap(leftExact + s.frameWidth);
        const double bottom = snap(topExact + s.frameHeight);
        if (right <= left || bottom <= top) {
            return false;
        }
        setEdges(out, left, top, right, bottom, pivotX, pivotY, s.flipX, s.flipY, s.angle);
        return true;
    }
    if (!std::isfinite(pivotX) || !std::isfinite(pivotY) || !std::isfinite(s.scale.x) ||
        !std::isfinite(s.scale.y) || !std::isfinite(s.angle)) {
        return false;  // nowhere to draw; never hand the renderer a NaN rectangle
    }
    const double ax = std::abs(s.scale.x);
    const double ay = std::abs(s.scale.y);
    // A negative scale mirrors about the pivot: the part of the frame right of the origin ends
    // up on its left.
    const double leftExact = pivotX - ax * (s.scale.x > 0 ? s.origin.x : s.frameWidth - s.origin.x);
    const double topExact = pivotY - ay * (s.scale.y > 0 ? s.origin.y : s.frameHeight - s.origin.y);
    const double left = snap(leftExact);
    const double top = snap(topExact);
    const double right = snap(leftExact + ax * s.frameWidth);
    const double bottom = snap(topExact + ay * s.frameHeight);
    if (right <= left || bottom <= top) {
        return false;
    }
    setEdges(out, left, top, right, bottom, pivotX, pivotY, (s.scale.x < 0) != s.flipX,
             (s.scale.y < 0) != s.flipY, s.angle);
    if (s.angle != 0 && std::fmod(s.angle, 360.0) != 0) {
        const double r = s.angle * FlxAngle::TO_RAD;
        const double c = std::cos(r);
        const double sn = std::sin(r);
        const double xs[2] = {left - pivotX, right - pivotX};
        const double ys[2] = {top - pivotY, bottom - pivotY};
        out.left = out.top = 1e300;
        out.right = out.bottom = -1e300;
        for (double dx : xs) {
            for (double dy : ys) {
                const double rx = pivotX + dx * c - dy * sn;
                const double ry = pivotY + dx * sn + dy * c;
                out.left = std::min(out.left, rx);
                out.right = std::max(out.right, rx);
                out.top = std::min(out.top, ry);
                out.bottom = std::max(out.bottom, ry);
            }
        }
    }
    return true;
}

// Whether the frame, its top-left at `p` on screen, is wholly outside the view whatever the
// placing makes of it: only a bounds test, before anything is placed. The frame's top-left on
// screen moves by less than a pixel when placed (each edge is snapped); scaled or turned, every
// corner lies within the frame's reach from its pivot.
bool surelyOutside(const FlxSprite& s, const FlxPoint& p, double vx, double vy, double vw,
                   double vh) {
    double x0, y0, x1, y1;
    if (s.scale.x == 1 && s.scale.y == 1 && s.angle == 0) {
        x0 = p.x;
        y0 = p.y;
        x1 = p.x + s.frameWidth;
        y1 = p.y + s.frameHeight;
    } else {
        const double rx = std::abs(s.scale.x) *
                          std::max(std::abs(s.origin.x), std::abs(s.frameWidth - s.origin.x));
        const double ry = std::abs(s.scale.y) *
                          std::max(std::abs(s.origin.y), std::abs(s.frameHeight - s.origin.y));
        const double reach = s.angle == 0 ? 0 : std::hypot(rx, ry);
        const double px = p.x + s.origin.x;
        const double py = p.y + s.origin.y;
        x0 = px - std::max(rx, reach);
        x1 = px + std::max(rx, reach);
        y0 = py - std::max(ry, reach);
        y1 = py + std::max(ry, reach);
    }
    // Two pixels for the snapping of the corner and of the edges. Not a number: not outside
    // (the placing refuses it).
    constexpr double MARGIN = 2;
    return x1 + MARGIN <= vx || x0 - MARGIN >= vx + vw || y1 + MARGIN <= vy ||
           y0 - MARGIN >= vy + vh;
}

void viewOf(FlxCamera* camera, double& vx, double& vy, double& vw, double& vh) {
    if (camera != nullptr) {
        vx = camera->x;
        vy = camera->y;
        vw = camera->width;
        vh = camera->height;
    } else {
        vx = 0;
        vy = 0;
        // Without a camera the view is the whole renderer surface, or the game size when there is
        // no renderer yet.
        vw = FlxG::renderer != nullptr ? FlxG::renderer->width() : FlxG::width;
        vh = FlxG::renderer != nullptr ? FlxG::renderer->height() : FlxG::height;
    }
}

}  // namespace

bool FlxSprite::isOnScreen(FlxCamera* camera) const {
    if (camera == nullptr) {
        camera = FlxG::camera;
    }
    Placement pl;
    if (!place(*this, getScreenPosition(camera), pl)) {
        return false;
    }
    double vx, vy, vw, vh;
    viewOf(camera, vx, vy, vw, vh);
    return pl.right > vx && pl.left < vx + vw && pl.bottom > vy && pl.top < vy + vh;
}

uint64_t FlxSprite::placedSoFar() {
    return placed;
}

void FlxSprite::draw() {
    platform::Renderer* renderer = FlxG::renderer;
    if (renderer == nullptr || graphic_ == nullptr || !visible || alpha <= 0) {
        return;
    }
    FlxCamera* camera = FlxG::camera;
    double vx, vy, vw, vh;
    viewOf(camera, vx, vy, vw, vh);
    // The screen position is worked out once, for the cull and the placing.
    const FlxPoint p = getScreenPosition(camera);
    if (surelyOutside(*this, p, vx, vy, vw, vh)) {
        return;
    }
    const int f = frame();
    if (f < 0 || f >= numFrames_) {
        return;  // an animation frame the sheet does not have shows nothing
    }
    Placement pl;
    if (!place(*this, p, pl)) {
        return;
    }
    if (pl.right <= vx || pl.left >= vx + vw || pl.bottom <= vy || pl.top >= vy + vh) {
        return;
    }
    platform::Texture* texture = graphic_->texture();
    if (texture == nullptr) {
        return;
    }
    platform::DrawQuad& q = pl.quad;
    q.srcX = (f % framesPerRow_) * frameWidth;
    q.srcY = (f / framesPerRow_) * frameHeight;
    q.srcW = frameWidth;
    q.srcH = frameHeight;
    q.tint = color & 0xFFFFFF;
    q.alpha = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    renderer->draw(*texture, q);
}

}  // namespace flixel
