#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

namespace platform {

// Draws a batch of textured quads straight through OpenGL when the renderer is SDL's "opengl"
// backend. SDL's own SDL_RenderGeometry turns every quad into six vertices with float colours and
// draws them with its shader; under a software GL (Mesa's llvmpipe) most of a sprite's cost is
// that per-vertex work. Here each quad is four vertices (SDL_Vertex: float position, RGBA8
// colour, float texture coordinate), one draw per batch, on GL's fixed pipeline, with the texture
// SDL made bound through SDL_GL_BindTexture. Every piece of GL state SDL's renderer keeps a cache
// of is put back as it was, so SDL's next draw is unaffected.
class GlQuads {
  public:
    // Null unless the renderer is SDL's desktop OpenGL one and every GL function needed is there:
    // the caller then keeps drawing through SDL.
    static std::unique_ptr<GlQuads> create(SDL_Renderer* renderer);
    ~GlQuads();
    GlQuads(const GlQuads&) = delete;
    GlQuads& operator=(const GlQuads&) = delete;

    // How a batch's quads are drawn. Either way each quad's corners are given as SDL makes a
    // copy's: top-left, top-right, bottom-right, bottom-left.
    enum class Shape {
        // As GL_QUADS. Only for straight copies to whole pixels: where the framebuffer has no
        // depth buffer, llvmpipe fills such quads as rectangles, far cheaper than two triangles,
        // and every sample falls on a texel's centre either way. A scaled or mirrored quad
        // between pixels it fills slightly otherwise than SDL's triangles.
        Rects,
        // As the two triangles SDL's GL renderer makes of a copy's corners (0 1 3, 1 3 2): any
        // quad, the pixels of SDL_RenderCopyEx.
        Triangles,
    };
    // Draws `quads` quads from `texture`, blended, after everything SDL has queued, into
    // wherever SDL would draw (the window or the render target, its viewport and clip). The
    // texture coordinates are fractions of the texture's size (scaled in place where SDL's
    // texture is addressed otherwise). False, with nothing drawn, when GL cannot be used now (a
    // scaled renderer, the texture does not bind, no context): the caller draws them through SDL.
    bool draw(SDL_Texture* texture, SDL_Vertex* vertices, int quads, Shape shape);

    struct Functions;  // the GL entry points, fetched once

  private:
    GlQuads(SDL_Renderer* renderer, std::unique_ptr<Functions> gl);
    SDL_Renderer* renderer_;
    std::unique_ptr<Functions> gl_;
    std::vector<uint32_t> indices_;  // two triangles a quad, for as many quads as drawn so far
};

}  // namespace platform
