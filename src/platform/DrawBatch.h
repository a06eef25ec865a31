#pragma once
#include <cstdint>
#include <vector>

#include <SDL.h>

namespace platform {

class Texture;
struct DrawQuad;

// Window renderers with a GL driver behind them pay for every draw on the main thread (the driver
// sets up and bins each one), far more than for its pixels. Consecutive textured quads from one
// texture with the same blend mode, tint and alpha are therefore collected here and sent as one
// SDL_RenderGeometry call: a turned or mirrored quad is only other corner positions and texture
// coordinates. A run of one quad goes out as the single copy it always was. Offscreen renderers
// never use this: their pictures keep their exact paths.
class DrawBatch {
  public:
    explicit DrawBatch(SDL_Renderer* renderer) : renderer_(renderer) {}
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // Takes the draw into the batch (true), or sends what is held and leaves the draw to the
    // renderer (false: a picture drawn in parts, such as one with an opaque band).
    bool add(const Texture& texture, const DrawQuad& quad);
    // Sends what is held. Call before any other kind of draw, a clip or target change, reading
    // pixels, presenting, and changing or destroying a texture that may be held.
    void flush();
    // Sends what is held if it is drawn from this texture (about to change or go).
    void release(const Texture& texture) {
        if (texture_ == &texture) {
            flush();
        }
    }
    // How many SDL draw calls the batches have saved so far (quads taken minus calls made).
    uint64_t savedCalls() const { return saved_; }

  private:
    // One quad as SDL would be asked to draw it, after the renderer's own trimming.
    struct Quad {
        SDL_Rect src;
        SDL_FRect dst;
        double angle;
        SDL_FPoint center;
        int flip;  // SDL_RendererFlip
    };
    void sendOne(const Quad& q);
    void appendCorners(const Quad& q);
    SDL_Renderer* renderer_;
    const Texture* texture_ = nullptr;  // what is held is drawn from this (null: nothing held)
    bool blend_ = true;
    uint32_t mod_ = 0;  // alpha and RGB tint, ARGB
    std::vector<Quad> quads_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    uint64_t saved_ = 0;
};

}  // namespace platform
