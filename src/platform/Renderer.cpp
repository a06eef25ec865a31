/*
 * Draws textured quads, rectangles and lines through SDL, either into an image in memory (`image_`
 * set) or for a window (`window_` set), and picks the cheapest path that suits a quad. Uploading a
 * picture scans its alpha, and those facts decide later whether a draw can be trimmed, copied or
 * must be blended. With a batch, quads are queued there, so whatever draws past it, changes the
 * clip, reads or presents has to flush it first to keep the order. Without one, a quad is placed
 * and offered to one path after another, ending with SDL. Offscreen, the image must be told of a
 * draw and have its waiting clear colour settled before SDL touches it.
 */
#include "platform/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Blend.h"
#include "platform/DrawBatch.h"
#include "platform/Log.h"
#include "platform/OffscreenImage.h"
#include "platform/RotatedFrames.h"
#include "platform/Subsystems.h"

namespace platform {

namespace {

constexpr int SDL_DEFAULT_DEPTH = 16;  // SDL_GL_DEPTH_SIZE until someone asks otherwise

// What drawing needs to know of a picture's alpha, found in one pass over its pixels.
struct AlphaFacts {
    bool opaque = false;  // every pixel fully opaque
    // Starts true and can only be cleared, so an image without pixels ends up solid but not
    // opaque.
    bool solid = true;    // every pixel fully opaque or fully transparent
    // The box (x0, y0) .. (x1, y1), end exclusive, of the pixels that are not fully transparent
    // (all 0 when there are none).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The longest run of fully opaque rows, bandY0 .. bandY1 (end exclusive; the first of the
    // longest).
    int bandY0 = 0, bandY1 = 0;
};

// Gathers the facts row by row: the alphas of a row are folded together first, and the ends of its
// visible part are searched for only if something in it shows.
AlphaFacts alphaFacts(const Image& image) {
    AlphaFacts f;
    const int w = image.width();
    const int h = image.height();
    // The box starts inside out, so the first visible row sets it through min and max. If no row
    // shows, it stays that way and the test after the loop leaves the result at 0.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    bool allOpaque = w > 0 && h > 0;
    int start = -1;
    // The extra round at y == h reads no pixels and counts as a row that is not opaque, which
    // closes a run reaching the bottom. With h = 4 and rows 1 to 3 opaque, start is 1 and the
    // round at 4 records the band 1 .. 4.
    for (int y = 0; y <= h; ++y) {
        bool rowOpaque = false;
        if (y < h && w > 0) {
            const uint32_t* row = image.data() + static_cast<ptrdiff_t>(y) * w;
            // Reductions the compiler can run many pixels at a time; a is 0 or 255 exactly when
            // (a + 1) & 0xFE is 0.
            uint32_t all = 0xFFu, any = 0, partial = 0;
            // Afterwards `all` is 0xFF only if no alpha lacked a bit, and `any` is 0 only if the
            // whole row is transparent. For `partial`, alpha 255 gives 256 & 0xFE = 0 and alpha 0
            // gives 1 & 0xFE = 0, but alpha 128 gives 129 & 0xFE = 128.
            for (int x = 0; x < w; ++x) {
                const uint32_t a = row[x] >> 24;
                all &= a;
                any |= a;
                partial |= (a + 1) & 0xFEu;
            }
            rowOpaque = all == 0xFFu;
            f.solid = f.solid && partial == 0;
            if (any != 0) {
                int first = 0;
                // Neither search checks the row's ends: `any` being nonzero guarantees a visible
                // pixel that stops both.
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
                y1 = y + 1;
            }
        }
        // The extra round must not count as a row here, or no image would come out opaque.
        allOpaque = allOpaque && (y == h || rowOpaque);
        if (rowOpaque && start < 0) {
            start = y;
        } else if (!rowOpaque && start >= 0) {
            // The strict comparison keeps the earlier of two equal runs: after 2 .. 5, a run 8 ..
            // 11 changes nothing.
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

// Sets the blend mode along with the colour because clear() can leave the renderer's draw mode at
// NONE, which would make a translucent shape overwrite what is below it.
void setColor(SDL_Renderer* r, uint32_t argb) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
}

}  // namespace

// Tells those who may still refer to this texture before its SDL handles go. The batch is held
// weakly and may already be gone; `rotated_` is a plain pointer, so the renderer's image must
// still exist here.
Texture::~Texture() {
    if (rotated_ != nullptr) {
        rotated_->forget(serial_);
    }
    if (const auto batch = batch_.lock()) {
        batch->forget(*this);
    }
    if (handle_ != nullptr) {
        SDL_DestroyTexture(handle_);
    }
    if (band_ != nullptr) {
        SDL_DestroyTexture(band_);
    }
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int gameW, int gameH, std::string* error) {
    // Hint "0" selects nearest-neighbour sampling for textures created from now on.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    std::unique_ptr<OffscreenImage> image = OffscreenImage::create(gameW, gameH, error);
    if (image == nullptr) {
        return nullptr;
    }
    // The software renderer draws into the image's surface without owning it, so the surface has
    // to outlive it. If creation fails, `image` frees the surface on return.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(image->surface());
    if (r == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->image_ = std::move(image);
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    out->image_->attach(r);
    return out;
}

// Tries an accelerated renderer without a depth buffer, then an accelerated one with SDL's default
// depth, then software. `*error` is set by the last failure, and no renderer is left behind.
std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, int gameW, int gameH,
                                                    bool preferHardware, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Renderer* r = nullptr;
    bool hardware = false;
    if (preferHardware) {
        // A 2D game needs no depth buffer, and without one llvmpipe draws straight copies as
        // rectangles rather than triangles. (SDL asks for 16 bits unless told; a driver with no
        // such framebuffer gets the usual one.)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        // GL attributes are global to SDL, so the default is put back whether or not the first try
        // worked. The second try then asks for the usual framebuffer.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, SDL_DEFAULT_DEPTH);
        if (r == nullptr) {
            r = SDL_CreateRenderer(window, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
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
    std::unique_ptr<WindowPresent> present = WindowPresent::create(r, window, gameW, gameH, error);
    if (present == nullptr) {
        // Nothing owns the SDL renderer yet at this point, so it is destroyed by hand.
        SDL_DestroyRenderer(r);
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->window_ = std::move(present);
    out->hardware_ = hardware;
    // An unset hint counts as true, so batching is on for hardware unless it was turned off. The
    // batch is shared because textures keep weak references to it.
    if (hardware && SDL_GetHintBoolean(SDL_HINT_RENDER_BATCHING, SDL_TRUE)) {
        out->batch_ = std::make_shared<DrawBatch>(r);
    }
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    return out;
}

// The order matters: the image lets go of the SDL renderer first, then the batch and the window's
// textures go while that renderer still exists, and the surface goes last.
Renderer::~Renderer() {
    if (image_ != nullptr) {
        image_->detach();
    }
    // A window's renderer, at the program's end, goes with the process (see leaveSdlToExit).
    const bool leftToExit = window_ != nullptr && sdlLeftToExit();
    batch_.reset();   // (nothing is sent: the frame is not shown)
    window_.reset();  // its textures go before the renderer
    if (renderer_ != nullptr && !leftToExit) {
        SDL_DestroyRenderer(renderer_);
    }
    image_.reset();  // the surface goes after the renderer drawing into it
}

uint64_t Renderer::batchedCalls() const {
    return batch_ != nullptr ? batch_->calls() : 0;
}

uint64_t Renderer::directGlCalls() const {
    return batch_ != nullptr ? batch_->glCalls() : 0;
}

void Renderer::useDirectGl(bool on) {
    if (batch_ != nullptr) {
        batch_->useGl(on);
    }
}

bool Renderer::usesDirectGl() const {
    return batch_ != nullptr && batch_->usesGl();
}

size_t Renderer::keptTurnedDraws() const {
    return image_ != nullptr ? image_->keptTurnedDraws() : 0;
}

// Offscreen there is no window to fit into, so the answer is the whole game image at scale 1.
Viewport Renderer::viewport() const {
    return window_ != nullptr ? window_->viewport() : Viewport{0, 0, gameW_, gameH_, 1.0};
}

// Uploads the pixels and then fills in what drawing relies on. An empty image gives null without a
// log entry.
std::unique_ptr<Texture> Renderer::createTexture(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
    if (tex == nullptr) {
        logError(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(tex, nullptr, image.data(), image.width() * 4);
    // A new Texture's cached state says blending on and white at full alpha. The handle must start
    // out the same, as later draws skip the SDL calls when the cache matches.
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
    // Counted up before use, so 0 is not given to a texture, and a serial stands for one state of
    // one picture's pixels.
    out->serial_ = ++serials_;
    out->rotated_ = image_ != nullptr ? image_->rotatedFrames() : nullptr;
    out->shownX0_ = facts.x0;
    out->shownY0_ = facts.y0;
    out->shownX1_ = facts.x1;
    out->shownY1_ = facts.y1;
    // Needs `opaque_` set already, since it decides there whether a backdrop or a band is worth
    // keeping.
    updateBand(*out, image, facts.bandY0, facts.bandY1);
    if (batch_ != nullptr) {
        batch_->place(*out, image);  // a copy in a shared page too, where it fits
    }
    return out;
}

// Renews what is derived from the pixels: the offscreen copy, the backdrop flag and the band
// texture. Called at creation and after a change of pixels; the band rows come from alphaFacts().
void Renderer::updateBand(Texture& texture, const Image& image, int bandY0, int bandY1) {
    // The copy laid over the clear colour was made from the old pixels, so it has to be made anew
    // when next wanted.
    texture.over_.reset();
    texture.overWanted_ = false;
    if (image_ == nullptr) {
        texture.pixels_.reset();
    } else if (texture.pixels_ != nullptr) {
        *texture.pixels_ = image;  // the same size: the storage is kept
    } else {
        texture.pixels_ = std::make_unique<Image>(image);
    }
    // Doubling the area avoids a division: for a 640 x 480 game (307200 pixels), a see-through 400
    // x 400 picture gives 320000 and counts as a backdrop.
    texture.backdrop_ = image_ != nullptr && !texture.opaque_ &&
                        image.width() * image.height() * 2 >= gameW_ * gameH_;
    int y0 = 0, y1 = 0;
    // A fully opaque picture needs no band, as it can be copied whole. The limit is on area, not
    // on sides: 256 x 64 is 16384 pixels and just reaches it.
    if (!texture.opaque_ && image.width() * image.height() >= BAND_MIN_PIXELS) {
        y0 = bandY0;
        y1 = bandY1;
    }
    // Equal bounds stand for "no band" from here on.
    if (y1 - y0 < BAND_MIN_ROWS) {
        y0 = y1 = 0;
    }
    // The texture is reused when the number of rows is unchanged, even if the band moved up or
    // down. Its width cannot differ, because updateTexture() turns away other sizes.
    if (texture.band_ != nullptr && (y1 - y0 != texture.bandY1_ - texture.bandY0_ || y1 == y0)) {
        SDL_DestroyTexture(texture.band_);
        texture.band_ = nullptr;
    }
    texture.bandY0_ = y0;
    texture.bandY1_ = y1;
    if (y1 == y0) {
        return;
    }
    if (texture.band_ == nullptr) {
        SDL_Texture* band = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, image.width(), y1 - y0);
        if (band == nullptr) {
            texture.bandY0_ = texture.bandY1_ = 0;
            return;  // drawn blended as a whole, as before
        }
        // The rows are fully opaque, so replacing the destination gives what blending would, with
        // less work.
        SDL_SetTextureBlendMode(band, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(band, SDL_ScaleModeNearest);
        texture.band_ = band;
    }
    // The upload starts at picture row y0, which becomes row 0 of the band texture; drawBanded()
    // subtracts `bandY0_` for that reason.
    SDL_UpdateTexture(texture.band_, nullptr,
                      image.data() + static_cast<ptrdiff_t>(y0) * image.width(), image.width() * 4);
}

// An image of another size is ignored and leaves the texture as it was.
void Renderer::updateTexture(Texture& texture, const Image& image) {
    if (image.width() != texture.width() || image.height() != texture.height()) {
        return;
    }
    if (batch_ != nullptr) {
        // The batch may hold unsent draws made with the old pixels, so it is dealt with before
        // they are replaced.
        batch_->release(texture);
        batch_->update(texture, image);
    }
    SDL_UpdateTexture(texture.handle_, nullptr, image.data(), image.width() * 4);
    const AlphaFacts facts = alphaFacts(image);
    texture.opaque_ = facts.opaque;
    texture.solid_ = facts.solid;
    if (texture.rotated_ != nullptr) {
        // Has to happen under the old serial: once the new one is assigned, the turned frames kept
        // under the old number could no longer be named.
        texture.rotated_->forget(texture.serial_);
    }
    texture.serial_ = ++serials_;
    texture.shownX0_ = facts.x0;
    texture.shownY0_ = facts.y0;
    texture.shownX1_ = facts.x1;
    texture.shownY1_ = facts.y1;
    updateBand(texture, image, facts.bandY0, facts.bandY1);
}

void Renderer::clear(uint32_t argb) {
    // Draws queued before the clear belong under it; sent later, they would show up on the new
    // frame.
    flushBatch();
    if (image_ != nullptr) {
        image_->clear(argb);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
    SDL_RenderClear(renderer_);
}

// Offers the quad to the special paths first and leaves the rest to SDL. With a batch, the quad
// goes there unexamined, before the checks for size and alpha below.
void Renderer::draw(const Texture& texture, const DrawQuad& q) {
    if (batch_ != nullptr) {
        batch_->add(texture, q);  // sent with the run it belongs to
        return;
    }
    if (q.dstW <= 0 || q.dstH <= 0 || q.alpha <= 0) {
        return;
    }
    // Rounds to the nearest byte, halves upwards: alpha 0.5 gives 127.5 and so 128.
    const auto alphaByte =
        q.alpha >= 1.0f ? 255u
                        : static_cast<uint32_t>(std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 255));
    // Packs tint and alpha into one number, so a single comparison tells whether the handle needs
    // new settings: tint 0xFF8000 at alpha 0.5 gives 0x80FF8000.
    const uint32_t mod = (alphaByte << 24) | (q.tint & 0xFFFFFFu);
    if (mod != texture.mod_) {
        SDL_SetTextureColorMod(texture.handle_, static_cast<Uint8>(q.tint >> 16),
                               static_cast<Uint8>(q.tint >> 8), static_cast<Uint8>(q.tint));
        SDL_SetTextureAlphaMod(texture.handle_, static_cast<Uint8>(alphaByte));
        texture.mod_ = mod;
    }
    PlacedQuad p;
    if (!place(texture, q, mod, p)) {
        return;
    }
    // The paths that serve few pictures are asked only for those (most draws are of neither).
    if (image_ != nullptr) {
        // Must come before touched(): the ready-laid copy serves only where nothing was drawn
        // since the clear, and touched() reports this very draw. Null there means the reach is not
        // known.
        if (texture.backdrop_ && image_->drawOverClear(texture, p)) {
            return;
        }
        image_->touched(p.reachKnown ? &p.reach : nullptr);
    }
    if (texture.band_ != nullptr && drawBanded(texture, p)) {
        return;
    }
    if (!p.straight && image_ != nullptr && image_->drawSolidScaled(texture, p)) {
        return;
    }
    // Blending is left out only if the pixels are opaque, alpha is full and the quad is straight.
    // An opaque picture that is turned, mirrored or scaled is still blended.
    const bool blend = !((q.opaque || texture.opaque_) && q.alpha >= 1.0f && p.straight);
    // `direct` implies that the texture has `pixels_`, which offscreen renderers alone keep, so
    // `image_` needs no check. The casts lose nothing, since trimming requires whole destination
    // coordinates.
    if (!blend && p.direct) {
        image_->copyInto(*texture.pixels_, p.srcX, p.srcY, p.srcW, p.srcH,
                         static_cast<int>(p.dst.x), static_cast<int>(p.dst.y));
        return;
    }
    if (blend && image_ != nullptr && image_->drawBlended(texture, p)) {
        return;
    }
    drawThroughSdl(texture, p, blend);
}

// Works out once what the paths ask about a quad: `upright` is unturned and unscaled, `straight`
// is also unmirrored, `trimmed` also sits on whole pixels, and `direct` can be copied row by row
// from `pixels_`.
bool Renderer::place(const Texture& texture, const DrawQuad& q, uint32_t mod, PlacedQuad& p) const {
    p.srcX = q.srcX;
    p.srcY = q.srcY;
    p.srcW = q.srcW;
    p.srcH = q.srcH;
    p.dst = FBox{q.dstX, q.dstY, q.dstW, q.dstH};
    p.centerX = q.centerX;
    p.centerY = q.centerY;
    p.angle = q.angle;
    p.flipX = q.flipX;
    p.flipY = q.flipY;
    p.tint = q.tint;
    p.alpha = q.alpha;
    p.mod = mod;
    p.upright = q.angle == 0.0 && q.dstW == static_cast<float>(q.srcW) &&
                q.dstH == static_cast<float>(q.srcH);
    p.straight = p.upright && !q.flipX && !q.flipY;
    // At a fractional position the quad is left untrimmed, which also rules out the band and the
    // direct copy.
    if (p.straight && std::floor(p.dst.x) == p.dst.x && std::floor(p.dst.y) == p.dst.y) {
        p.trimmed = true;
        // Fully transparent pixels change nothing: leave out the rows and columns that are all
        // such (the sky of the mountains), moving the destination by whole pixels with them.
        const int x0 = std::max(p.srcX, texture.shownX0_);
        const int y0 = std::max(p.srcY, texture.shownY0_);
        const int x1 = std::min(p.srcX + p.srcW, texture.shownX1_);
        const int y1 = std::min(p.srcY + p.srcH, texture.shownY1_);
        // The source rectangle holds nothing visible, so there is nothing to draw.
        if (x1 <= x0 || y1 <= y0) {
            return false;
        }
        // For a 64 x 64 source at (10, 20) whose visible rows are 24 .. 60, the destination moves
        // down to y = 44 and becomes 36 high, with srcY 24. The offsets must be taken before srcX
        // and srcY are overwritten below.
        p.dst.x += static_cast<float>(x0 - p.srcX);
        p.dst.y += static_cast<float>(y0 - p.srcY);
        p.dst.w = static_cast<float>(x1 - x0);
        p.dst.h = static_cast<float>(y1 - y0);
        p.srcX = x0;
        p.srcY = y0;
        p.srcW = x1 - x0;
        p.srcH = y1 - y0;
    }
    // A row copy can neither tint nor fade and does not cut the source, so the tint must be white,
    // alpha full and the source inside the picture.
    p.direct = p.trimmed && texture.pixels_ != nullptr && (q.tint & 0xFFFFFFu) == 0xFFFFFFu &&
               q.alpha >= 1.0f && p.srcX >= 0 && p.srcY >= 0 && p.srcX + p.srcW <= texture.width_ &&
               p.srcY + p.srcH <= texture.height_;
    p.reach = p.dst;
    // A turned quad can cover pixels outside its destination box, so its reach is computed
    // separately; for the others the box itself is the reach.
    if (q.angle != 0.0) {
        p.reachKnown = turnedReach(p.dst, p.centerX, p.centerY, q.angle, p.reach);
    }
    return true;
}

// Splits a trimmed draw into three parts that do not overlap. With a band of 100 .. 200 and source
// rows 60 .. 240, rows 100 .. 200 are copied and 60 .. 100 and 200 .. 240 are blended. Returns
// false, having drawn nothing, if alpha is below 1 or the source misses the band.
bool Renderer::drawBanded(const Texture& texture, const PlacedQuad& p) {
    if (!p.trimmed || texture.band_ == nullptr || p.alpha < 1.0f || p.srcY >= texture.bandY1_ ||
        p.srcY + p.srcH <= texture.bandY0_) {
        return false;
    }
    // The opaque rows from their copy without blending, the rest above and below blended.
    const int y0 = std::max(p.srcY, texture.bandY0_);
    const int y1 = std::min(p.srcY + p.srcH, texture.bandY1_);
    if (p.direct) {
        image_->copyInto(*texture.pixels_, p.srcX, y0, p.srcW, y1 - y0, static_cast<int>(p.dst.x),
                         static_cast<int>(p.dst.y) + (y0 - p.srcY));
    } else {
        if (image_ != nullptr) {
            image_->settle(&p.dst);
        }
        // The tint cached in `mod_` belongs to the main handle, so the band texture gets its own
        // setting at each draw. Alpha needs none, being full here.
        SDL_SetTextureColorMod(texture.band_, static_cast<Uint8>(p.tint >> 16),
                               static_cast<Uint8>(p.tint >> 8), static_cast<Uint8>(p.tint));
        const SDL_Rect bandSrc{p.srcX, y0 - texture.bandY0_, p.srcW, y1 - y0};
        const SDL_FRect bandDst{p.dst.x, p.dst.y + static_cast<float>(y0 - p.srcY), p.dst.w,
                                static_cast<float>(y1 - y0)};
        SDL_RenderCopyF(renderer_, texture.band_, &bandSrc, &bandDst);
    }
    drawRows(texture, p, p.srcY, y0);
    drawRows(texture, p, y1, p.srcY + p.srcH);
    return true;
}

// Takes rows in the picture's coordinates and shifts the destination by their distance from srcY.
// An empty range is normal: it occurs when the source starts or ends within the band.
void Renderer::drawRows(const Texture& texture, const PlacedQuad& p, int y0, int y1) {
    if (y1 <= y0) {
        return;
    }
    if (image_ != nullptr && image_->blendRows(texture, p, y0, y1)) {
        return;
    }
    // An earlier unblended draw may have left the handle at NONE, which would write the
    // transparent pixels too.
    if (!texture.blending_) {
        SDL_SetTextureBlendMode(texture.handle_, SDL_BLENDMODE_BLEND);
        texture.blending_ = true;
    }
    const SDL_Rect part{p.srcX, y0, p.srcW, y1 - y0};
    const FBox to{p.dst.x, p.dst.y + static_cast<float>(y0 - p.srcY), static_cast<float>(p.srcW),
                  static_cast<float>(y1 - y0)};
    if (image_ != nullptr) {
        image_->settle(&to);
    }
    const SDL_FRect dst{to.x, to.y, to.w, to.h};
    SDL_RenderCopyF(renderer_, texture.handle_, &part, &dst);
}

// The last path, which takes whatever it is given. The blend mode is cached on the texture, so
// runs of like draws do not set it again.
void Renderer::drawThroughSdl(const Texture& texture, const PlacedQuad& p, bool blend) {
    if (blend != texture.blending_) {
        SDL_SetTextureBlendMode(texture.handle_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        texture.blending_ = blend;
    }
    if (image_ != nullptr) {
        // The waiting clear colour has to be in place before anything is drawn over it. If the
        // reach is unknown, null is passed instead of a box.
        image_->settle(p.reachKnown ? &p.reach : nullptr);
    }
    const SDL_Rect src{p.srcX, p.srcY, p.srcW, p.srcH};
    const SDL_FRect dst{p.dst.x, p.dst.y, p.dst.w, p.dst.h};
    if (p.angle == 0.0 && !p.flipX && !p.flipY) {
        SDL_RenderCopyF(renderer_, texture.handle_, &src, &dst);
        return;
    }
    if (image_ != nullptr && image_->drawTurnedKept(texture, p)) {
        return;
    }
    const SDL_FPoint center{p.centerX, p.centerY};
    SDL_RenderCopyExF(renderer_, texture.handle_, &src, &dst, p.angle, &center,
                      static_cast<SDL_RendererFlip>(sdlFlip(p)));
}

void Renderer::fillRect(float x, float y, float w, float h, uint32_t argb) {
    // Shapes do not go through the batch, so queued quads are sent first; otherwise they would
    // land on top of this rectangle.
    flushBatch();
    const FBox box{x, y, w, h};
    if (image_ != nullptr) {
        image_->touched(&box);
        image_->settle(&box);
    }
    setColor(renderer_, argb);
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderFillRectF(renderer_, &rect);
}

void Renderer::drawRect(float x, float y, float w, float h, uint32_t argb) {
    flushBatch();
    const FBox box{x, y, w, h};
    if (image_ != nullptr) {
        image_->touched(&box);
        image_->settle(&box);
    }
    setColor(renderer_, argb);
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderDrawRectF(renderer_, &rect);
}

void Renderer::drawLine(float x0, float y0, float x1, float y1, uint32_t argb) {
    flushBatch();
    if (image_ != nullptr) {
        // No box is worked out for a line, so null is passed for both calls, as for a quad of
        // unknown reach.
        image_->touched(nullptr);
        image_->settle(nullptr);
    }
    setColor(renderer_, argb);
    SDL_RenderDrawLineF(renderer_, x0, y0, x1, y1);
}

// Queued draws were made under the old limit and must be sent before it changes. The image gets
// the limit as well, because the draws it makes itself do not pass through SDL's clip.
void Renderer::setClip(int x, int y, int w, int h) {
    flushBatch();
    clipX_ = x;
    clipY_ = y;
    clipW_ = w;
    clipH_ = h;
    if (image_ != nullptr) {
        image_->setClip(x, y, w, h);
    }
    // A height of 0 or less removes the limit too. The values are stored as given, so clip() hands
    // back the same numbers.
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect rect{x, y, w, h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

// Sends queued draws first so that they are part of the picture. Offscreen the image supplies the
// pixels itself, as parts of it may still be waiting for their clear colour.
Image Renderer::readPixels() {
    flushBatch();
    Image image(gameW_, gameH_);
    if (image_ != nullptr) {
        image_->read(image);
        return image;
    }
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, image.data(), gameW_ * 4);
    return image;
}

// Does nothing offscreen. The batch is flushed first, or the last quads of the frame would be
// missing from what is shown.
void Renderer::present() {
    if (window_ == nullptr) {
        return;
    }
    flushBatch();
    window_->present(scaling_, keepReadable_);
}

void Renderer::flushBatch() {
    if (batch_ != nullptr) {
        batch_->flush();
    }
}

}  // namespace platform
