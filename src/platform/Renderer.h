#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/WindowPresent.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class Renderer;
class RotatedFrames;
class DrawBatch;
class OffscreenImage;
struct PlacedQuad;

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
    friend class OffscreenImage;
    Texture() = default;
    // The window renderer's batch, which may hold draws of this texture not yet sent.
    std::weak_ptr<DrawBatch> batch_;
    // Kept in the batch's shared page `page_` at (pageX_, pageY_) instead of a handle of its own.
    int page_ = -1;
    int pageX_ = 0, pageY_ = 0;
    SDL_Texture* handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;  // every pixel has alpha 255
    bool solid_ = false;   // every pixel has alpha 255 or 0
    // The smallest box holding every pixel that is not fully transparent (empty: none is).
    int shownX0_ = 0, shownY0_ = 0, shownX1_ = 0, shownY1_ = 0;
    // A large picture that is partly see-through but has a deep run of fully opaque rows (the
    // mountains) keeps a copy of those rows, bandY0_ .. bandY1_, always drawn without blending.
    SDL_Texture* band_ = nullptr;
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

// Draws the game into a gameW x gameH image with nearest-neighbour sampling everywhere. Offscreen
// renderers use SDL's software renderer on a surface and need no display; the image and the draws
// they make into it themselves are an OffscreenImage. A window renderer draws into a target that
// its WindowPresent fits into the window at each present().
class Renderer {
  public:
    // A software renderer drawing into memory. Returns null and sets *error on failure.
    static std::unique_ptr<Renderer> createOffscreen(int gameW, int gameH, std::string* error);
    // A renderer for a window (hardware when available and wanted, software otherwise).
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, int gameW, int gameH,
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
    // The draws batching has sent so far (0 when it is off), and how many of them went to GL
    // directly instead of through SDL_RenderGeometry.
    uint64_t batchedCalls() const;
    uint64_t directGlCalls() const;
    // Batches go to GL directly where the renderer is SDL's desktop OpenGL one (on by default);
    // off, they go through SDL_RenderGeometry. For comparing the two.
    void useDirectGl(bool on);
    bool usesDirectGl() const;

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
    Viewport viewport() const;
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

    // The draw, one path after another; each takes the quad or leaves it to the next.
    // Trims and sizes the quad; false when nothing of it shows.
    bool place(const Texture& texture, const DrawQuad& q, uint32_t mod, PlacedQuad& p) const;
    // A picture with a band of opaque rows: the band copied, the rest blended.
    bool drawBanded(const Texture& texture, const PlacedQuad& p);
    // Rows y0 .. y1 of a straight draw, blended.
    void drawRows(const Texture& texture, const PlacedQuad& p, int y0, int y1);
    // Whatever is left: SDL draws it (offscreen, a turned draw seen before from what was kept).
    void drawThroughSdl(const Texture& texture, const PlacedQuad& p, bool blend);

    SDL_Renderer* renderer_ = nullptr;
    // Offscreen renderers: the game image and the draws made into it directly.
    std::unique_ptr<OffscreenImage> image_;
    // Window renderers: the target the game is drawn into, and its present.
    std::unique_ptr<WindowPresent> window_;
    // Accelerated window renderers: runs of quads from one texture, sent as one draw.
    std::shared_ptr<DrawBatch> batch_;
    bool keepReadable_ = false;
    Scaling scaling_ = Scaling::Sharp;
    bool hardware_ = false;
    int gameW_ = 0;
    int gameH_ = 0;
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
    // The textures' serials (offscreen: what the kept turned frames know a picture by).
    uint64_t serials_ = 0;
};

}  // namespace platform
