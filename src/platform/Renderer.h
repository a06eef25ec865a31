#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/PendingClear.h"

namespace platform {

class Renderer;
class RotatedFrames;
struct BlendSupport;
class DrawBatch;

// A decoded image uploaded to a renderer. Owned by whoever created it; must not outlive its
// renderer.
class Texture {
  public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    friend class Renderer;
    friend class DrawBatch;
    Texture() = default;
    // The window renderer's batch, which may hold draws of this texture not yet sent.
    std::weak_ptr<DrawBatch> batch_;
    // Kept in the batch's shared page `page_` at (pageX_, pageY_) instead of a handle of its own.
    int page_ = -1;
    int pageX_ = 0, pageY_ = 0;
    void* handle_ = nullptr;  // SDL_Texture*
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;  // every pixel has alpha 255
    bool solid_ = false;   // every pixel has alpha 255 or 0
    // The smallest box holding every pixel that is not fully transparent (empty: none is).
    int shownX0_ = 0, shownY0_ = 0, shownX1_ = 0, shownY1_ = 0;
    // A large picture that is partly see-through but has a deep run of fully opaque rows (the
    // mountains) keeps a copy of those rows, bandY0_ .. bandY1_, always drawn without blending.
    void* band_ = nullptr;  // SDL_Texture*
    int bandY0_ = 0, bandY1_ = 0;
    // Offscreen renderers keep every texture's pixels: a straight copy without blending is then
    // made by copying rows into the game image, which is what SDL's blit does for it.
    std::unique_ptr<Image> pixels_;
    // A see-through picture of half the game image or more (a backdrop) is also kept laid once
    // over the colour the game image was cleared to (over_, for overColor_): drawn where nothing
    // has been drawn since the clear, that copy gives the same pixels as blending.
    bool backdrop_ = false;
    mutable std::unique_ptr<Image> over_;
    mutable uint32_t overColor_ = 0;
    // It is made the second time it would serve (the first such draw blends, to the same pixels):
    // a backdrop drawn once, as on a run's first frame, costs no copy.
    mutable bool overWanted_ = false;
    mutable bool blending_ = true;        // the blend mode last set on the handle (a cache)
    mutable uint32_t mod_ = 0xFFFFFFFFu;  // the colour (RGB) and alpha last set on it, ARGB
    // Offscreen: a number new with every change of the pixels, and the renderer's kept turned
    // frames, told when the pixels change or the texture goes.
    uint64_t serial_ = 0;
    RotatedFrames* rotated_ = nullptr;
};

// One textured quad. The destination rectangle is given in game pixels with a positive size; flips
// mirror the picture inside it, then it is rotated by `angle` degrees (clockwise on screen) about
// (centerX, centerY), measured from the destination's top-left corner.
struct DrawQuad {
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    float dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    double angle = 0;
    float centerX = 0, centerY = 0;
    bool flipX = false, flipY = false;
    uint32_t tint = 0xFFFFFF;  // RGB multiplied into the texture's colours
    float alpha = 1.0f;
    // Every pixel of the source rectangle is fully opaque. A quad whose pixels are all opaque
    // (this, or a texture without a transparent pixel) drawn unturned, unmirrored, unscaled and
    // with alpha 1 is copied without blending: the same picture for much less work.
    bool opaque = false;
};

// How the game image is fitted into a window.
//   Sharp: a whole-number scale where it fills the window well (at least WHOLE_FILL of the
//          largest fit); otherwise the largest whole multiple that fits, nearest-neighbour, then
//          smoothly (linear) to the largest fit, so pixels stay crisp and the picture fills the
//          window.
//   Whole: whole-number scales only (black bars as wide as they come); a window smaller than
//          the game still gets the largest fractional fit.
enum class Scaling { Sharp, Whole };
constexpr double WHOLE_FILL = 0.9;

// Where the game image lands inside a window, centred with black bars where the aspect ratio or
// a whole-number scale leaves room.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    double scale = 1.0;
    // The whole multiple the image is first enlarged to (nearest-neighbour), and whether the
    // last step to w x h is smooth (linear) rather than nearest-neighbour.
    int whole = 1;
    bool smooth = false;
};
Viewport computeViewport(int windowW, int windowH, int gameW, int gameH,
                         Scaling scaling = Scaling::Sharp);

// Draws the game into a gameW x gameH image with nearest-neighbour sampling everywhere. Offscreen
// renderers use SDL's software renderer on a surface and need no display.
class Renderer {
  public:
    // A software renderer drawing into memory. Returns null and sets *error on failure.
    static std::unique_ptr<Renderer> createOffscreen(int gameW, int gameH, std::string* error);
    // A renderer for an SDL_Window* (hardware when available and wanted, software otherwise).
    static std::unique_ptr<Renderer> createForWindow(void* sdlWindow, int gameW, int gameH,
                                                     bool preferHardware, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int width() const { return gameW_; }
    int height() const { return gameH_; }
    bool isWindowed() const { return window_ != nullptr; }
    bool isHardware() const { return hardware_; }
    // Accelerated window renderers send runs of quads from one texture as one draw (see
    // DrawBatch) unless SDL's own batching is turned off (SDL_RENDER_BATCHING=0).
    bool isBatching() const { return batch_ != nullptr; }
    // The draws batching has sent so far (0 when it is off).
    uint64_t batchedCalls() const;

    // Uploads an image. Returns null (and logs) only if the renderer cannot allocate it.
    std::unique_ptr<Texture> createTexture(const Image& image);
    // Replaces a texture's pixels with an image of the same size.
    void updateTexture(Texture& texture, const Image& image);

    // Fills the whole game image with `argb` (no blending).
    void clear(uint32_t argb);
    void draw(const Texture& texture, const DrawQuad& quad);
    // Alpha-blended solid rectangle, game pixels.
    void fillRect(float x, float y, float w, float h, uint32_t argb);
    // One-pixel outline of a rectangle, alpha-blended.
    void drawRect(float x, float y, float w, float h, uint32_t argb);
    void drawLine(float x0, float y0, float x1, float y1, uint32_t argb);
    // Limits drawing to a rectangle of the game image; w <= 0 removes the limit.
    void setClip(int x, int y, int w, int h);
    // The rectangle drawing is limited to (w <= 0: none).
    void clip(int& x, int& y, int& w, int& h) const {
        x = clipX_, y = clipY_, w = clipW_, h = clipH_;
    }

    // The game image as drawn so far.
    Image readPixels();
    // Window renderers: copy the game image into the window (letterboxed) and show it. While
    // the window is exactly the game's size, the next frame is drawn straight into the window
    // (one pass instead of two), unless frames must stay readable after present().
    void present();
    // The viewport used by the last present(), for mapping window coordinates to game pixels.
    Viewport viewport() const { return viewport_; }
    // How the picture is fitted into the window from the next present() on.
    void setScaling(Scaling scaling) { scaling_ = scaling; }
    Scaling scaling() const { return scaling_; }
    // Keeps every frame in the offscreen game image, so that readPixels() after present() still
    // gives the frame just shown (windowed screenshots).
    void keepFramesReadable(bool keep) { keepReadable_ = keep; }
    // Offscreen: how many turned or mirrored draws are kept as drawn (see RotatedFrames).
    size_t keptTurnedDraws() const;

  private:
    Renderer() = default;
    // Pictures at least this large with at least this many opaque rows in a run get a band.
    static constexpr int BAND_MIN_PIXELS = 128 * 128;
    static constexpr int BAND_MIN_ROWS = 32;
    void updateBand(Texture& texture, const Image& image, int bandY0, int bandY1);
    void flushBatch();  // sends the draws the batch holds
    // The picture laid over the clear colour (made on first use); null when it cannot be made.
    const Image* overClearColor(const Texture& texture);
    // Offscreen: copies w x h pixels of `from` at (sx, sy) to (dx, dy) in the game image, within
    // the clip, without blending (the source rectangle lies inside `from`).
    void copyInto(const Image& from, int sx, int sy, int w, int h, int dx, int dy);
    // Offscreen: blends w x h pixels of the texture at (sx, sy) over the game image at (dx, dy),
    // within the clip, mirrored as asked, with the bytes SDL's blit gives for it. False (nothing
    // done) where that cannot be promised: the draw is then left to SDL.
    bool blendInto(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy,
                   uint32_t mod, bool flipX, bool flipY);
    // Offscreen: a picture whose every pixel is opaque or fully transparent, scaled (or not) to
    // a whole size at whole pixels without tint, alpha or turning, wholly inside the clip and the
    // game image, is laid by copying the opaque pixels SDL's nearest sampling picks, which is
    // what its scaled blend does for them; mirrored, SDL scales first and then mirrors what it
    // scaled. False when the draw is not such a one.
    bool copySolidScaled(const Texture& texture, const DrawQuad& q, const void* dst);
    // The box (an SDL_FRect, to `out`) holding every pixel a draw to `dst` (an SDL_FRect) turned
    // by `angle` degrees about `center` (an SDL_FPoint, from the destination's corner) may
    // change; false when the numbers are too large or not numbers.
    static bool turnedReach(const void* dst, const void* center, double angle, void* out);
    // Limits the box x0 .. x1, y0 .. y1 (ends exclusive) to the clip and the game image; false
    // when nothing is left.
    bool clipToImage(int& x0, int& y0, int& x1, int& y1) const;
    // Offscreen, the clear is laid only where first needed (PendingClear). Before anything
    // blends over or SDL draws into part of the image, that part gets it where nothing was
    // copied yet.
    void settleRows(int y0, int y1, int x0, int x1) { pendingClear_.settle(x0, y0, x1, y1); }
    void settleRows(const void* rect);  // an SDL_FRect and a pixel around it; null: everything
    // Notes that the pixels of `rect` (in game pixels, before the clip) may have changed since
    // the clear; null: any pixel may have.
    void touched(const void* rect);
    // Whether nothing has been drawn inside `rect` (an SDL_FRect, within the clip) since the
    // clear.
    bool untouched(const void* rect) const;
    // The game image enlarged `by` times, nearest-neighbour (the game image itself when the
    // enlarged copy cannot be made).
    void* enlarged(int by);  // SDL_Texture*
    // Rows y0 .. y1 of a straight draw whose source rectangle starts at (srcX, srcY), srcW
    // wide, and lands at (dstX, dstY), blended.
    void copyRows(const Texture& texture, int srcX, int srcY, int srcW, float dstX, float dstY,
                  int y0, int y1);
    void* renderer_ = nullptr;  // SDL_Renderer*
    void* surface_ = nullptr;   // SDL_Surface* for offscreen renderers
    void* target_ = nullptr;    // SDL_Texture* render target for window renderers
    void* enlarged_ = nullptr;  // SDL_Texture*: the game image at enlargedBy_ times, for Sharp
    int enlargedBy_ = 0;
    // Accelerated window renderers: runs of quads from one texture, sent as one draw.
    std::shared_ptr<DrawBatch> batch_;
    bool direct_ = false;  // this frame is drawn straight into the window
    bool keepReadable_ = false;
    Scaling scaling_ = Scaling::Sharp;
    void* window_ = nullptr;  // SDL_Window*
    bool hardware_ = false;
    int gameW_ = 0;
    int gameH_ = 0;
    Viewport viewport_;
    // Offscreen: the colour of the last clear, and the box holding every pixel drawn since then
    // (empty: none), within the clip (clipW_ <= 0: none).
    bool cleared_ = false;
    uint32_t clearColor_ = 0;
    int touchedX0_ = 0, touchedY0_ = 0, touchedX1_ = 0, touchedY1_ = 0;
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
    PendingClear pendingClear_;
    // Offscreen: the see-through draws blended here rather than by SDL (blendInto); none when
    // null.
    const BlendSupport* blends_ = nullptr;
    // Offscreen: turned and mirrored draws kept as SDL made them, and the textures' serials.
    std::unique_ptr<RotatedFrames> rotated_;
    uint64_t serials_ = 0;
};

}  // namespace platform
