/*
 * Keeps the game picture in an ARGB surface that SDL's software renderer draws into, and makes
 * some draws itself by writing to the surface's pixels. Such a write first flushes SDL's queue,
 * then settles or covers the waiting clear in its box, and only then changes pixels, which keeps
 * the draws in order. A draw method that returns false leaves the draw to its caller. The touched
 * box, emptied by clear(), tells drawOverClear() whether a ready-made copy may replace a blend.
 * attach() supplies the renderer that the flushes need, so it comes before any drawing.
 */
#include "platform/OffscreenImage.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Blend.h"
#include "platform/Image.h"
#include "platform/Renderer.h"
#include "platform/RotatedFrames.h"

namespace platform {

namespace {

// Tests the corner only; the callers here take the width and height from the source rectangle.
bool wholePixels(const FBox& b) {
    return std::floor(b.x) == b.x && std::floor(b.y) == b.y;
}

// A corner far enough inside the range where float and int agree.
bool sane(const FBox& b) {
    // NaN fails both comparisons, so it is refused as well.
    return std::fabs(b.x) < 1e6f && std::fabs(b.y) < 1e6f;
}

}  // namespace

// Turns the four corners about the centre and boxes them together with the centre itself. For a 4
// x 2 box at (10, 20) with centre (2, 1) and 90 degrees, the corners span 11 to 13 and 19 to 23,
// and with the margin the result is x 9, y 17, w 6, h 8.
bool turnedReach(const FBox& d, float centerX, float centerY, double angle, FBox& out) {
    // Within these limits the edges stay below 1.5 million, where a float still holds every whole
    // number exactly.
    if (!(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.w) && std::isfinite(d.h) &&
          std::isfinite(centerX) && std::isfinite(centerY) && std::isfinite(angle)) ||
        std::fabs(d.x) > 1e6f || std::fabs(d.y) > 1e6f || std::fabs(d.w) > 1e5f ||
        std::fabs(d.h) > 1e5f || std::fabs(centerX) > 1e5f || std::fabs(centerY) > 1e5f) {
        return false;
    }
    const double radians = angle * (3.14159265358979323846 / 180.0);
    const double cs = std::cos(radians);
    // The sign is dropped because the loop below tries both, which makes the box good for either
    // direction of turning.
    const double sn = std::fabs(std::sin(radians));
    const double cx = std::floor(d.x) + centerX;
    const double cy = std::floor(d.y) + centerY;
    double x0 = cx, y0 = cy, x1 = cx, y1 = cy;
    for (const double dx : {0.0, static_cast<double>(d.w)}) {
        for (const double dy : {0.0, static_cast<double>(d.h)}) {
            const double u = dx - centerX;
            const double v = dy - centerY;
            for (const double s : {sn, -sn}) {
                const double x = cx + u * cs - v * s;
                const double y = cy + u * s + v * cs;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    // The two pixels also take up the fraction that flooring the corner dropped, which is less
    // than one pixel.
    out.x = static_cast<float>(std::floor(x0) - 2);
    out.y = static_cast<float>(std::floor(y0) - 2);
    out.w = static_cast<float>(std::ceil(x1) + 2) - out.x;
    out.h = static_cast<float>(std::ceil(y1) + 2) - out.y;
    return true;
}

std::unique_ptr<OffscreenImage> OffscreenImage::create(int gameW, int gameH, std::string* error) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, gameW, gameH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    // The object owns the surface from the next line on, and its destructor frees it.
    std::unique_ptr<OffscreenImage> out(new OffscreenImage());
    out->surface_ = surface;
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    return out;
}

void OffscreenImage::attach(SDL_Renderer* renderer) {
    renderer_ = renderer;
    // Which see-through draws this image blends itself (checked once per process, here rather
    // than in the middle of a frame).
    blends_ = &blendMatchesSdl();
    rotated_ = std::make_unique<RotatedFrames>(renderer);
}

void OffscreenImage::detach() {
    rotated_.reset();
}

OffscreenImage::~OffscreenImage() {
    // Does nothing after detach(); otherwise the kept frames go before the surface their renderer
    // draws into.
    rotated_.reset();
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
}

size_t OffscreenImage::keptTurnedDraws() const {
    return rotated_ != nullptr ? rotated_->size() : 0;
}

// Fills nothing itself: pendingClear_ holds the colour until a box is settled or covered. The
// flush comes before the new clear is noted, so draws still queued from the old frame cannot land
// on the new one.
void OffscreenImage::clear(uint32_t argb) {
    cleared_ = true;
    clearColor_ = argb;
    // An empty box makes untouched() true everywhere until the next draw is noted.
    touchedX0_ = touchedY0_ = touchedX1_ = touchedY1_ = 0;
    // The colour's bytes as they are (the image is ARGB).
    SDL_RenderFlush(renderer_);
    // The pitch counts bytes and the stride pixels of four bytes, hence the division.
    pendingClear_.reset(static_cast<uint32_t*>(surface_->pixels), surface_->pitch / 4, surface_->w,
                        surface_->h, argb);
    if (rotated_ != nullptr) {
        rotated_->newFrame();
    }
}

void OffscreenImage::setClip(int x, int y, int w, int h) {
    clipX_ = x;
    clipY_ = y;
    clipW_ = w;
    clipH_ = h;
}

void OffscreenImage::read(Image& image) {
    // Pixels that nothing was drawn on may still wait for their colour, so everything is settled
    // before the rows are read.
    settle(nullptr);
    SDL_Surface* s = surface_;
    SDL_LockSurface(s);
    for (int y = 0; y < gameH_; ++y) {
        // The surface's rows lie a pitch apart, which may be more than the width, while the rows
        // of the target are packed; hence a copy row by row.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        std::copy(row, row + gameW_, image.data() + static_cast<ptrdiff_t>(y) * gameW_);
    }
    SDL_UnlockSurface(s);
}

bool OffscreenImage::drawOverClear(const Texture& texture, const PlacedQuad& p) {
    if (!p.direct || !cleared_ || !texture.backdrop_ || !untouched(p.dst)) {
        return false;
    }
    // Nothing drawn here since the clear: the picture as laid over the clear colour, copied.
    const Image* over = overClearColor(texture);
    if (over == nullptr) {
        return false;
    }
    copyInto(*over, p.srcX, p.srcY, p.srcW, p.srcH, static_cast<int>(p.dst.x),
             static_cast<int>(p.dst.y));
    // Noted after the copy, so a second draw in the same place finds it touched and is refused
    // here.
    touched(&p.dst);
    return true;
}

// Builds the copy only at the second request with the same clear colour. The first request notes
// the colour and returns null, the second builds, and later ones return the kept copy; a new
// colour starts over. A clear colour that keeps changing therefore never pays for a copy.
const Image* OffscreenImage::overClearColor(const Texture& texture) {
    if (texture.over_ != nullptr && texture.overColor_ == clearColor_) {
        return texture.over_.get();
    }
    if (!texture.overWanted_ || texture.overColor_ != clearColor_) {
        texture.over_.reset();
        texture.overWanted_ = true;
        texture.overColor_ = clearColor_;
        return nullptr;  // this draw blends; the next one gets the copy
    }
    texture.over_.reset();
    const Image& image = *texture.pixels_;
    // The same blend SDL makes when it draws the picture into the cleared game image: the same
    // formats, the same fill, the same blit.
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 32,
                                                        surface_->format->format);
    // This surface borrows the image's pixels: SDL only reads them as the source of the blit, and
    // freeing the surface leaves them alone.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.data()), image.width(), image.height(), 32, image.width() * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (under != nullptr && picture != nullptr) {
        const uint32_t c = clearColor_;
        // The casts keep the low byte of each shift: 0xFF102030 gives red 0x10, green 0x20, blue
        // 0x30 and alpha 0xFF.
        SDL_FillRect(
            under, nullptr,
            SDL_MapRGBA(under->format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                        static_cast<Uint8>(c), static_cast<Uint8>(c >> 24)));
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
        if (SDL_BlitSurface(picture, nullptr, under, nullptr) == 0 &&
            under->format->format == SDL_PIXELFORMAT_ARGB8888) {
            auto over = std::make_unique<Image>(image.width(), image.height());
            for (int y = 0; y < image.height(); ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(under->pixels) +
                                                      static_cast<ptrdiff_t>(y) * under->pitch);
                std::copy(row, row + image.width(),
                          over->data() + static_cast<ptrdiff_t>(y) * image.width());
            }
            texture.over_ = std::move(over);
        }
    }
    // Either may be null here, which SDL_FreeSurface accepts.
    SDL_FreeSurface(picture);
    SDL_FreeSurface(under);
    texture.overColor_ = clearColor_;
    // Null if a step failed; the colour is still noted as wanted, so the next call tries to build
    // again.
    return texture.over_.get();
}

void OffscreenImage::copyInto(const Image& from, int sx, int sy, int w, int h, int dx, int dy) {
    SDL_Surface* s = surface_;
    // What SDL still holds queued lands first.
    SDL_RenderFlush(renderer_);
    int x0 = dx, y0 = dy, x1 = dx + w, y1 = dy + h;
    if (!clipToImage(x0, y0, x1, y1)) {
        return;
    }
    // Covered rather than settled: the copy replaces every pixel of the box, so none needs the
    // clear colour beneath it.
    pendingClear_.cover(x0, y0, x1, y1);
    // The rows' places worked out once: the copies could change anything as far as the
    // compiler knows.
    const ptrdiff_t inStride = from.width();
    const ptrdiff_t outStride = s->pitch / 4;
    // Skips what the clip cut off: with sx 0, dx -5 and w 20, x0 becomes 0 and reading starts at
    // source column 5, for 15 pixels.
    const uint32_t* in =
        from.data() + static_cast<ptrdiff_t>(sy + y0 - dy) * inStride + (sx + x0 - dx);
    uint32_t* out = static_cast<uint32_t*>(s->pixels) + static_cast<ptrdiff_t>(y0) * outStride + x0;
    const int n = x1 - x0;
    if (n <= SHORT_PIXEL_ROW) {
        for (int y = y0; y < y1; ++y, in += inStride, out += outStride) {
            copyShortPixelRow(out, in, n);
        }
        return;
    }
    for (int y = y0; y < y1; ++y, in += inStride, out += outStride) {
        copyPixelRow(out, in, n);
    }
}

bool OffscreenImage::blendInto(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy,
                               uint32_t mod, bool flipX, bool flipY) {
    if (texture.pixels_ == nullptr || sx < 0 || sy < 0 || w <= 0 || h <= 0 ||
        sx + w > texture.width_ || sy + h > texture.height_) {
        return false;
    }
    const bool plain = mod == 0xFFFFFFFFu;
    // Mirroring is asked about first, so a draw both mirrored and tinted depends on the flipped
    // flag alone.
    if (blends_ == nullptr || !(flipX || flipY ? blends_->flipped
                                : plain        ? blends_->plain
                                               : blends_->modulate)) {
        return false;
    }
    SDL_RenderFlush(renderer_);
    int x0 = dx, y0 = dy, x1 = dx + w, y1 = dy + h;
    // Wholly clipped away counts as done; false would hand SDL a draw that changes nothing.
    if (!clipToImage(x0, y0, x1, y1)) {
        return true;
    }
    // Blending reads the pixels beneath, so the clear colour has to be in place first.
    pendingClear_.settle(x0, y0, x1, y1);
    // The source columns and rows that land inside the clip (mirrored: from the other end).
    const int u0 = x0 - dx, v0 = y0 - dy, cw = x1 - x0, ch = y1 - y0;
    // Mirrored, a cut on the left drops columns from the right of the source. With sx 0, w 10 and
    // dx -3, u0 is 3 and cw 7, so columns 0 to 6 are used, and column 6 lands at the left edge.
    const int fromX = sx + (flipX ? w - u0 - cw : u0);
    const int fromY = sy + (flipY ? h - v0 - ch : v0);
    SDL_Surface* s = surface_;
    BlendDraw b;
    b.src = texture.pixels_->data() + static_cast<ptrdiff_t>(fromY) * texture.width_ + fromX;
    b.srcStride = texture.width_;
    b.dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                        static_cast<ptrdiff_t>(y0) * s->pitch) +
            x0;
    b.dstStride = s->pitch / 4;
    b.w = cw;
    b.h = ch;
    // A mod of 0x80FF0000 splits into tint 0xFF0000 and alpha 0x80.
    b.tint = mod & 0xFFFFFFu;
    b.alpha = mod >> 24;
    b.flipX = flipX;
    b.flipY = flipY;
    blendPixels(b);
    return true;
}

// y0 and y1 are rows of the texture, y1 exclusive, and are shifted to the image: with srcY 4 and
// dst.y 100, row 10 lands on row 106. The modulation is the texture's own, not the quad's.
bool OffscreenImage::blendRows(const Texture& texture, const PlacedQuad& p, int y0, int y1) {
    return wholePixels(p.dst) && sane(p.dst) &&
           blendInto(texture, p.srcX, y0, p.srcW, y1 - y0, static_cast<int>(p.dst.x),
                     static_cast<int>(p.dst.y) + (y0 - p.srcY), texture.mod_, false, false);
}

// The order of the tests matters: sane() stops the chain before a float too large for an int is
// cast.
bool OffscreenImage::drawBlended(const Texture& texture, const PlacedQuad& p) {
    return p.upright && wholePixels(p.dst) && sane(p.dst) &&
           blendInto(texture, p.srcX, p.srcY, p.srcW, p.srcH, static_cast<int>(p.dst.x),
                     static_cast<int>(p.dst.y), p.mod, p.flipX, p.flipY);
}

bool OffscreenImage::drawSolidScaled(const Texture& texture, const PlacedQuad& q) {
    const FBox& dst = q.dst;
    // The size limits are written as a negated whole so that NaN, which fails every comparison, is
    // refused too.
    if (texture.pixels_ == nullptr || !texture.solid_ || q.angle != 0.0 ||
        (q.tint & 0xFFFFFFu) != 0xFFFFFFu || q.alpha < 1.0f || q.srcW <= 0 || q.srcH <= 0 ||
        q.srcX < 0 || q.srcY < 0 || q.srcX + q.srcW > texture.width_ ||
        q.srcY + q.srcH > texture.height_ ||
        !(std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f && dst.w < 1e5f && dst.h < 1e5f) ||
        std::floor(dst.x) != dst.x || std::floor(dst.y) != dst.y || std::floor(dst.w) != dst.w ||
        std::floor(dst.h) != dst.h) {
        return false;
    }
    // Cut by nothing: SDL would move its sampling to the cut.
    const int x0 = static_cast<int>(dst.x);
    const int y0 = static_cast<int>(dst.y);
    const int w = static_cast<int>(dst.w);
    const int h = static_cast<int>(dst.h);
    int cx0 = x0, cy0 = y0, cx1 = x0 + w, cy1 = y0 + h;
    // An empty box also fails here, so w and h are above zero when the steps are divided by them.
    if (!clipToImage(cx0, cy0, cx1, cy1) || cx0 != x0 || cy0 != y0 || cx1 != x0 + w ||
        cy1 != y0 + h) {
        return false;
    }
    SDL_RenderFlush(renderer_);
    // Clear pixels of the picture leave the image as it is, so the waiting colour must already be
    // there.
    pendingClear_.settle(x0, y0, x0 + w, y0 + h);
    SDL_Surface* s = surface_;
    const Image& from = *texture.pixels_;
    // SDL's nearest sampling: steps of source pixels in 16.16 fixed point, from the first one.
    const int64_t stepX = (static_cast<int64_t>(q.srcW) << 16) / w;
    const int64_t stepY = (static_cast<int64_t>(q.srcH) << 16) / h;
    // Mirrored, SDL scales first and mirrors what it scaled: row y (column x) of the draw is
    // row h - 1 - y (column w - 1 - x) of the unmirrored one.
    for (int y = 0; y < h; ++y) {
        const int fromY = q.flipY ? h - 1 - y : y;
        const int sy = static_cast<int>((fromY * stepY + stepY / 2) >> 16);
        const uint32_t* in =
            from.data() + static_cast<ptrdiff_t>(q.srcY + sy) * from.width() + q.srcX;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<ptrdiff_t>(y0 + y) * s->pitch) +
                    x0;
        int64_t at = stepX / 2;
        if (q.flipX) {
            // The target runs backwards while the sampling runs forwards. Two pixels over three
            // columns pick 0, 0, 1, which mirrors to 1, 0, 0; reading the source backwards instead
            // would give 1, 1, 0.
            for (int x = w - 1; x >= 0; --x, at += stepX) {
                const uint32_t px = in[at >> 16];
                if ((px >> 24) != 0) {
                    out[x] = px;
                }
            }
            continue;
        }
        for (int x = 0; x < w; ++x, at += stepX) {
            const uint32_t px = in[at >> 16];
            if ((px >> 24) != 0) {
                out[x] = px;
            }
        }
    }
    return true;
}

int sdlFlip(const PlacedQuad& p) {
    return (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
}

bool OffscreenImage::drawTurnedKept(const Texture& texture, const PlacedQuad& p) {
    // No frames are kept before attach() or after detach().
    if (rotated_ == nullptr) {
        return false;
    }
    const SDL_Rect src{p.srcX, p.srcY, p.srcW, p.srcH};
    const SDL_FRect dst{p.dst.x, p.dst.y, p.dst.w, p.dst.h};
    const SDL_FPoint center{p.centerX, p.centerY};
    return rotated_->draw(texture.handle_, texture.serial_, &src, &dst, p.angle, &center,
                          sdlFlip(p), p.tint, static_cast<uint8_t>(p.mod >> 24));
}

void OffscreenImage::settle(const FBox* r) {
    if (!pendingClear_.any()) {
        return;
    }
    // A box with an infinite or NaN edge cannot be placed, so the whole image is settled instead.
    if (r == nullptr || !(std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->w) &&
                          std::isfinite(r->h))) {
        pendingClear_.settleAll();
        return;
    }
    // SDL rounds what it draws to whole pixels: a pixel more on every side.
    const auto edge = [](float v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    // A box from 10.5 with width 4 settles columns 9 up to 16, the end exclusive.
    pendingClear_.settle(
        edge(std::floor(r->x) - 1.0f, gameW_), edge(std::floor(r->y) - 1.0f, gameH_),
        edge(std::ceil(r->x + r->w) + 1.0f, gameW_), edge(std::ceil(r->y + r->h) + 1.0f, gameH_));
}

// Keeps one box around all draws, not a list. Draws at 0 to 10 and at 90 to 100 on both axes mark
// everything from 0 to 100, so a later draw between them loses the quick copy, but no changed
// pixel is ever taken for untouched.
void OffscreenImage::noteTouched(const FBox* r) {
    int x0 = 0, y0 = 0, x1 = gameW_, y1 = gameH_;
    if (r != nullptr) {
        // A rectangle of whole pixels changes just those; around any other, a pixel more on
        // every side.
        const int margin = std::floor(r->x) == r->x && std::floor(r->y) == r->y &&
                                   std::floor(r->w) == r->w && std::floor(r->h) == r->h
                               ? 0
                               : 1;
        x0 = static_cast<int>(std::floor(r->x)) - margin;
        y0 = static_cast<int>(std::floor(r->y)) - margin;
        x1 = static_cast<int>(std::ceil(r->x + r->w)) + margin;
        y1 = static_cast<int>(std::ceil(r->y + r->h)) + margin;
    }
    if (!clipToImage(x0, y0, x1, y1)) {
        return;
    }
    // The first box replaces the empty one; joining it to the zeros would stretch it to the
    // image's corner.
    if (touchedX1_ <= touchedX0_ || touchedY1_ <= touchedY0_) {
        touchedX0_ = x0, touchedY0_ = y0, touchedX1_ = x1, touchedY1_ = y1;
        return;
    }
    touchedX0_ = std::min(touchedX0_, x0);
    touchedY0_ = std::min(touchedY0_, y0);
    touchedX1_ = std::max(touchedX1_, x1);
    touchedY1_ = std::max(touchedY1_, y1);
}

// Ends are exclusive, so boxes that merely share an edge do not overlap. A box that the clip
// empties counts as untouched. The image's own bounds need no test, since the touched box already
// lies within them.
bool OffscreenImage::untouched(const FBox& r) const {
    int x0 = static_cast<int>(std::floor(r.x));
    int y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.w));
    int y1 = static_cast<int>(std::ceil(r.y + r.h));
    if (clipW_ > 0 && clipH_ > 0) {
        x0 = std::max(x0, clipX_);
        y0 = std::max(y0, clipY_);
        x1 = std::min(x1, clipX_ + clipW_);
        y1 = std::min(y1, clipY_ + clipH_);
    }
    const bool none = touchedX1_ <= touchedX0_ || touchedY1_ <= touchedY0_;
    return none || x1 <= x0 || y1 <= y0 || x1 <= touchedX0_ || touchedX1_ <= x0 ||
           y1 <= touchedY0_ || touchedY1_ <= y0;
}

}  // namespace platform
