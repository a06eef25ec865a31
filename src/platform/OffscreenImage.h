#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/PendingClear.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class Image;
class Texture;
class RotatedFrames;
struct BlendSupport;

// A rectangle in game pixels, as SDL's float rectangles hold it.
struct FBox {
    float x = 0, y = 0, w = 0, h = 0;
};

// A quad as the renderer is about to draw it: its source and destination (a straight quad to
// whole pixels trimmed of the rows and columns of its picture that are wholly see-through), its
// mirroring, turning and modulation, and what it may change.
struct PlacedQuad {
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    FBox dst;
    float centerX = 0, centerY = 0;
    double angle = 0;
    bool flipX = false, flipY = false;
    uint32_t tint = 0xFFFFFF;   // RGB
    float alpha = 1.0f;         // as asked
    uint32_t mod = 0xFFFFFFFF;  // alpha (as a byte) and tint, ARGB
    bool upright = false;       // unturned and unscaled (mirrored or not)
    bool straight = false;      // upright and not mirrored
    bool trimmed = false;       // straight to whole pixels, trimmed as above
    // Offscreen, trimmed without tint or alpha, from inside the picture's kept pixels: a copy
    // without blending is made by copying rows.
    bool direct = false;
    // The box a turned draw may change (its corners turned either way about the centre, a pixel
    // or two more); for any other, the destination. Not known for absurd numbers.
    FBox reach;
    bool reachKnown = true;
};

// The quad's mirroring as SDL's flip flags (SDL_RendererFlip).
int sdlFlip(const PlacedQuad& p);

// The offscreen game image (headless runs, screenshots, tests): a surface SDL's software
// renderer draws into, with the draws this side makes itself from the pixels every texture
// keeps, each giving the bytes SDL's would: straight copies, see-through blends unturned and
// unscaled, scaled or mirrored pictures of only opaque and clear pixels, a backdrop's copy laid
// over the clear colour, and turned frames seen before. The clear is laid only where something
// needs it (PendingClear), so anything SDL draws must first settle its box.
class OffscreenImage {
  public:
    // A gameW x gameH image; null (and *error) on failure.
    static std::unique_ptr<OffscreenImage> create(int gameW, int gameH, std::string* error);
    ~OffscreenImage();
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;

    SDL_Surface* surface() const { return surface_; }
    // The software renderer drawing into the surface (owned by the caller) is made: the blend's
    // probe is checked and the kept turned frames begin.
    void attach(SDL_Renderer* renderer);
    // Goes before the renderer does (the kept turned frames are its textures).
    void detach();
    RotatedFrames* rotatedFrames() const { return rotated_.get(); }
    size_t keptTurnedDraws() const;

    // The whole image waits for `argb` (whatever the clip, as SDL's clear does).
    void clear(uint32_t argb);
    void setClip(int x, int y, int w, int h);
    // Copies the image into `out` (gameW x gameH), with the clear laid wherever it waits.
    void read(Image& out);

    // A picture laid once over the clear colour, drawn where nothing has been drawn since the
    // clear (the title art): copied. False when the draw is not such a one.
    bool drawOverClear(const Texture& texture, const PlacedQuad& p);
    // Copies w x h pixels of `from` at (sx, sy) to (dx, dy), within the clip, without blending
    // (the source rectangle lies inside `from`).
    void copyInto(const Image& from, int sx, int sy, int w, int h, int dx, int dy);
    // Blends w x h pixels of the texture at (sx, sy) over the image at (dx, dy), within the clip,
    // mirrored as asked, with the bytes SDL's blit gives for it. False (nothing done) where that
    // cannot be promised: the draw is then left to SDL.
    bool blendInto(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy,
                   uint32_t mod, bool flipX, bool flipY);
    // Rows y0 .. y1 of a straight draw, blended at whole pixels; false: left to SDL.
    bool blendRows(const Texture& texture, const PlacedQuad& p, int y0, int y1);
    // A see-through draw to whole pixels, unturned and unscaled, blended here; false: left to
    // SDL.
    bool drawBlended(const Texture& texture, const PlacedQuad& p);
    // A picture whose every pixel is opaque or fully transparent, scaled (or not) to a whole size
    // at whole pixels without tint, alpha or turning, wholly inside the clip and the image, is
    // laid by copying the opaque pixels SDL's nearest sampling picks, which is what its scaled
    // blend does for them; mirrored, SDL scales first and then mirrors what it scaled. False
    // when the draw is not such a one.
    bool drawSolidScaled(const Texture& texture, const PlacedQuad& p);
    // A turned or mirrored draw SDL made before, blended from what was kept (see RotatedFrames);
    // false: SDL must draw it.
    bool drawTurnedKept(const Texture& texture, const PlacedQuad& p);

    // Before anything blends over or SDL draws into part of the image, that part gets the clear
    // where nothing was copied yet: `box` and a pixel around it (null: everything).
    void settle(const FBox* box);
    // Notes that the pixels of `box` (before the clip) may have changed since the clear; null:
    // any pixel may have. Inline up to the test that most draws of a frame stop at.
    void touched(const FBox* box) {
        if (!cleared_ ||
            (touchedX0_ == 0 && touchedY0_ == 0 && touchedX1_ == gameW_ && touchedY1_ == gameH_)) {
            return;  // nothing to note, or everything is noted already
        }
        noteTouched(box);
    }

  private:
    OffscreenImage() = default;
    // The picture laid over the clear colour (made on first use); null when it cannot be made.
    const Image* overClearColor(const Texture& texture);
    void noteTouched(const FBox* box);  // the rest of touched()
    // Whether nothing has been drawn inside `box` (within the clip) since the clear.
    bool untouched(const FBox& box) const;
    // Limits the box x0 .. x1, y0 .. y1 (ends exclusive) to the clip and the image; false when
    // nothing is left. Inline: every draw made here takes it.
    bool clipToImage(int& x0, int& y0, int& x1, int& y1) const {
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

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // not owned
    int gameW_ = 0, gameH_ = 0;
    // The colour of the last clear, and the box holding every pixel drawn since then (empty:
    // none), within the clip (clipW_ <= 0: none).
    bool cleared_ = false;
    uint32_t clearColor_ = 0;
    int touchedX0_ = 0, touchedY0_ = 0, touchedX1_ = 0, touchedY1_ = 0;
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
    PendingClear pendingClear_;
    // The see-through draws blended here rather than by SDL (blendInto); none when null.
    const BlendSupport* blends_ = nullptr;
    // Turned and mirrored draws kept as SDL made them.
    std::unique_ptr<RotatedFrames> rotated_;
};

// The box (to `out`) holding every pixel a draw to `dst` turned by `angle` degrees about
// (centerX, centerY), from the destination's corner, may change; false when the numbers are too
// large or not numbers.
bool turnedReach(const FBox& dst, float centerX, float centerY, double angle, FBox& out);

}  // namespace platform
