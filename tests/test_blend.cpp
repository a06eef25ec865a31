// Offscreen, see-through draws that are unturned and unscaled are blended by the renderer itself.
// They must give exactly the bytes SDL's own software renderer gives: first the blend alone,
// against SDL over every source alpha, source value and destination value of a channel; then
// whole frames of draws through our renderer and through SDL, compared byte for byte.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Blend.h"
#include "platform/Image.h"
#include "platform/Renderer.h"
#include "support/DrawQuads.h"
#include "support/SoftwareCanvas.h"

namespace {

// A software renderer drawing into an ARGB surface, SDL alone.
class BareSdl {
  public:
    BareSdl(int w, int h) : canvas_(w, h), renderer_(canvas_.renderer()) {}

    int add(const platform::Image& p) {
        textures_.push_back(canvas_.upload(p, SDL_BLENDMODE_BLEND));
        return static_cast<int>(textures_.size()) - 1;
    }
    uint32_t* row(int y) { return canvas_.row(y); }
    void clear(uint32_t argb) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(argb >> 16),
                               static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                               static_cast<Uint8>(argb >> 24));
        SDL_RenderClear(renderer_);
    }
    void clip(int x, int y, int w, int h) {
        const SDL_Rect rect{x, y, w, h};
        SDL_RenderSetClipRect(renderer_, w > 0 ? &rect : nullptr);
    }
    // The quad as the game's renderer is asked for it: tint, alpha as a byte, mirroring.
    void draw(int texture, const platform::DrawQuad& q) {
        SDL_Texture* t = textures_[static_cast<size_t>(texture)];
        SDL_SetTextureColorMod(t, static_cast<Uint8>(q.tint >> 16), static_cast<Uint8>(q.tint >> 8),
                               static_cast<Uint8>(q.tint));
        SDL_SetTextureAlphaMod(t, static_cast<Uint8>(std::lround(q.alpha * 255)));
        const SDL_Rect src{q.srcX, q.srcY, q.srcW, q.srcH};
        const SDL_FRect dst{q.dstX, q.dstY, q.dstW, q.dstH};
        int flip = SDL_FLIP_NONE;
        flip |= q.flipX ? SDL_FLIP_HORIZONTAL : 0;
        flip |= q.flipY ? SDL_FLIP_VERTICAL : 0;
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(renderer_, t, &src, &dst);
        } else {
            const SDL_FPoint centre{q.dstW / 2, q.dstH / 2};
            SDL_RenderCopyExF(renderer_, t, &src, &dst, 0.0, &centre,
                              static_cast<SDL_RendererFlip>(flip));
        }
    }
    platform::Image read() { return canvas_.read(); }

  private:
    SoftwareCanvas canvas_;
    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;
};

// Counts the pixels that differ and names the first.
std::string differences(const platform::Image& ours, const platform::Image& theirs) {
    if (ours.width() != theirs.width() || ours.height() != theirs.height()) {
        return "sizes differ";
    }
    long wrong = 0;
    std::string first;
    const size_t n = static_cast<size_t>(ours.width()) * static_cast<size_t>(ours.height());
    for (size_t i = 0; i < n; ++i) {
        if (ours.data()[i] != theirs.data()[i]) {
            if (wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " (first at %zu,%zu: ours %08x, SDL's %08x)",
                              i % static_cast<size_t>(ours.width()),
                              i / static_cast<size_t>(ours.width()), ours.data()[i],
                              theirs.data()[i]);
                first = text;
            }
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels differ" + first;
}

// Every source alpha x source value x destination value of the red channel, one pixel each
// (4096 x 4096); the other channels and the destination's alpha vary at random beside them.
TEST(BlendTest, EveryAlphaSourceAndDestinationValueGivesSdlsBytes) {
    constexpr int N = 4096;
    platform::Image source(N, N);
    platform::Image under(N, N);
    std::mt19937 random(16);
    for (uint32_t i = 0; i < static_cast<uint32_t>(N) * N; ++i) {
        // The alpha changes fastest, so that every group of pixels worked together mixes them.
        const uint32_t a = i & 0xFFu, s = (i >> 8) & 0xFFu, d = i >> 16;
        source.data()[i] = (a << 24) | (s << 16) | (random() & 0xFFFFu);
        under.data()[i] = (random() & 0xFF00FFFFu) | (d << 16);
    }
    BareSdl bare(N, N);
    const int texture = bare.add(source);
    struct Mod {
        uint32_t tint;
        float alpha;
    };
    const platform::BlendSupport& support = platform::blendMatchesSdl();
    for (const Mod m :
         {Mod{0xFFFFFF, 1.0f}, Mod{0xFFFFFF, 0.5f}, Mod{0xC0FF30, 1.0f}, Mod{0x7F01FE, 0.3f}}) {
        for (int y = 0; y < N; ++y) {
            std::copy(under.data() + static_cast<ptrdiff_t>(y) * N,
                      under.data() + static_cast<ptrdiff_t>(y + 1) * N, bare.row(y));
        }
        platform::DrawQuad q;
        q.srcW = q.srcH = N;
        q.dstW = q.dstH = N;
        q.tint = m.tint;
        q.alpha = m.alpha;
        bare.draw(texture, q);
        const platform::Image theirs = bare.read();
        platform::Image ours = under;
        platform::BlendDraw b;
        b.src = source.data();
        b.srcStride = N;
        b.dst = ours.data();
        b.dstStride = N;
        b.w = b.h = N;
        b.tint = m.tint;
        b.alpha = static_cast<uint32_t>(std::lround(m.alpha * 255));
        platform::blendPixels(b);
        const std::string wrong = differences(ours, theirs);
        const bool plain = m.tint == 0xFFFFFF && m.alpha == 1.0f;
        EXPECT_EQ(wrong, "") << "tint " << std::hex << m.tint << ", alpha " << m.alpha;
        // The check made before the first use agrees with the whole comparison.
        EXPECT_EQ(plain ? support.plain : support.modulate, wrong.empty());
    }
}

platform::Image picture(int w, int h, uint32_t seed, int opaqueFrom = -1, int opaqueTo = -1) {
    platform::Image image(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = random();
            const uint32_t kind = random() % 4;  // transparent, opaque, or in between
            p = kind == 0 ? p & 0x00FFFFFFu : kind == 1 ? p | 0xFF000000u : p;
            if (y >= opaqueFrom && y < opaqueTo) {
                p |= 0xFF000000u;
            }
            image.setPixel(x, y, p);
        }
    }
    return image;
}

struct Draw {
    int picture;
    int sx, sy, sw, sh;
    float dx, dy;
    uint32_t tint = 0xFFFFFF;
    float alpha = 1.0f;
    bool flipX = false, flipY = false;
};

struct Frame {
    const char* name;
    uint32_t clear;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    std::vector<Draw> draws;
};

TEST(BlendTest, SeeThroughDrawsLookExactlyAsSdlsSoftwareRendererDrawsThem) {
    constexpr int W = 640, H = 480;
    std::string error;
    auto renderer = platform::Renderer::createOffscreen(W, H, &error);
    ASSERT_TRUE(renderer) << error;
    BareSdl bare(W, H);
    // A sprite sheet, a single pixel, and a large picture with a deep band of opaque rows.
    // A sheet whose columns 0-23 are wholly transparent and 24-39 wholly opaque.
    platform::Image banded = picture(64, 48, 4);
    for (int y = 0; y < banded.height(); ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = banded.getPixel(x, y);
            banded.setPixel(x, y, x < 24 ? p & 0x00FFFFFFu : p | 0xFF000000u);
        }
    }
    // A wide opaque picture: its rows are copied, not blended.
    const platform::Image wide = picture(700, 40, 5, 0, 40);
    const std::vector<platform::Image> pictures{picture(64, 48, 1), picture(1, 1, 2),
                                                picture(400, 300, 3, 100, 180), banded, wide};
    std::vector<std::unique_ptr<platform::Texture>> textures;
    for (const platform::Image& p : pictures) {
        textures.push_back(renderer->createTexture(p));
        ASSERT_TRUE(textures.back());
        bare.add(p);
    }
    const uint32_t sky = 0xFF5080C0;
    const Frame frames[] = {
        {"sprites untinted, whole sheet and frames of it",
         sky,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, 10, 10}, {0, 16, 16, 16, 16, 100, 50}, {0, 0, 0, 16, 48, 101, 51}}},
        {"sprites over sprites over a see-through clear colour",
         0x40302010,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, 10, 10},
          {0, 0, 0, 64, 48, 30, 20, 0xFFFFFF, 0.5f},
          {0, 8, 8, 40, 30, 20, 15, 0x80C0FF}}},
        {"tints and alphas",
         sky,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, 0, 0, 0xFF0000},
          {0, 0, 0, 64, 48, 70, 0, 0x000000},
          {0, 0, 0, 64, 48, 140, 0, 0xFFFFFF, 0.01f},
          {0, 0, 0, 64, 48, 210, 0, 0x123456, 0.75f},
          {0, 0, 0, 64, 48, 280, 0, 0xFFFFFF, 0.999f},
          {1, 0, 0, 1, 1, 5, 400, 0xFFFFFF, 0.4f},
          {1, 0, 0, 1, 1, 6, 400}}},
        {"mirrored, tinted and not",
         sky,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, 10, 10, 0xFFFFFF, 1.0f, true},
          {0, 16, 0, 32, 40, 100, 10, 0xFFFFFF, 1.0f, false, true},
          {0, 3, 5, 50, 33, 200, 10, 0xA0FF60, 0.6f, true, true},
          {2, 0, 0, 400, 300, 150, 150, 0xFFFFFF, 1.0f, true}}},
        {"partly off every edge, mirrored and not",
         sky,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, -20, -10},
          {0, 0, 0, 64, 48, 600, 450, 0xFFFFFF, 1.0f, true},
          {0, 0, 0, 64, 48, -30, 440, 0xFFFFFF, 1.0f, true, true},
          {0, 0, 0, 64, 48, 610, -40, 0x808080, 0.5f, false, true},
          {0, 0, 0, 64, 48, -64, 0},
          {0, 0, 0, 64, 48, 640, 0}}},
        {"inside a clip, mirrored and not",
         sky,
         50,
         60,
         200,
         100,
         {{0, 0, 0, 64, 48, 30, 40},
          {0, 0, 0, 64, 48, 220, 130, 0xFFFFFF, 1.0f, true},
          {0, 0, 0, 64, 48, 40, 120, 0x40FF40, 0.8f, true, true},
          {2, 0, 0, 400, 300, 0, 0}}},
        {"a large picture with an opaque band, tinted, cut and whole",
         sky,
         0,
         0,
         0,
         0,
         {{2, 0, 0, 400, 300, 10, 20},
          {2, 0, 0, 400, 300, 200, 150, 0xC08040},
          {2, 50, 90, 200, 120, 300, 10, 0x80FF80}}},
        {"long opaque rows, whole, cut and clipped, under see-through sprites",
         sky,
         0,
         0,
         0,
         0,
         {{4, 0, 0, 700, 40, -30, 0},
          {4, 3, 0, 517, 40, 5, 50},
          {4, 1, 2, 640, 38, 0, 100},
          {4, 0, 0, 600, 40, 13, 150},
          {4, 0, 0, 700, 40, 100, 200},
          {0, 0, 0, 64, 48, 500, 30}}},
        {"between pixels, still SDL's",
         sky,
         0,
         0,
         0,
         0,
         {{0, 0, 0, 64, 48, 10.5f, 10.25f}, {0, 0, 0, 64, 48, 100.75f, 20, 0xFF8080, 0.5f, true}}},
    };
    // Every width from 1 to 19 (each way a row can end after groups of pixels), mirrored or not,
    // tinted or not, each row of the table starting one pixel further right.
    Frame widths{"every width from 1 to 19", sky, 0, 0, 0, 0, {}};
    for (int w = 1; w <= 19; ++w) {
        for (int kind = 0; kind < 4; ++kind) {
            widths.draws.push_back(
                Draw{0, 64 - w - kind, kind, w, 40, static_cast<float>(w + kind * 160),
                     static_cast<float>(w * 24), kind == 3 ? 0x80FF40u : 0xFFFFFFu, 1.0f,
                     kind == 1 || kind == 3, kind == 2});
            // The same from the sheet with wholly transparent and wholly opaque columns.
            widths.draws.push_back(
                Draw{3, kind * 4 + (w % 2) * 20, kind, w, 40,
                     static_cast<float>(w + kind * 160 + 80), static_cast<float>(w * 24),
                     kind == 3 ? 0x80FF40u : 0xFFFFFFu, 1.0f, kind == 1 || kind == 3, kind == 2});
        }
    }
    std::vector<Frame> all(std::begin(frames), std::end(frames));
    all.push_back(widths);
    for (const Frame& f : all) {
        renderer->setClip(0, 0, 0, 0);
        bare.clip(0, 0, 0, 0);
        renderer->clear(f.clear);
        bare.clear(f.clear);
        renderer->setClip(f.clipX, f.clipY, f.clipW, f.clipH);
        bare.clip(f.clipX, f.clipY, f.clipW, f.clipH);
        for (const Draw& d : f.draws) {
            platform::DrawQuad q = unscaledQuad(d.sx, d.sy, d.sw, d.sh, d.dx, d.dy);
            q.tint = d.tint;
            q.alpha = d.alpha;
            q.flipX = d.flipX;
            q.flipY = d.flipY;
            renderer->draw(*textures[static_cast<size_t>(d.picture)], q);
            bare.draw(d.picture, q);
        }
        EXPECT_EQ(differences(renderer->readPixels(), bare.read()), "") << f.name;
    }
}

}  // namespace
