/*
 * Draws pictures, rectangles and lines into a game-sized image, which is either a software surface
 * (offscreen) or a target texture that present scales into a window. Offscreen, many draws are
 * made by writing the surface's pixels directly, so the clear can be put off in pendingClear_, and
 * each path has to cover or settle its box before it writes. A hardware window renderer may
 * instead hand pictures to a batch, which is flushed before anything else is drawn, clipped, read
 * or shown. Textures carry alpha facts found at upload, and draw uses these to pick the cheapest
 * path with the same result.
 */
#include "platform/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Blend.h"
#include "platform/DrawBatch.h"
#include "platform/Log.h"
#include "platform/RotatedFrames.h"

namespace platform {

namespace {

SDL_Renderer* sdl(void* p) {
    return static_cast<SDL_Renderer*>(p);
}

// What drawing needs to know of a picture's alpha, found in one pass over its pixels.
struct AlphaFacts {
    bool opaque = false;  // every pixel fully opaque
    bool solid = true;    // every pixel fully opaque or fully transparent
    // The box (x0, y0) .. (x1, y1), end exclusive, of the pixels that are not fully transparent
    // (all 0 when there are none).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The longest run of fully opaque rows, bandY0 .. bandY1 (end exclusive; the first of the
    // longest).
    int bandY0 = 0, bandY1 = 0;
};

AlphaFacts alphaFacts(const Image& image) {
    AlphaFacts f;
    const int w = image.width();
    const int h = image.height();
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    bool allOpaque = w > 0 && h > 0;
    int start = -1;
    // One turn past the last row, where rowOpaque stays false, closes a run of opaque rows that
    // reaches the bottom edge.
    for (int y = 0; y <= h; ++y) {
        bool rowOpaque = false;
        if (y < h && w > 0) {
            const uint32_t* row = image.data() + static_cast<ptrdiff_t>(y) * w;
            // Reductions the compiler can run many pixels at a time; a is 0 or 255 exactly when
            // (a + 1) & 0xFE is 0.
            uint32_t all = 0xFFu, any = 0, partial = 0;
            for (int x = 0; x < w; ++x) {
                const uint32_t a = row[x] >> 24;
                all &= a;
                any |= a;
                // For a = 128 this is 129 & 0xFE = 128, which marks the row as partial; a = 255
                // gives 256 & 0xFE = 0 and a = 0 gives 1 & 0xFE = 0.
                partial |= (a + 1) & 0xFEu;
            }
            rowOpaque = all == 0xFFu;
            f.solid = f.solid && partial == 0;
            // At least one pixel of the row shows, so the two searches below stop inside the row
            // without a bounds test.
            if (any != 0) {
                int first = 0;
                while ((row[first] >> 24) == 0) {
                    ++first;
                }
                int last = w - 1;
                while ((row[last] >> 24) == 0) {
                    --last;
                }
                x0 = std::min(x0, first);
                x1 = std::max(x1, last + 1);
                y0 = std::min(y0, y);
                // Rows come in rising order, so the latest one that shows is the lower end without
                // a max.
                y1 = y + 1;
            }
        }
        // The extra turn at y == h is left out here, otherwise no picture could count as opaque.
        allOpaque = allOpaque && (y == h || rowOpaque);
        if (rowOpaque && start < 0) {
            start = y;
        } else if (!rowOpaque && start >= 0) {
            if (y - start > f.bandY1 - f.bandY0) {
                f.bandY0 = start;
                f.bandY1 = y;
            }
            start = -1;
        }
    }
    f.opaque = allOpaque;
    if (x1 > x0 && y1 > y0) {
        f.x0 = x0;
        f.y0 = y0;
        f.x1 = x1;
        f.y1 = y1;
    }
    return f;
}

// argb holds alpha in its top byte, while SDL takes red, green, blue and then alpha; the casts to
// Uint8 cut each shifted value to its own byte.
void setColor(SDL_Renderer* r, uint32_t argb) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
}

}  // namespace

// Works out where the game image goes in the window. A 320 x 240 game in a 1000 x 700 window has
// fit = 2.917 and whole = 2: the whole multiple gives 640 x 480 at (180, 110), the fitted size 933
// x 700 at (33, 0). The whole multiple is taken when it is asked for, or when it comes close
// enough to the fitted size by WHOLE_FILL.
Viewport computeViewport(int windowW, int windowH, int gameW, int gameH, Scaling scaling) {
    Viewport v;
    // Also keeps the divisions below from dividing by zero; the caller gets the game's own size.
    if (windowW <= 0 || windowH <= 0 || gameW <= 0 || gameH <= 0) {
        v.w = gameW;
        v.h = gameH;
        return v;
    }
    const double fit =
        std::min(static_cast<double>(windowW) / gameW, static_cast<double>(windowH) / gameH);
    const int whole = std::min(windowW / gameW, windowH / gameH);
    if (whole >= 1 && (scaling == Scaling::Whole || whole >= WHOLE_FILL * fit)) {
        v.scale = whole;
        v.whole = whole;
        v.w = gameW * whole;
        v.h = gameH * whole;
    } else {
        v.scale = fit;
        // Below the game's size the integer division gives 0; whole is kept at 1 or more because
        // present uses it as a factor for the enlarged picture.
        v.whole = std::max(1, whole);
        // Smaller than the game, whole-number scaling has nothing to keep sharp: the picture is
        // shrunk as before, nearest-neighbour.
        v.smooth = scaling == Scaling::Sharp;
        // A very flat or narrow window could round a side down to 0; the clamp keeps at least one
        // pixel and never more than the window.
        v.w = std::clamp(static_cast<int>(std::lround(gameW * fit)), 1, windowW);
        v.h = std::clamp(static_cast<int>(std::lround(gameH * fit)), 1, windowH);
    }
    // The space left over is shared between both sides; an odd pixel goes to the right or the
    // bottom.
    v.x = (windowW - v.w) / 2;
    v.y = (windowH - v.h) / 2;
    return v;
}

// The helpers that know this texture are told before its handles are destroyed. The batch is held
// weakly, so one that is already gone is skipped.
Texture::~Texture() {
    if (rotated_ != nullptr) {
        rotated_->forget(serial_);
    }
    if (const auto batch = batch_.lock()) {
        batch->forget(*this);
    }
    if (handle_ != nullptr) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle_));
    }
    if (band_ != nullptr) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(band_));
    }
}

// Makes a renderer without a window. SDL's software renderer draws into surface_, and the methods
// here write to the same memory, which is why they flush SDL's queue before they touch the pixels.
// Returns null on failure, with SDL's message in *error if error is given.
std::unique_ptr<Renderer> Renderer::createOffscreen(int gameW, int gameH, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, gameW, gameH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (r == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        // The software renderer would only have borrowed the surface, so it has to be freed here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->surface_ = surface;
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    out->viewport_ = Viewport{0, 0, gameW, gameH, 1.0};
    // Which see-through draws this renderer blends itself (checked once per process, here
    // rather than in the middle of a frame).
    out->blends_ = &blendMatchesSdl();
    out->rotated_ = std::make_unique<RotatedFrames>(r);
    return out;
}

// Makes a renderer that draws into a game-sized target texture. Hardware is tried first if
// preferred, and software is the fallback; null comes back only when neither works or the target
// cannot be made. surface_ stays null here, so the paths that write pixels directly are not taken.
std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow, int gameW, int gameH,
                                                    bool preferHardware, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_Renderer* r = nullptr;
    bool hardware = false;
    if (preferHardware) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        hardware = r != nullptr;
    }
    if (r == nullptr) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (r == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    SDL_Texture* target =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, gameW, gameH);
    if (target == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        SDL_DestroyRenderer(r);
        return nullptr;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    // Every frame starts with an opaque clear, so copying it on needs no blending.
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    // From here on drawing lands in the game image and not in the window; present switches to the
    // window and back.
    SDL_SetRenderTarget(r, target);
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->target_ = target;
    out->window_ = window;
    out->hardware_ = hardware;
    // The hint counts as true when it is not set, so batching is on for hardware unless it was
    // turned off. The software fallback gets no batch.
    if (hardware && SDL_GetHintBoolean(SDL_HINT_RENDER_BATCHING, SDL_TRUE)) {
        out->batch_ = std::make_shared<DrawBatch>(r);
    }
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    out->viewport_ = Viewport{0, 0, gameW, gameH, 1.0};
    return out;
}

Renderer::~Renderer() {
    // What was made with the renderer goes before the renderer itself, and the surface goes last
    // because the software renderer draws into it. The window is not destroyed here; it belongs to
    // the caller.
    rotated_.reset();
    batch_.reset();  // (nothing is sent: the frame is not shown)
    if (enlarged_ != nullptr) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(enlarged_));
    }
    if (target_ != nullptr) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(target_));
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(sdl(renderer_));
    }
    if (surface_ != nullptr) {
        SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
    }
}

uint64_t Renderer::batchedCalls() const {
    return batch_ != nullptr ? batch_->calls() : 0;
}

// Uploads the picture and notes what draw needs to know of its alpha. Returns null for an empty
// image or when SDL cannot make the texture; only the second is logged.
std::unique_ptr<Texture> Renderer::createTexture(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(sdl(renderer_), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
    if (tex == nullptr) {
        logError(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    // The pitch is in bytes: four for each ARGB pixel, with no padding between the rows of an
    // Image.
    SDL_UpdateTexture(tex, nullptr, image.data(), image.width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    std::unique_ptr<Texture> out(new Texture());
    out->batch_ = batch_;
    out->handle_ = tex;
    out->width_ = image.width();
    out->height_ = image.height();
    const AlphaFacts facts = alphaFacts(image);
    out->opaque_ = facts.opaque;
    out->solid_ = facts.solid;
    // Each upload gets a number of its own. Turned draws are kept under this number, so those of
    // one picture are not taken for those of another.
    out->serial_ = ++serials_;
    // Null for a window renderer, since only createOffscreen makes a RotatedFrames.
    out->rotated_ = rotated_.get();
    out->shownX0_ = facts.x0;
    out->shownY0_ = facts.y0;
    out->shownX1_ = facts.x1;
    out->shownY1_ = facts.y1;
    updateBand(*out, image, facts.bandY0, facts.bandY1);
    if (batch_ != nullptr) {
        batch_->place(*out, image);  // a copy in a shared page too, where it fits
    }
    return out;
}

// Renews what is kept beside the main texture after its pixels changed: a copy in memory
// (offscreen only), the choice whether to keep it laid over the clear colour, and a second texture
// holding just the opaque rows. opaque_ must already be up to date, because an opaque picture
// needs neither of the last two.
void Renderer::updateBand(Texture& texture, const Image& image, int bandY0, int bandY1) {
    // Made from the old pixels, so it is dropped, and the count towards making it starts over.
    texture.over_.reset();
    texture.overWanted_ = false;
    if (surface_ == nullptr) {
        texture.pixels_.reset();
    } else if (texture.pixels_ != nullptr) {
        *texture.pixels_ = image;  // the same size: the storage is kept
    } else {
        texture.pixels_ = std::make_unique<Image>(image);
    }
    // Only pictures of at least half the game image's area are worth this: for a 320 x 240 game,
    // 320 x 120 just qualifies (38400 * 2 = 76800).
    texture.backdrop_ = surface_ != nullptr && !texture.opaque_ &&
                        image.width() * image.height() * 2 >= gameW_ * gameH_;
    int y0 = 0, y1 = 0;
    if (!texture.opaque_ && image.width() * image.height() >= BAND_MIN_PIXELS) {
        y0 = bandY0;
        y1 = bandY1;
    }
    // With too few rows the extra draw calls are not worth it; equal ends mean no band.
    if (y1 - y0 < BAND_MIN_ROWS) {
        y0 = y1 = 0;
    }
    // The band's texture can be kept only while its height stays the same. Its width cannot
    // change, because updateTexture turns away images of another size.
    if (texture.band_ != nullptr && (y1 - y0 != texture.bandY1_ - texture.bandY0_ || y1 == y0)) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.band_));
        texture.band_ = nullptr;
    }
    texture.bandY0_ = y0;
    texture.bandY1_ = y1;
    if (y1 == y0) {
        return;
    }
    if (texture.band_ == nullptr) {
        SDL_Texture* band = SDL_CreateTexture(sdl(renderer_), SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, image.width(), y1 - y0);
        if (band == nullptr) {
            // draw goes by band_ and these rows, so both have to say that there is no band.
            texture.bandY0_ = texture.bandY1_ = 0;
            return;  // drawn blended as a whole, as before
        }
        SDL_SetTextureBlendMode(band, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(band, SDL_ScaleModeNearest);
        texture.band_ = band;
    }
    SDL_UpdateTexture(static_cast<SDL_Texture*>(texture.band_), nullptr,
                      image.data() + static_cast<ptrdiff_t>(y0) * image.width(), image.width() * 4);
}

// Replaces a texture's pixels in place. An image of another size is ignored, as the SDL texture
// and the kept copies have the old one.
void Renderer::updateTexture(Texture& texture, const Image& image) {
    if (image.width() != texture.width() || image.height() != texture.height()) {
        return;
    }
    if (batch_ != nullptr) {
        batch_->release(texture);
        batch_->update(texture, image);
    }
    SDL_UpdateTexture(static_cast<SDL_Texture*>(texture.handle_), nullptr, image.data(),
                      image.width() * 4);
    const AlphaFacts facts = alphaFacts(image);
    texture.opaque_ = facts.opaque;
    texture.solid_ = facts.solid;
    // Turned draws kept under the old number show the old pixels. They are dropped before the
    // texture takes its new number below, or they could no longer be found by it.
    if (rotated_ != nullptr) {
        rotated_->forget(texture.serial_);
    }
    texture.serial_ = ++serials_;
    texture.shownX0_ = facts.x0;
    texture.shownY0_ = facts.y0;
    texture.shownX1_ = facts.x1;
    texture.shownY1_ = facts.y1;
    updateBand(texture, image, facts.bandY0, facts.bandY1);
}

// Gives the picture as it looks when blended over the current clear colour, or null when the
// caller has to blend it. It needs texture.pixels_, which the caller has checked. The copy is made
// only at the second request in the same colour, so a picture drawn once, or over a colour that
// keeps changing, never costs one.
const Image* Renderer::overClearColor(const Texture& texture) {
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
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormat(
        0, image.width(), image.height(), 32, static_cast<SDL_Surface*>(surface_)->format->format);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.data()), image.width(), image.height(), 32, image.width() * 4,
        SDL_PIXELFORMAT_ARGB8888);
    // If either surface is missing, or the blit fails, over_ stays null; the caller then blends
    // and the next call tries again.
    if (under != nullptr && picture != nullptr) {
        const uint32_t c = clearColor_;
        SDL_FillRect(
            under, nullptr,
            SDL_MapRGBA(under->format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                        static_cast<Uint8>(c), static_cast<Uint8>(c >> 24)));
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
        // The rows are copied as ARGB words below, so a surface of any other format cannot be
        // used.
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
    // This surface only borrowed the image's pixels, so freeing it leaves them alone. SDL takes a
    // null here, so both calls are right after a failure too.
    SDL_FreeSurface(picture);
    SDL_FreeSurface(under);
    texture.overColor_ = clearColor_;
    return texture.over_.get();
}

// Works out a box that surely holds a turned picture. It returns false for values that are not
// finite or are too large to turn into pixel numbers; draw then treats the whole image as changed.
// For a 10 x 10 box at (0, 0) turned 45 degrees about (5, 5), the corners reach from -2.07 to
// 12.07, and the result is x = -5, w = 20.
bool Renderer::turnedReach(const void* dstRect, const void* centerPoint, double angle, void* out) {
    const auto& d = *static_cast<const SDL_FRect*>(dstRect);
    const auto& c = *static_cast<const SDL_FPoint*>(centerPoint);
    if (!(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.w) && std::isfinite(d.h) &&
          std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(angle)) ||
        std::fabs(d.x) > 1e6f || std::fabs(d.y) > 1e6f || std::fabs(d.w) > 1e5f ||
        std::fabs(d.h) > 1e5f || std::fabs(c.x) > 1e5f || std::fabs(c.y) > 1e5f) {
        return false;
    }
    const double radians = angle * (3.14159265358979323846 / 180.0);
    const double cs = std::cos(radians);
    const double sn = std::fabs(std::sin(radians));
    // The centre is given relative to the destination's corner, so adding the corner makes it a
    // point of the game image.
    const double cx = std::floor(d.x) + c.x;
    const double cy = std::floor(d.y) + c.y;
    double x0 = cx, y0 = cy, x1 = cx, y1 = cy;
    for (const double dx : {0.0, static_cast<double>(d.w)}) {
        for (const double dy : {0.0, static_cast<double>(d.h)}) {
            const double u = dx - c.x;
            const double v = dy - c.y;
            // Both signs of the sine are tried, so the box holds the picture whichever way the
            // angle is taken to turn.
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
    auto& r = *static_cast<SDL_FRect*>(out);
    r.x = static_cast<float>(std::floor(x0) - 2);
    r.y = static_cast<float>(std::floor(y0) - 2);
    r.w = static_cast<float>(std::ceil(x1) + 2) - r.x;
    r.h = static_cast<float>(std::ceil(y1) + 2) - r.y;
    return true;
}

// Cuts a box to the clip and then to the game image, in place. Returns false when nothing is left;
// the values may then have crossed over and must not be used.
bool Renderer::clipToImage(int& x0, int& y0, int& x1, int& y1) const {
    // A clip without area means no clip at all, the same rule that setClip follows.
    if (clipW_ > 0 && clipH_ > 0) {
        x0 = std::max(x0, clipX_);
        y0 = std::max(y0, clipY_);
        x1 = std::min(x1, clipX_ + clipW_);
        y1 = std::min(y1, clipY_ + clipH_);
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, gameW_);
    y1 = std::min(y1, gameH_);
    return x1 > x0 && y1 > y0;
}

// Copies a box of pixels to the surface without blending. The source box must lie inside `from`,
// which the callers check; the destination may hang over the edges and is cut here.
void Renderer::copyInto(const Image& from, int sx, int sy, int w, int h, int dx, int dy) {
    auto* s = static_cast<SDL_Surface*>(surface_);
    // What SDL still holds queued lands first.
    SDL_RenderFlush(sdl(renderer_));
    int x0 = dx, y0 = dy, x1 = dx + w, y1 = dy + h;
    if (!clipToImage(x0, y0, x1, y1)) {
        return;
    }
    // cover and not settle: each pixel of the cut box is overwritten below, so painting the clear
    // colour there would be wasted.
    pendingClear_.cover(x0, y0, x1, y1);
    // The rows' places worked out once: the copies could change anything as far as the
    // compiler knows.
    const ptrdiff_t inStride = from.width();
    const ptrdiff_t outStride = s->pitch / 4;
    // The source moves on by as much as the cut took off: with dx = -3 the box starts at x0 = 0,
    // and the first column read is sx + 3.
    const uint32_t* in =
        from.data() + static_cast<ptrdiff_t>(sy + y0 - dy) * inStride + (sx + x0 - dx);
    uint32_t* out = static_cast<uint32_t*>(s->pixels) + static_cast<ptrdiff_t>(y0) * outStride + x0;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y, in += inStride, out += outStride) {
        copyPixelRow(out, in, n);
    }
}

// Blends an unscaled box of the picture onto the surface. False means that nothing was drawn and
// the caller has to leave the draw to SDL. True also covers a box that lies wholly outside the
// clip, where there is nothing to draw.
bool Renderer::blendInto(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy,
                         uint32_t mod, bool flipX, bool flipY) {
    if (texture.pixels_ == nullptr || sx < 0 || sy < 0 || w <= 0 || h <= 0 ||
        sx + w > texture.width_ || sy + h > texture.height_) {
        return false;
    }
    const bool plain = mod == 0xFFFFFFFFu;
    // Each kind of draw is made here only if its own check against SDL passed. Mirrored draws go
    // by the flipped check, tinted or not.
    if (blends_ == nullptr || !(flipX || flipY ? blends_->flipped
                                : plain        ? blends_->plain
                                               : blends_->modulate)) {
        return false;
    }
    SDL_RenderFlush(sdl(renderer_));
    int x0 = dx, y0 = dy, x1 = dx + w, y1 = dy + h;
    if (!clipToImage(x0, y0, x1, y1)) {
        return true;
    }
    // Blending reads what lies underneath, so the clear colour has to be there first.
    settleRows(y0, y1, x0, x1);
    // The source columns and rows that land inside the clip (mirrored: from the other end).
    const int u0 = x0 - dx, v0 = y0 - dy, cw = x1 - x0, ch = y1 - y0;
    // Mirrored, the columns cut off on the left come from the picture's right end. With w = 10 and
    // dx = -4, u0 is 4 and cw is 6: unmirrored it reads from sx + 4, mirrored from sx + 10 - 4 - 6
    // = sx.
    const int fromX = sx + (flipX ? w - u0 - cw : u0);
    const int fromY = sy + (flipY ? h - v0 - ch : v0);
    auto* s = static_cast<SDL_Surface*>(surface_);
    BlendDraw b;
    b.src = texture.pixels_->data() + static_cast<ptrdiff_t>(fromY) * texture.width_ + fromX;
    b.srcStride = texture.width_;
    b.dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                        static_cast<ptrdiff_t>(y0) * s->pitch) +
            x0;
    b.dstStride = s->pitch / 4;
    b.w = cw;
    b.h = ch;
    b.tint = mod & 0xFFFFFFu;
    b.alpha = mod >> 24;
    b.flipX = flipX;
    b.flipY = flipY;
    blendPixels(b);
    return true;
}

// Lays the waiting clear colour under a box that SDL is about to draw into. A null or a box that
// is not finite stands for the whole image.
void Renderer::settleRows(const void* rect) {
    if (!pendingClear_.any()) {
        return;
    }
    const auto* r = static_cast<const SDL_FRect*>(rect);
    if (r == nullptr || !(std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->w) &&
                          std::isfinite(r->h))) {
        pendingClear_.settleAll();
        return;
    }
    // SDL rounds what it draws to whole pixels: a pixel more on every side.
    const auto edge = [](float v, int limit) {
        // Clamped while still a float, because converting a value outside the range of int is
        // undefined.
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    // A box from x = 10.5 with width 5 settles the columns 9 to 17: floor(10.5) - 1 and ceil(15.5)
    // + 1.
    pendingClear_.settle(
        edge(std::floor(r->x) - 1.0f, gameW_), edge(std::floor(r->y) - 1.0f, gameH_),
        edge(std::ceil(r->x + r->w) + 1.0f, gameW_), edge(std::ceil(r->y + r->h) + 1.0f, gameH_));
}

// Grows the one box that holds everything drawn since the last clear, which untouched tests. A
// null rect stands for the whole image. Only offscreen renderers set cleared_, so for a window
// nothing is noted.
void Renderer::touched(const void* rect) {
    if (!cleared_ ||
        (touchedX0_ == 0 && touchedY0_ == 0 && touchedX1_ == gameW_ && touchedY1_ == gameH_)) {
        return;  // nothing to note, or everything is noted already
    }
    int x0 = 0, y0 = 0, x1 = gameW_, y1 = gameH_;
    if (rect != nullptr) {
        const auto* r = static_cast<const SDL_FRect*>(rect);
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
    // An empty box is replaced and not widened, otherwise its zeros would stretch it to the top
    // left corner.
    if (touchedX1_ <= touchedX0_ || touchedY1_ <= touchedY0_) {
        touchedX0_ = x0, touchedY0_ = y0, touchedX1_ = x1, touchedY1_ = y1;
        return;
    }
    // One box for all draws can also take in places where nothing was drawn. That is harmless:
    // draw then blends there instead of using the ready copy.
    touchedX0_ = std::min(touchedX0_, x0);
    touchedY0_ = std::min(touchedY0_, y0);
    touchedX1_ = std::max(touchedX1_, x1);
    touchedY1_ = std::max(touchedY1_, y1);
}

// Tells whether a box still shows nothing but the clear colour. It may say no for a box that is in
// fact clear, because touched keeps a single box, but not yes for one that a noted draw reached. A
// box cut away by the clip counts as untouched.
bool Renderer::untouched(const void* rect) const {
    const auto* r = static_cast<const SDL_FRect*>(rect);
    int x0 = static_cast<int>(std::floor(r->x));
    int y0 = static_cast<int>(std::floor(r->y));
    int x1 = static_cast<int>(std::ceil(r->x + r->w));
    int y1 = static_cast<int>(std::ceil(r->y + r->h));
    if (clipW_ > 0 && clipH_ > 0) {
        x0 = std::max(x0, clipX_);
        y0 = std::max(y0, clipY_);
        x1 = std::min(x1, clipX_ + clipW_);
        y1 = std::min(y1, clipY_ + clipH_);
    }
    // Ends are exclusive, so boxes that only share an edge do not overlap.
    const bool none = touchedX1_ <= touchedX0_ || touchedY1_ <= touchedY0_;
    return none || x1 <= x0 || y1 <= y0 || x1 <= touchedX0_ || touchedX1_ <= x0 ||
           y1 <= touchedY0_ || touchedY1_ <= y0;
}

void Renderer::clear(uint32_t argb) {
    // Pictures still queued belong to the time before the clear and must not land on top of it.
    flushBatch();
    cleared_ = surface_ != nullptr;
    clearColor_ = argb;
    touchedX0_ = touchedY0_ = touchedX1_ = touchedY1_ = 0;
    SDL_Renderer* r = sdl(renderer_);
    if (surface_ != nullptr) {
        // The whole image, whatever the clip, as SDL's clear does; the colour's bytes as they
        // are (the image is ARGB).
        SDL_RenderFlush(r);
        auto* s = static_cast<SDL_Surface*>(surface_);
        // No pixel is written yet: the colour is laid later, and only where a draw or a read needs
        // it. The pitch is in bytes and is divided by 4, because reset counts in pixels.
        pendingClear_.reset(static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, argb);
        if (rotated_ != nullptr) {
            rotated_->newFrame();
        }
        return;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
    SDL_RenderClear(r);
}

// Draws a part of a texture by the first path that fits. With a batch the quad is just queued.
// Otherwise transparent borders are trimmed, and then come in turn: the ready copy over the clear
// colour, the opaque band with blended rows around it, the solid scaled copy, the plain copy, the
// blend made here, and at last SDL, with kept turned draws tried before SDL's own turning. Each
// path must give what SDL would have drawn.
void Renderer::draw(const Texture& texture, const DrawQuad& q) {
    if (batch_ != nullptr) {
        batch_->add(texture, q);  // sent with the run it belongs to
        return;
    }
    if (q.dstW <= 0 || q.dstH <= 0 || q.alpha <= 0) {
        return;
    }
    auto* tex = static_cast<SDL_Texture*>(texture.handle_);
    // Rounded to the nearest step: an alpha of 0.5 gives 127.5 and so 128.
    const auto alphaByte =
        static_cast<uint32_t>(std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 255));
    const uint32_t mod = (alphaByte << 24) | (q.tint & 0xFFFFFFu);
    // The SDL calls are made only when tint or alpha differ from the last draw. mod_ has to be
    // current from here on, since copyRows passes it to blendInto.
    if (mod != texture.mod_) {
        SDL_SetTextureColorMod(tex, static_cast<Uint8>(q.tint >> 16),
                               static_cast<Uint8>(q.tint >> 8), static_cast<Uint8>(q.tint));
        SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(alphaByte));
        texture.mod_ = mod;
    }
    SDL_Rect src{q.srcX, q.srcY, q.srcW, q.srcH};
    SDL_FRect dst{q.dstX, q.dstY, q.dstW, q.dstH};
    const SDL_FPoint center{q.centerX, q.centerY};
    int flip = SDL_FLIP_NONE;
    if (q.flipX) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (q.flipY) {
        flip |= SDL_FLIP_VERTICAL;
    }
    // Unturned and unscaled (mirrored or not); straight: not mirrored either.
    const bool upright = q.angle == 0.0 && q.dstW == static_cast<float>(q.srcW) &&
                         q.dstH == static_cast<float>(q.srcH);
    const bool straight = upright && flip == SDL_FLIP_NONE;
    bool trimmed = false;
    // Trimming needs whole pixels: at a fraction, or when scaled, a smaller source box could make
    // SDL sample other pixels.
    if (straight && std::floor(dst.x) == dst.x && std::floor(dst.y) == dst.y) {
        trimmed = true;
        // Fully transparent pixels change nothing: leave out the rows and columns that are all
        // such (the sky of the mountains), moving the destination by whole pixels with them.
        const int x0 = std::max(src.x, texture.shownX0_);
        const int y0 = std::max(src.y, texture.shownY0_);
        const int x1 = std::min(src.x + src.w, texture.shownX1_);
        const int y1 = std::min(src.y + src.h, texture.shownY1_);
        // The part asked for is wholly transparent or lies outside the picture.
        if (x1 <= x0 || y1 <= y0) {
            return;
        }
        // With source rows 0 to 100, of which 30 to 80 show, a draw at y = 10 becomes one of 50
        // rows at y = 40.
        dst.x += static_cast<float>(x0 - src.x);
        dst.y += static_cast<float>(y0 - src.y);
        dst.w = static_cast<float>(x1 - x0);
        dst.h = static_cast<float>(y1 - y0);
        src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Offscreen, a straight copy without blending or tint to whole pixels is made here: the
    // rows copied as they are, as SDL's blit does.
    const bool direct = trimmed && texture.pixels_ != nullptr &&
                        (q.tint & 0xFFFFFFu) == 0xFFFFFFu && q.alpha >= 1.0f && src.x >= 0 &&
                        src.y >= 0 && src.x + src.w <= texture.width_ &&
                        src.y + src.h <= texture.height_;
    // This test has to come before touched below, which would add the draw's own box and make the
    // answer no.
    if (direct && cleared_ && texture.backdrop_ && untouched(&dst)) {
        // Nothing drawn here since the clear: the picture as laid over the clear colour, copied.
        if (const Image* over = overClearColor(texture)) {
            // The copy over the clear colour has the size of the picture, so the same source box
            // fits it.
            copyInto(*over, src.x, src.y, src.w, src.h, static_cast<int>(dst.x),
                     static_cast<int>(dst.y));
            touched(&dst);
            return;
        }
    }
    // What the draw may change: a turned one, the box around its corners turned either way
    // about the centre, a pixel or two more for SDL's rounding; null when that is not known.
    SDL_FRect turned{};
    const void* reach = &dst;
    if (q.angle != 0.0) {
        reach = turnedReach(&dst, &center, q.angle, &turned) ? &turned : nullptr;
    }
    // Noted once here for all the paths below; the one above has noted its own box.
    touched(reach);
    // Works only on trimmed draws at full alpha, where an opaque row looks the same copied or
    // blended. For source rows 0 to 100 and a band of 40 to 90, rows 40 to 90 are copied, and 0 to
    // 40 and 90 to 100 are blended.
    if (trimmed && texture.band_ != nullptr && q.alpha >= 1.0f && src.y < texture.bandY1_ &&
        src.y + src.h > texture.bandY0_) {
        // The opaque rows from their copy without blending, the rest above and below blended.
        const int y0 = std::max(src.y, texture.bandY0_);
        const int y1 = std::min(src.y + src.h, texture.bandY1_);
        if (direct) {
            copyInto(*texture.pixels_, src.x, y0, src.w, y1 - y0, static_cast<int>(dst.x),
                     static_cast<int>(dst.y) + (y0 - src.y));
        } else {
            // Settles the whole destination and not just the band's rows, so the blended parts
            // find their ground ready as well.
            settleRows(&dst);
            auto* band = static_cast<SDL_Texture*>(texture.band_);
            SDL_SetTextureColorMod(band, static_cast<Uint8>(q.tint >> 16),
                                   static_cast<Uint8>(q.tint >> 8), static_cast<Uint8>(q.tint));
            // The band's texture starts at the picture's row bandY0_, so its source rows are
            // counted from there.
            const SDL_Rect bandSrc{src.x, y0 - texture.bandY0_, src.w, y1 - y0};
            const SDL_FRect bandDst{dst.x, dst.y + static_cast<float>(y0 - src.y), dst.w,
                                    static_cast<float>(y1 - y0)};
            SDL_RenderCopyF(sdl(renderer_), band, &bandSrc, &bandDst);
        }
        // Either part may be empty, when the band reaches that end of the source box; copyRows
        // then does nothing.
        copyRows(texture, src.x, src.y, src.w, dst.x, dst.y, src.y, y0);
        copyRows(texture, src.x, src.y, src.w, dst.x, dst.y, y1, src.y + src.h);
        return;
    }
    // Straight draws have better paths above and below; this one is for pictures that are scaled
    // or mirrored.
    if (!straight && copySolidScaled(texture, q, &dst)) {
        return;
    }
    // Blending is left out only for a straight draw at full alpha whose pixels are all opaque, by
    // the picture's own facts or by the caller's word in q.opaque. Scaled, mirrored and turned
    // draws that get this far are blended even when opaque.
    const bool blend = !((q.opaque || texture.opaque_) && q.alpha >= 1.0f && straight);
    if (!blend && direct) {
        copyInto(*texture.pixels_, src.x, src.y, src.w, src.h, static_cast<int>(dst.x),
                 static_cast<int>(dst.y));
        return;
    }
    // Offscreen, a see-through draw to whole pixels, unturned and unscaled, is blended here.
    if (blend && surface_ != nullptr && upright && std::floor(dst.x) == dst.x &&
        std::floor(dst.y) == dst.y && std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f &&
        blendInto(texture, src.x, src.y, src.w, src.h, static_cast<int>(dst.x),
                  static_cast<int>(dst.y), mod, q.flipX, q.flipY)) {
        return;
    }
    // The mode is kept on the texture between draws and set again only when it changes; copyRows
    // keeps blending_ in step too.
    if (blend != texture.blending_) {
        SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        texture.blending_ = blend;
    }
    // SDL blends with what is in the image, so the clear colour is laid over the full reach first;
    // an unknown reach (null) settles everything.
    settleRows(reach);
    if (q.angle == 0.0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(sdl(renderer_), tex, &src, &dst);
    } else if (rotated_ == nullptr ||
               !rotated_->draw(tex, texture.serial_, &src, &dst, q.angle, &center, flip, q.tint,
                               static_cast<uint8_t>(alphaByte))) {
        SDL_RenderCopyExF(sdl(renderer_), tex, &src, &dst, q.angle, &center,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// Draws a scaled or mirrored picture straight to the surface. It handles only pictures whose
// pixels are all fully opaque or fully transparent, at full alpha and without tint: blending then
// comes down to copying a pixel or leaving it out. False means that nothing was changed and
// another path has to draw.
bool Renderer::copySolidScaled(const Texture& texture, const DrawQuad& q, const void* dstRect) {
    const auto& dst = *static_cast<const SDL_FRect*>(dstRect);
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
    // An empty box is turned away as well, so w and h are above 0 in the divisions below.
    if (!clipToImage(cx0, cy0, cx1, cy1) || cx0 != x0 || cy0 != y0 || cx1 != x0 + w ||
        cy1 != y0 + h) {
        return false;
    }
    SDL_RenderFlush(sdl(renderer_));
    // The transparent pixels are skipped, and what is underneath shows through, so the clear
    // colour must be laid in the whole box.
    settleRows(y0, y0 + h, x0, x0 + w);
    auto* s = static_cast<SDL_Surface*>(surface_);
    const Image& from = *texture.pixels_;
    // SDL's nearest sampling: steps of source pixels in 16.16 fixed point, from the first one.
    const int64_t stepX = (static_cast<int64_t>(q.srcW) << 16) / w;
    const int64_t stepY = (static_cast<int64_t>(q.srcH) << 16) / h;
    // Mirrored, SDL scales first and mirrors what it scaled: row y (column x) of the draw is
    // row h - 1 - y (column w - 1 - x) of the unmirrored one.
    for (int y = 0; y < h; ++y) {
        const int fromY = q.flipY ? h - 1 - y : y;
        // Samples at the middle of each step. The last sample stays below h * stepY, which is at
        // most srcH << 16, so the row is always inside the source box.
        const int sy = static_cast<int>((fromY * stepY + stepY / 2) >> 16);
        const uint32_t* in =
            from.data() + static_cast<ptrdiff_t>(q.srcY + sy) * from.width() + q.srcX;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<ptrdiff_t>(y0 + y) * s->pitch) +
                    x0;
        // Ten source pixels over 20 give stepX = 32768: `at` runs 16384, 49152, 81920, which are
        // the source columns 0, 0 and 1, so each column is used twice.
        int64_t at = stepX / 2;
        if (q.flipX) {
            // The source is still read from left to right; only the place written runs backwards.
            for (int x = w - 1; x >= 0; --x, at += stepX) {
                const uint32_t p = in[at >> 16];
                if ((p >> 24) != 0) {
                    out[x] = p;
                }
            }
            continue;
        }
        for (int x = 0; x < w; ++x, at += stepX) {
            const uint32_t p = in[at >> 16];
            if ((p >> 24) != 0) {
                out[x] = p;
            }
        }
    }
    return true;
}

size_t Renderer::keptTurnedDraws() const {
    return rotated_ != nullptr ? rotated_->size() : 0;
}

// Draws the rows y0 to y1 of the picture blended. The rows are counted in the texture, and (dstX,
// dstY) is the place of srcY: with srcY = 10 and y0 = 40 they land 30 pixels below dstY. draw uses
// it for what lies above and below the opaque band.
void Renderer::copyRows(const Texture& texture, int srcX, int srcY, int srcW, float dstX,
                        float dstY, int y0, int y1) {
    if (y1 <= y0) {
        return;
    }
    if (surface_ != nullptr && std::floor(dstX) == dstX && std::floor(dstY) == dstY &&
        std::fabs(dstX) < 1e6f && std::fabs(dstY) < 1e6f &&
        blendInto(texture, srcX, y0, srcW, y1 - y0, static_cast<int>(dstX),
                  static_cast<int>(dstY) + (y0 - srcY), texture.mod_, false, false)) {
        return;
    }
    auto* tex = static_cast<SDL_Texture*>(texture.handle_);
    // An earlier opaque draw may have left the texture without blending, and then its see-through
    // pixels would overwrite the image.
    if (!texture.blending_) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        texture.blending_ = true;
    }
    const SDL_Rect part{srcX, y0, srcW, y1 - y0};
    const SDL_FRect to{dstX, dstY + static_cast<float>(y0 - srcY), static_cast<float>(srcW),
                       static_cast<float>(y1 - y0)};
    // Needed only on this way through SDL; blendInto settles its own box.
    settleRows(&to);
    SDL_RenderCopyF(sdl(renderer_), tex, &part, &to);
}

void Renderer::fillRect(float x, float y, float w, float h, uint32_t argb) {
    // Pictures queued before this call must reach SDL first, or they would cover the rectangle.
    // After that the box is noted and settled, and only then does SDL draw.
    flushBatch();
    const SDL_FRect box{x, y, w, h};
    touched(&box);
    settleRows(&box);
    setColor(sdl(renderer_), argb);
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderFillRectF(sdl(renderer_), &rect);
}

// Keeps the same order as fillRect. The whole box is noted and settled, its inside included,
// although only the outline is drawn.
void Renderer::drawRect(float x, float y, float w, float h, uint32_t argb) {
    flushBatch();
    const SDL_FRect box{x, y, w, h};
    touched(&box);
    settleRows(&box);
    setColor(sdl(renderer_), argb);
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderDrawRectF(sdl(renderer_), &rect);
}

void Renderer::drawLine(float x0, float y0, float x1, float y1, uint32_t argb) {
    flushBatch();
    // No box is worked out for a line: the whole image counts as changed and gets its waiting
    // clear colour. Until the next clear, no picture can use its ready copy over that colour.
    touched(nullptr);
    settleRows(nullptr);
    setColor(sdl(renderer_), argb);
    SDL_RenderDrawLineF(sdl(renderer_), x0, y0, x1, y1);
}

void Renderer::setClip(int x, int y, int w, int h) {
    // Queued pictures were asked for under the old clip and have to be drawn with it.
    flushBatch();
    // Kept here as well as in SDL, because the paths that write the surface directly never pass
    // through SDL's clipping.
    clipX_ = x;
    clipY_ = y;
    clipW_ = w;
    clipH_ = h;
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(sdl(renderer_), nullptr);
        return;
    }
    const SDL_Rect rect{x, y, w, h};
    SDL_RenderSetClipRect(sdl(renderer_), &rect);
}

// Returns a copy of the game image, read from the surface offscreen and through SDL otherwise.
Image Renderer::readPixels() {
    flushBatch();
    Image image(gameW_, gameH_);
    if (surface_ != nullptr) {
        // Pixels still waiting for the clear hold old content, so the colour is laid everywhere
        // before the read.
        settleRows(nullptr);
        auto* s = static_cast<SDL_Surface*>(surface_);
        SDL_LockSurface(s);
        for (int y = 0; y < gameH_; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
            // Copied row by row because the surface's pitch may be larger than the row, while the
            // rows of an Image follow one another directly.
            std::copy(row, row + gameW_, image.data() + static_cast<ptrdiff_t>(y) * gameW_);
        }
        SDL_UnlockSurface(s);
        return image;
    }
    SDL_RenderReadPixels(sdl(renderer_), nullptr, SDL_PIXELFORMAT_ARGB8888, image.data(),
                         gameW_ * 4);
    return image;
}

// Shows the finished frame in the window and sets the target for the next one. Offscreen there is
// no window, and it does nothing. The frame normally goes from the game image to the window, in
// sharp mode through the enlarged picture.
void Renderer::present() {
    if (window_ == nullptr) {
        return;
    }
    flushBatch();
    SDL_Renderer* r = sdl(renderer_);
    auto* target = static_cast<SDL_Texture*>(target_);
    SDL_SetRenderTarget(r, nullptr);
    // A clip left over from the game would cut the picture and the black borders.
    SDL_RenderSetClipRect(r, nullptr);
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(r, &outW, &outH);
    // Worked out anew for each frame, so a resized window is followed at once.
    viewport_ = computeViewport(outW, outH, gameW_, gameH_, scaling_);
    // With direct_ set, the last present left the window as the target, so this frame is in it
    // already and there is nothing to copy.
    if (!direct_) {
        SDL_Texture* shown = target;
        if (viewport_.smooth && viewport_.whole > 1) {
            // Sharp: the largest whole multiple first, nearest-neighbour, kept from frame to
            // frame; then that, smoothly, to the window.
            shown = static_cast<SDL_Texture*>(enlarged(viewport_.whole));
        }
        if (shown != nullptr) {
            SDL_SetTextureScaleMode(shown,
                                    viewport_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            // Borders are painted only where the picture leaves part of the window free; otherwise
            // the copy covers it all.
            if (viewport_.x != 0 || viewport_.y != 0 || viewport_.w != outW ||
                viewport_.h != outH) {
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
            }
            const SDL_Rect dst{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
            SDL_RenderCopy(r, shown, nullptr, &dst);
        }
    }
    SDL_RenderPresent(r);
    // A window exactly the game's size shows the game image as it is: the next frame is drawn
    // there directly.
    direct_ = !keepReadable_ && outW == gameW_ && outH == gameH_;
    // When direct_ is set the target stays null, and the next frame goes to the window.
    // keepReadable_ rules that out and keeps frames in the game image.
    if (!direct_) {
        SDL_SetRenderTarget(r, target);
    }
}

void Renderer::flushBatch() {
    if (batch_ != nullptr) {
        batch_->flush();
    }
}

// Gives the game image enlarged by a whole factor, ready to be scaled smoothly to the window. The
// texture is kept and made anew only when the factor changes; its content is drawn again at each
// call. It expects the window as target on entry and leaves it so.
void* Renderer::enlarged(int by) {
    SDL_Renderer* r = sdl(renderer_);
    if (enlargedBy_ != by) {
        if (enlarged_ != nullptr) {
            SDL_DestroyTexture(static_cast<SDL_Texture*>(enlarged_));
        }
        enlarged_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      gameW_ * by, gameH_ * by);
        // Noted even when the texture could not be made, so a failure is not tried and logged
        // again on every frame, only when the factor changes.
        enlargedBy_ = by;
        if (enlarged_ == nullptr) {
            logWarning(std::string("cannot make the enlarged picture: ") + SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(enlarged_), SDL_BLENDMODE_NONE);
        }
    }
    auto* out = static_cast<SDL_Texture*>(enlarged_);
    auto* target = static_cast<SDL_Texture*>(target_);
    if (out == nullptr) {
        return target;  // smoothly from the game image itself: softer, but the whole picture
    }
    // present may have set the game image to linear when it was shown without enlarging; here each
    // pixel has to become a sharp block.
    SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(r, out);
    SDL_RenderCopy(r, target, nullptr, nullptr);
    // present goes on to draw into the window, so that must be the target again.
    SDL_SetRenderTarget(r, nullptr);
    return out;
}

}  // namespace platform
