#include "platform/WindowPresent.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace platform {

Viewport computeViewport(int windowW, int windowH, int gameW, int gameH, Scaling scaling) {
    Viewport v;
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
        // Sharp: enlarged by the next whole multiple above the fit, then smoothly down to it:
        // each window pixel mixes at most two neighbours of the enlarged picture, so an edge is
        // at most one window pixel soft (smoothly up from a smaller multiple, it blurs). Smaller
        // than the game, nothing is enlarged; whole-number scaling shrinks nearest-neighbour.
        v.whole = std::max(1, whole + 1);
        v.smooth = scaling == Scaling::Sharp;
        v.w = std::clamp(static_cast<int>(std::lround(gameW * fit)), 1, windowW);
        v.h = std::clamp(static_cast<int>(std::lround(gameH * fit)), 1, windowH);
    }
    v.x = (windowW - v.w) / 2;
    v.y = (windowH - v.h) / 2;
    return v;
}

std::unique_ptr<WindowPresent> WindowPresent::create(SDL_Renderer* renderer, SDL_Window* window,
                                                     int gameW, int gameH, std::string* error) {
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, gameW, gameH);
    if (target == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    // Every frame starts with an opaque clear, so copying it on needs no blending.
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer, target);
    std::unique_ptr<WindowPresent> out(new WindowPresent());
    out->renderer_ = renderer;
    out->window_ = window;
    out->target_ = target;
    out->gameW_ = gameW;
    out->gameH_ = gameH;
    out->viewport_ = Viewport{0, 0, gameW, gameH, 1.0};
    return out;
}

WindowPresent::~WindowPresent() {
    if (enlarged_ != nullptr) {
        SDL_DestroyTexture(enlarged_);
    }
    if (target_ != nullptr) {
        SDL_DestroyTexture(target_);
    }
}

void WindowPresent::present(Scaling scaling, bool keepReadable) {
    SDL_Renderer* r = renderer_;
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(r, &outW, &outH);
    viewport_ = computeViewport(outW, outH, gameW_, gameH_, scaling);
    if (!direct_) {
        SDL_Texture* shown = target_;
        if (viewport_.smooth && viewport_.whole > 1) {
            // Sharp: the next whole multiple above the fit first, nearest-neighbour, kept from
            // frame to frame; then that, smoothly, down to the window.
            shown = enlarged(viewport_.whole);
        }
        if (shown != nullptr) {
            SDL_SetTextureScaleMode(shown,
                                    viewport_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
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
    direct_ = !keepReadable && outW == gameW_ && outH == gameH_;
    if (!direct_) {
        SDL_SetRenderTarget(r, target_);
    }
}

SDL_Texture* WindowPresent::enlarged(int by) {
    SDL_Renderer* r = renderer_;
    if (enlargedBy_ != by) {
        if (enlarged_ != nullptr) {
            SDL_DestroyTexture(enlarged_);
        }
        enlarged_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      gameW_ * by, gameH_ * by);
        enlargedBy_ = by;
        if (enlarged_ == nullptr) {
            logWarning(std::string("cannot make the enlarged picture: ") + SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
        }
    }
    if (enlarged_ == nullptr) {
        return target_;  // smoothly from the game image itself: softer, but the whole picture
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(r, enlarged_);
    SDL_RenderCopy(r, target_, nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    return enlarged_;
}

}  // namespace platform
