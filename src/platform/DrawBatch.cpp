#include "platform/DrawBatch.h"

#include <algorithm>
#include <cmath>

#include "platform/Renderer.h"

namespace platform {

bool DrawBatch::add(const Texture& texture, const DrawQuad& q) {
    if (q.dstW <= 0 || q.dstH <= 0 || q.alpha <= 0) {
        return true;  // nothing to draw
    }
    // The same decisions the renderer makes for a window: the quad trimmed to the picture's
    // shown box, blended unless it is opaque and drawn straight.
    const auto alphaByte =
        static_cast<uint32_t>(std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 255));
    const uint32_t mod = (alphaByte << 24) | (q.tint & 0xFFFFFFu);
    Quad out{{q.srcX, q.srcY, q.srcW, q.srcH},
             {q.dstX, q.dstY, q.dstW, q.dstH},
             q.angle,
             {q.centerX, q.centerY},
             (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0)};
    const bool straight = q.angle == 0.0 && out.flip == SDL_FLIP_NONE &&
                          q.dstW == static_cast<float>(q.srcW) &&
                          q.dstH == static_cast<float>(q.srcH);
    if (straight && std::floor(out.dst.x) == out.dst.x && std::floor(out.dst.y) == out.dst.y) {
        const int x0 = std::max(out.src.x, texture.shownX0_);
        const int y0 = std::max(out.src.y, texture.shownY0_);
        const int x1 = std::min(out.src.x + out.src.w, texture.shownX1_);
        const int y1 = std::min(out.src.y + out.src.h, texture.shownY1_);
        if (x1 <= x0 || y1 <= y0) {
            return true;  // every pixel fully transparent
        }
        if (texture.band_ != nullptr && q.alpha >= 1.0f && y0 < texture.bandY1_ &&
            y1 > texture.bandY0_) {
            flush();
            return false;  // drawn in parts by the renderer
        }
        out.dst.x += static_cast<float>(x0 - out.src.x);
        out.dst.y += static_cast<float>(y0 - out.src.y);
        out.dst.w = static_cast<float>(x1 - x0);
        out.dst.h = static_cast<float>(y1 - y0);
        out.src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    const bool blend = !((q.opaque || texture.opaque_) && q.alpha >= 1.0f && straight);
    if (texture_ != &texture || blend != blend_ || mod != mod_) {
        flush();
        texture_ = &texture;
        blend_ = blend;
        mod_ = mod;
    }
    quads_.push_back(out);
    return true;
}

void DrawBatch::flush() {
    if (texture_ == nullptr) {
        return;
    }
    const Texture& texture = *texture_;
    auto* tex = static_cast<SDL_Texture*>(texture.handle_);
    if (blend_ != texture.blending_) {
        SDL_SetTextureBlendMode(tex, blend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        texture.blending_ = blend_;
    }
    if (quads_.size() == 1) {
        sendOne(quads_.front());
    } else if (!quads_.empty()) {
        vertices_.clear();
        indices_.clear();
        for (const Quad& q : quads_) {
            appendCorners(q);
        }
        if (SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size())) == 0) {
            saved_ += quads_.size() - 1;
        } else {
            for (const Quad& q : quads_) {
                sendOne(q);  // a driver without geometry: one copy each, as before
            }
        }
    }
    quads_.clear();
    texture_ = nullptr;
}

void DrawBatch::sendOne(const Quad& q) {
    const Texture& texture = *texture_;
    auto* tex = static_cast<SDL_Texture*>(texture.handle_);
    if (mod_ != texture.mod_) {
        SDL_SetTextureColorMod(tex, static_cast<Uint8>(mod_ >> 16), static_cast<Uint8>(mod_ >> 8),
                               static_cast<Uint8>(mod_));
        SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(mod_ >> 24));
        texture.mod_ = mod_;
    }
    if (q.angle == 0.0 && q.flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, tex, &q.src, &q.dst);
    } else {
        SDL_RenderCopyExF(renderer_, tex, &q.src, &q.dst, q.angle, &q.center,
                          static_cast<SDL_RendererFlip>(q.flip));
    }
}

void DrawBatch::appendCorners(const Quad& q) {
    const Texture& texture = *texture_;
    const auto w = static_cast<float>(texture.width_);
    const auto h = static_cast<float>(texture.height_);
    // Texture coordinates as SDL makes them for a copy: the source edges over the size.
    const float u0 = static_cast<float>(q.src.x) / w;
    const float u1 = static_cast<float>(q.src.x + q.src.w) / w;
    const float v0 = static_cast<float>(q.src.y) / h;
    const float v1 = static_cast<float>(q.src.y + q.src.h) / h;
    float x[4], y[4];  // top-left, top-right, bottom-left, bottom-right
    if (q.angle == 0.0 && q.flip == SDL_FLIP_NONE) {
        x[0] = x[2] = q.dst.x;
        x[1] = x[3] = q.dst.x + q.dst.w;
        y[0] = y[1] = q.dst.y;
        y[2] = y[3] = q.dst.y + q.dst.h;
    } else {
        // As a turned copy is drawn: the corners about the centre, mirrored by swapping them,
        // turned, then moved to the centre's place.
        const float left = (q.flip & SDL_FLIP_HORIZONTAL) ? q.dst.w - q.center.x : -q.center.x;
        const float right = (q.flip & SDL_FLIP_HORIZONTAL) ? -q.center.x : q.dst.w - q.center.x;
        const float top = (q.flip & SDL_FLIP_VERTICAL) ? q.dst.h - q.center.y : -q.center.y;
        const float bottom = (q.flip & SDL_FLIP_VERTICAL) ? -q.center.y : q.dst.h - q.center.y;
        const double radians = q.angle * (M_PI / 180.0);
        const auto c = static_cast<float>(std::cos(radians));
        const auto s = static_cast<float>(std::sin(radians));
        const float tx = q.dst.x + q.center.x;
        const float ty = q.dst.y + q.center.y;
        const float cx[4] = {left, right, left, right};
        const float cy[4] = {top, top, bottom, bottom};
        for (int i = 0; i < 4; ++i) {
            x[i] = c * cx[i] - s * cy[i] + tx;
            y[i] = s * cx[i] + c * cy[i] + ty;
        }
    }
    const SDL_Color color{static_cast<Uint8>(mod_ >> 16), static_cast<Uint8>(mod_ >> 8),
                          static_cast<Uint8>(mod_), static_cast<Uint8>(mod_ >> 24)};
    const float u[4] = {u0, u1, u0, u1};
    const float v[4] = {v0, v0, v1, v1};
    const int first = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back(SDL_Vertex{{x[i], y[i]}, color, {u[i], v[i]}});
    }
    // The two triangles a strip of the four corners makes.
    for (const int i : {0, 1, 2, 2, 1, 3}) {
        indices_.push_back(first + i);
    }
}

}  // namespace platform
