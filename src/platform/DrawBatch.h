#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

namespace platform {

class GlQuads;
class Image;
class Texture;
struct DrawQuad;

// Window renderers with a GL driver behind them (Mesa's llvmpipe under Xvfb above all) pay on the
// main thread for every change of texture or blend mode between draws, far more than for the
// draws themselves or their pixels. So a window renderer also keeps a copy of each picture in one
// of a few large shared pages (with a one-pixel border repeating its edge), draws everything
// blended (a fully opaque pixel blended is that pixel), and sends consecutive quads from one
// texture or page with the same tint and alpha as one SDL_RenderGeometry call: a turned or
// mirrored quad is only other corner positions and texture coordinates. Only straight copies to
// whole pixels are drawn from a page, where every sample falls on a texel's centre; any other
// quad has samples on texel edges, which GL rounds differently in a texture of another size, so
// it is drawn from the picture's own texture, exactly as a copy would be. On SDL's desktop OpenGL
// renderer a run goes to GL directly (GlQuads: four vertices a quad where SDL makes six, and GL's
// fixed pipeline), anywhere else, or when GL cannot be used, as SDL_RenderGeometry. Offscreen
// renderers never use this: their pictures keep their exact paths.
class DrawBatch {
  public:
    explicit DrawBatch(SDL_Renderer* renderer);
    ~DrawBatch();
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // Puts a copy of a new texture's picture into a shared page; false when it does not fit (too
    // large, or every page full): it is then always drawn from its own handle.
    bool place(Texture& texture, const Image& image);
    // Replaces the copy in a page of a texture whose pixels changed (if it has one).
    void update(Texture& texture, const Image& image);
    // Takes the draw into the batch.
    void add(const Texture& texture, const DrawQuad& quad);
    // Sends what is held. Call before any other kind of draw, a clip or target change, reading
    // pixels and presenting.
    void flush();
    // Sends what is held if it is drawn from this texture's pixels (about to change).
    void release(const Texture& texture);
    // The texture is going: what is held is sent, and its place in a page is given up.
    void forget(Texture& texture);
    // Runs are sent straight to GL where the renderer allows it (the default), or always through
    // SDL_RenderGeometry (off: to compare the two).
    void useGl(bool on);
    bool usesGl() const { return gl_ != nullptr; }
    // Draw calls so far, how many of them went to GL directly, and the quads they drew.
    uint64_t calls() const { return calls_; }
    uint64_t glCalls() const { return glCalls_; }
    uint64_t quads() const { return quadCount_; }

    static constexpr int PAGE_W = 2048;  // a page's size
    static constexpr int PAGE_H = 1024;
    static constexpr int MAX_PAGES = 3;    // beyond these, textures get handles of their own
    static constexpr int MAX_SIDE = 1024;  // larger pictures always get their own

  private:
    struct Page {
        SDL_Texture* handle = nullptr;
        int x = 0, y = 0, rowH = 0;  // the free place: the shelf being filled, and its height
        int live = 0;                // textures kept in it; none left: it is free from the top
        // Places given up by textures that went (border included), taken again by a new picture
        // that fits: a game that comes back to the same screens reuses the same places.
        std::vector<SDL_Rect> freed;
    };
    // One quad: its corners' texture coordinates, and as a copy would ask for it.
    struct Quad {
        SDL_Rect src;  // in the handle's pixels
        SDL_FRect dst;
        double angle;
        SDL_FPoint center;
        int flip;  // SDL_RendererFlip
        float u0, v0, u1, v1;
    };
    SDL_Texture* pageOf(const Texture& texture) const;  // null: the texture has no page
    void upload(const Texture& texture, const Image& image);
    // The quad's four corners, as SDL makes a copy's.
    void appendCorners(const Quad& q);
    void sendThroughSdl();  // what is held, as SDL_RenderGeometry
    SDL_Renderer* renderer_;
    std::unique_ptr<GlQuads> gl_;  // null: every run goes through SDL
    std::vector<Page> pages_;
    int maxPages_ = MAX_PAGES;
    std::vector<uint32_t> bordered_;  // a picture with its border, for upload
    SDL_Texture* held_ = nullptr;     // what is held is drawn from this (null: nothing)
    uint32_t mod_ = 0;                // alpha and RGB tint, ARGB
    bool straight_ = true;            // every quad held is a straight copy to whole pixels
    std::vector<Quad> quads_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    uint64_t calls_ = 0;
    uint64_t glCalls_ = 0;
    uint64_t quadCount_ = 0;
};

}  // namespace platform
