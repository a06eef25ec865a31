#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Image.h"

// A bare SDL software renderer on an ARGB surface, with the textures uploaded to it: the same
// draws made through SDL alone, to hold the game's own renderer against, byte for byte.
class SoftwareCanvas {
  public:
    SoftwareCanvas(int w, int h)
        : w_(w),
          h_(h),
          surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    ~SoftwareCanvas() {
        for (SDL_Texture* t : textures_) {
            SDL_DestroyTexture(t);
        }
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

    // Uploads a picture, drawn with `mode` until told otherwise; it goes with the canvas.
    SDL_Texture* upload(const platform::Image& p, SDL_BlendMode mode) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, p.width(), p.height());
        SDL_UpdateTexture(t, nullptr, p.data(), p.width() * 4);
        SDL_SetTextureBlendMode(t, mode);
        textures_.push_back(t);
        return t;
    }

    // Row y of the frame as drawn so far (flush first).
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                           static_cast<ptrdiff_t>(y) * surface_->pitch);
    }

    // The frame as drawn so far.
    platform::Image read() {
        SDL_RenderFlush(renderer_);
        platform::Image image(w_, h_);
        for (int y = 0; y < h_; ++y) {
            std::copy(row(y), row(y) + w_, image.data() + static_cast<ptrdiff_t>(y) * w_);
        }
        return image;
    }

  private:
    int w_, h_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;
};
