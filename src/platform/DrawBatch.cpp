#include "platform/DrawBatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/GlQuads.h"
#include "platform/Image.h"
#include "platform/Renderer.h"

namespace platform {

DrawBatch::DrawBatch(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.max_texture_width < PAGE_W ||
        info.max_texture_height < PAGE_H) {
        maxPages_ = 0;  // no page fits: every texture keeps a handle of its own
    }
    gl_ = GlQuads::create(renderer);
}

void DrawBatch::useGl(bool on) {
    flush();
    if (!on) {
        gl_.reset();
    } else if (gl_ == nullptr) {
        gl_ = GlQuads::create(renderer_);
    }
}

DrawBatch::~DrawBatch() {
    for (Page& page : pages_) {
        SDL_DestroyTexture(page.handle);
    }
}

SDL_Texture* DrawBatch::pageOf(const Texture& texture) const {
    return texture.page_ >= 0 ? pages_[static_cast<size_t>(texture.page_)].handle : nullptr;
}

bool DrawBatch::place(Texture& texture, const Image& image) {
    const int w = image.width() + 2;  // with the border
    const int h = image.height() + 2;
    if (image.width() > MAX_SIDE || image.height() > MAX_SIDE || w > PAGE_W || h > PAGE_H) {
        return false;  // (it would fit no page, not even an empty one)
    }
    for (size_t i = 0; i <= pages_.size(); ++i) {
        if (i == pages_.size()) {
            if (static_cast<int>(pages_.size()) >= maxPages_) {
                return false;
            }
            SDL_Texture* handle = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                    SDL_TEXTUREACCESS_STATIC, PAGE_W, PAGE_H);
            if (handle == nullptr) {
                maxPages_ = static_cast<int>(pages_.size());
                return false;
            }
            SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(handle, SDL_ScaleModeNearest);
            Page fresh;
            fresh.handle = handle;
            pages_.push_back(std::move(fresh));
        }
        Page& page = pages_[i];
        if (page.live == 0) {
            page.x = page.y = page.rowH = 0;
            page.freed.clear();
        }
        // The smallest freed place it fits in, if any.
        auto best = page.freed.end();
        for (auto it = page.freed.begin(); it != page.freed.end(); ++it) {
            if (it->w >= w && it->h >= h &&
                (best == page.freed.end() || it->w * it->h < best->w * best->h)) {
                best = it;
            }
        }
        if (best != page.freed.end()) {
            texture.page_ = static_cast<int>(i);
            texture.pageX_ = best->x + 1;
            texture.pageY_ = best->y + 1;
            page.freed.erase(best);
            ++page.live;
            upload(texture, image);
            return true;
        }
        if (page.x + w > PAGE_W) {  // the next shelf
            page.x = 0;
            page.y += page.rowH;
            page.rowH = 0;
        }
        if (page.y + h > PAGE_H) {
            continue;
        }
        texture.page_ = static_cast<int>(i);
        texture.pageX_ = page.x + 1;
        texture.pageY_ = page.y + 1;
        page.x += w;
        page.rowH = std::max(page.rowH, h);
        ++page.live;
        upload(texture, image);
        return true;
    }
    return false;
}

void DrawBatch::update(Texture& texture, const Image& image) {
    if (texture.page_ >= 0) {
        upload(texture, image);
    }
}

void DrawBatch::upload(const Texture& texture, const Image& image) {
    // The picture with a border repeating its edge pixels, so that a sample just past the edge
    // reads the edge, as it does from a texture of its own.
    const int w = image.width();
    const int h = image.height();
    const int bw = w + 2;
    bordered_.resize(static_cast<size_t>(bw) * static_cast<size_t>(h + 2));
    for (int y = -1; y <= h; ++y) {
        const uint32_t* in = image.data() + static_cast<ptrdiff_t>(std::clamp(y, 0, h - 1)) * w;
        uint32_t* out = bordered_.data() + static_cast<ptrdiff_t>(y + 1) * bw;
        out[0] = in[0];
        std::copy(in, in + w, out + 1);
        out[bw - 1] = in[w - 1];
    }
    const SDL_Rect place{texture.pageX_ - 1, texture.pageY_ - 1, bw, h + 2};
    SDL_UpdateTexture(pageOf(texture), &place, bordered_.data(), bw * 4);
}

void DrawBatch::add(const Texture& texture, const DrawQuad& q) {
    if (q.dstW <= 0 || q.dstH <= 0 || q.alpha <= 0) {
        return;  // nothing to draw
    }
    const auto alphaByte =
        static_cast<uint32_t>(std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 255));
    const uint32_t mod = (alphaByte << 24) | (q.tint & 0xFFFFFFu);
    Quad out{{q.srcX, q.srcY, q.srcW, q.srcH},
             {q.dstX, q.dstY, q.dstW, q.dstH},
             q.angle,
             {q.centerX, q.centerY},
             (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0),
             0,
             0,
             0,
             0};
    const bool straight = q.angle == 0.0 && out.flip == SDL_FLIP_NONE &&
                          q.dstW == static_cast<float>(q.srcW) &&
                          q.dstH == static_cast<float>(q.srcH);
    const bool whole =
        straight && std::floor(out.dst.x) == out.dst.x && std::floor(out.dst.y) == out.dst.y;
    if (whole) {
        // The rows and columns that are fully transparent change nothing: left out, as the
        // renderer does for a copy.
        const int x0 = std::max(out.src.x, texture.shownX0_);
        const int y0 = std::max(out.src.y, texture.shownY0_);
        const int x1 = std::min(out.src.x + out.src.w, texture.shownX1_);
        const int y1 = std::min(out.src.y + out.src.h, texture.shownY1_);
        if (x1 <= x0 || y1 <= y0) {
            return;
        }
        out.dst.x += static_cast<float>(x0 - out.src.x);
        out.dst.y += static_cast<float>(y0 - out.src.y);
        out.dst.w = static_cast<float>(x1 - x0);
        out.dst.h = static_cast<float>(y1 - y0);
        out.src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Only a straight copy to whole pixels is drawn from the page: every sample then falls on a
    // texel's centre. Any other (turned, mirrored, scaled, between pixels) has samples on texel
    // edges, which a texture of another size would round otherwise: it is drawn from the
    // texture's own handle, exactly as a copy would be.
    SDL_Texture* handle = static_cast<SDL_Texture*>(texture.handle_);
    float w = static_cast<float>(texture.width_);
    float h = static_cast<float>(texture.height_);
    if (whole && texture.page_ >= 0) {
        handle = pageOf(texture);
        w = static_cast<float>(PAGE_W);
        h = static_cast<float>(PAGE_H);
        out.src.x += texture.pageX_;
        out.src.y += texture.pageY_;
    }
    // Texture coordinates as SDL makes them for a copy: the source edges over the size.
    out.u0 = static_cast<float>(out.src.x) / w;
    out.u1 = static_cast<float>(out.src.x + out.src.w) / w;
    out.v0 = static_cast<float>(out.src.y) / h;
    out.v1 = static_cast<float>(out.src.y + out.src.h) / h;
    if (handle != held_ || mod != mod_) {
        flush();
        held_ = handle;
        mod_ = mod;
        straight_ = true;
    }
    straight_ = straight_ && whole;
    quads_.push_back(out);
}

void DrawBatch::flush() {
    if (held_ == nullptr) {
        return;
    }
    vertices_.clear();
    for (const Quad& q : quads_) {
        appendCorners(q);
    }
    quadCount_ += quads_.size();
    ++calls_;
    const int count = static_cast<int>(quads_.size());
    const GlQuads::Shape shape = straight_ ? GlQuads::Shape::Rects : GlQuads::Shape::Triangles;
    if (gl_ != nullptr && gl_->draw(held_, vertices_.data(), count, shape)) {
        ++glCalls_;
    } else {
        if (gl_ != nullptr) {
            gl_.reset();  // GL cannot be used here: SDL draws from now on
        }
        sendThroughSdl();
    }
    quads_.clear();
    held_ = nullptr;
}

void DrawBatch::sendThroughSdl() {
    indices_.clear();
    for (size_t i = 0; i < quads_.size(); ++i) {
        // The two triangles SDL's GL renderer makes of a copy's four corners.
        const int first = static_cast<int>(i * 4);
        for (const int k : {0, 1, 3, 1, 3, 2}) {
            indices_.push_back(first + k);
        }
    }
    if (SDL_RenderGeometry(renderer_, held_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size())) != 0) {
        // A driver without geometry: one copy each.
        SDL_SetTextureColorMod(held_, static_cast<Uint8>(mod_ >> 16), static_cast<Uint8>(mod_ >> 8),
                               static_cast<Uint8>(mod_));
        SDL_SetTextureAlphaMod(held_, static_cast<Uint8>(mod_ >> 24));
        for (const Quad& q : quads_) {
            SDL_RenderCopyExF(renderer_, held_, &q.src, &q.dst, q.angle, &q.center,
                              static_cast<SDL_RendererFlip>(q.flip));
        }
    }
}

void DrawBatch::release(const Texture& texture) {
    if (held_ != nullptr && (held_ == texture.handle_ || held_ == pageOf(texture))) {
        flush();
    }
}

void DrawBatch::forget(Texture& texture) {
    release(texture);
    if (texture.page_ >= 0) {
        Page& page = pages_[static_cast<size_t>(texture.page_)];
        --page.live;
        page.freed.push_back(SDL_Rect{texture.pageX_ - 1, texture.pageY_ - 1, texture.width() + 2,
                                      texture.height() + 2});
        texture.page_ = -1;
    }
}

void DrawBatch::appendCorners(const Quad& q) {
    // As SDL makes a copy's corners: top-left, top-right, bottom-right, bottom-left.
    float x[4], y[4];
    const float u[4] = {q.u0, q.u1, q.u1, q.u0};
    const float v[4] = {q.v0, q.v0, q.v1, q.v1};
    if (q.angle == 0.0 && q.flip == SDL_FLIP_NONE) {
        x[0] = x[3] = q.dst.x;
        x[1] = x[2] = q.dst.x + q.dst.w;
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
        const float cx[4] = {left, right, right, left};
        const float cy[4] = {top, top, bottom, bottom};
        for (int i = 0; i < 4; ++i) {
            x[i] = c * cx[i] - s * cy[i] + tx;
            y[i] = s * cx[i] + c * cy[i] + ty;
        }
    }
    const SDL_Color color{static_cast<Uint8>(mod_ >> 16), static_cast<Uint8>(mod_ >> 8),
                          static_cast<Uint8>(mod_), static_cast<Uint8>(mod_ >> 24)};
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back(SDL_Vertex{{x[i], y[i]}, color, {u[i], v[i]}});
    }
}

}  // namespace platform
