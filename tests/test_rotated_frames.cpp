// Offscreen, a turned or mirrored draw seen again is blended from the turned picture SDL made for
// it the first time, kept in a texture of its own, and a scaled picture of only opaque and fully
// transparent pixels is laid by the renderer itself. Whatever is kept or laid, every frame must
// come out exactly as SDL's own software renderer draws the same calls: each case is drawn both
// ways, the same draw several times at other places (the first through SDL, the next ones from
// what is kept), and the frames compared byte for byte.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Renderer.h"
#include "support/SoftwareCanvas.h"

namespace {

constexpr int W = 640;
constexpr int H = 480;

// Alpha from fully transparent to opaque, colours in every channel.
platform::Image seeThrough(int w, int h) {
    platform::Image image(w, h, true, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto a = static_cast<uint32_t>((x * 37 + y * 11) % 256);
            image.setPixel(x, y,
                           (a << 24) | static_cast<uint32_t>(0x102030 + x * 0x0503 + y * 0x090100));
        }
    }
    return image;
}

// An arrow: an opaque shaft and head on a transparent ground.
platform::Image arrow() {
    platform::Image image(16, 5, true, 0);
    for (int x = 0; x < 16; ++x) {
        image.setPixel(x, 2, 0xFF8B5A2B);
    }
    for (int y = 0; y < 5; ++y) {
        image.setPixel(15 - std::abs(y - 2), y, 0xFFD0D0E0);
        image.setPixel(0, y, y == 2 ? 0xFFFFFFFF : 0xFFC03030);
    }
    return image;
}

platform::Image opaque(int w, int h) {
    platform::Image image(w, h, false, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x000701 + y * 0x030500));
        }
    }
    return image;
}

struct Case {
    const char* what;
    int picture;
    int sx, sy, sw, sh;
    float dx, dy, dw, dh;
    double angle;
    float cx, cy;
    bool flipX, flipY;
    uint32_t tint;
    float alpha;
    int clip[4] = {0, 0, 0, 0};  // x, y, w, h; w 0: none
};

void setDrawColor(SDL_Renderer* r, uint32_t argb) {
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
}

// Our offscreen renderer and a bare SDL software renderer with the same pictures, drawing the
// same cases over the same varied ground.
class BothWays {
  public:
    explicit BothWays(const std::vector<platform::Image>& pictures) {
        std::string error;
        ours = platform::Renderer::createOffscreen(W, H, &error);
        for (const platform::Image& p : pictures) {
            textures.push_back(ours->createTexture(p));
            bareTextures_.push_back(canvas_.upload(p, SDL_BLENDMODE_BLEND));
        }
    }

    // Each case over the ground, three times at other places with the same whole-pixel size and
    // other fractions, `rounds` times through the table; every frame the same both ways.
    template <typename Cases>
    void run(const Cases& cases, int rounds, uint32_t clearColor) {
        const float moves[3][2] = {{0, 0}, {37.25f, 11.5f}, {-20.5f, 31.75f}};
        for (int round = 0; round < rounds; ++round) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round + 1));
                ground(clearColor);
                ours->setClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
                if (c.clip[2] > 0) {
                    const SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
                    SDL_RenderSetClipRect(bare_, &clip);
                }
                for (const auto& [mx, my] : moves) {
                    draw(c, mx, my);
                }
                ours->setClip(0, 0, 0, 0);
                SDL_RenderSetClipRect(bare_, nullptr);
                const platform::Image a = ours->readPixels();
                const platform::Image b = bareRead();
                int differ = 0;
                for (int i = 0; i < W * H; ++i) {
                    differ += a.data()[i] != b.data()[i] ? 1 : 0;
                }
                EXPECT_EQ(differ, 0);
            }
        }
    }

    std::unique_ptr<platform::Renderer> ours;
    std::vector<std::unique_ptr<platform::Texture>> textures;

  private:
    void ground(uint32_t clearColor) {
        ours->clear(clearColor);
        SDL_SetRenderDrawBlendMode(bare_, SDL_BLENDMODE_NONE);
        setDrawColor(bare_, clearColor);
        SDL_RenderClear(bare_);
        const float boxes[3][5] = {
            {0, 0, 320, 480, 0}, {100, 100, 300, 200, 1}, {0, 400, 640, 80, 2}};
        const uint32_t colors[3] = {0x80E0A040, 0x40FFFFFF, 0xC0102030};
        for (const auto& b : boxes) {
            const uint32_t argb = colors[static_cast<int>(b[4])];
            ours->fillRect(b[0], b[1], b[2], b[3], argb);
            SDL_SetRenderDrawBlendMode(bare_, SDL_BLENDMODE_BLEND);
            setDrawColor(bare_, argb);
            const SDL_FRect box{b[0], b[1], b[2], b[3]};
            SDL_RenderFillRectF(bare_, &box);
        }
    }

    void draw(const Case& c, float mx, float my) {
        platform::DrawQuad q;
        q.srcX = c.sx, q.srcY = c.sy, q.srcW = c.sw, q.srcH = c.sh;
        q.dstX = c.dx + mx, q.dstY = c.dy + my, q.dstW = c.dw, q.dstH = c.dh;
        q.angle = c.angle;
        q.centerX = c.cx, q.centerY = c.cy;
        q.flipX = c.flipX, q.flipY = c.flipY;
        q.tint = c.tint;
        q.alpha = c.alpha;
        ours->draw(*textures[static_cast<size_t>(c.picture)], q);

        SDL_Texture* t = bareTextures_[static_cast<size_t>(c.picture)];
        SDL_SetTextureColorMod(t, static_cast<Uint8>(c.tint >> 16), static_cast<Uint8>(c.tint >> 8),
                               static_cast<Uint8>(c.tint));
        SDL_SetTextureAlphaMod(t, static_cast<Uint8>(std::lround(c.alpha * 255)));
        const SDL_Rect src{c.sx, c.sy, c.sw, c.sh};
        const SDL_FRect dst{c.dx + mx, c.dy + my, c.dw, c.dh};
        const SDL_FPoint centre{c.cx, c.cy};
        const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
        if (c.angle == 0 && flip == 0) {
            SDL_RenderCopyF(bare_, t, &src, &dst);  // as the game's renderer calls it
        } else {
            SDL_RenderCopyExF(bare_, t, &src, &dst, c.angle, &centre,
                              static_cast<SDL_RendererFlip>(flip));
        }
    }

    platform::Image bareRead() { return canvas_.read(); }

    SoftwareCanvas canvas_{W, H};
    SDL_Renderer* bare_ = canvas_.renderer();
    std::vector<SDL_Texture*> bareTextures_;
};

}  // namespace

TEST(RotatedFrames, TurnedDrawsKeptLookExactlyAsSdlDrawsThem) {
    // clang-format off
    const Case cases[] = {
        {"a quarter turn", 0, 0, 0, 40, 30, 100, 100, 40, 30, 90, 20, 15, false, false, 0xFFFFFF, 1},
        {"half a turn", 0, 0, 0, 40, 30, 100.5f, 100.25f, 40, 30, 180, 20, 15, false, false, 0xFFFFFF, 1},
        {"three quarters", 0, 0, 0, 40, 30, 100, 100, 40, 30, 270, 20, 15, false, false, 0xFFFFFF, 1},
        {"minus a quarter", 0, 0, 0, 40, 30, 100, 100, 40, 30, -90, 20, 15, false, false, 0xFFFFFF, 1},
        {"a turn and a quarter", 0, 0, 0, 40, 30, 100, 100, 40, 30, 450, 20, 15, false, false, 0xFFFFFF, 1},
        {"unturned, mirrored", 0, 0, 0, 40, 30, 100, 100, 40, 30, 0, 20, 15, true, false, 0xFFFFFF, 1},
        {"unturned, upside down", 0, 0, 0, 40, 30, 100, 100, 40, 30, 0, 20, 15, false, true, 0xFFFFFF, 1},
        {"both mirrors, odd angle", 0, 0, 0, 40, 30, 100, 100, 40, 30, 33.3, 20, 15, true, true, 0xFFFFFF, 1},
        {"odd angle", 0, 0, 0, 40, 30, 100, 100, 40, 30, 17.25, 20, 15, false, false, 0xFFFFFF, 1},
        {"an eighth", 1, 0, 0, 16, 5, 300, 200, 16, 5, 45, 8, 2.5f, false, false, 0xFFFFFF, 1},
        {"nearly a turn", 1, 0, 0, 16, 5, 300, 200, 16, 5, 359.9, 8, 2.5f, false, false, 0xFFFFFF, 1},
        {"a thousandth", 1, 0, 0, 16, 5, 300, 200, 16, 5, 0.001, 8, 2.5f, false, false, 0xFFFFFF, 1},
        {"tinted, half seen", 1, 0, 0, 16, 5, 300.75f, 200.5f, 16, 5, 123.4, 8, 2.5f, false, true, 0x80FF40, 0.5f},
        {"nearly unseen", 0, 0, 0, 40, 30, 100, 100, 40, 30, 200, 20, 15, false, false, 0x4080C0, 0.01f},
        {"centre at the corner", 0, 0, 0, 40, 30, 100, 100, 40, 30, 60, 0, 0, false, false, 0xFFFFFF, 1},
        {"centre outside", 1, 0, 0, 16, 5, 300, 200, 16, 5, 75, -10, 50, false, false, 0xFFFFFF, 1},
        {"centre between pixels", 0, 0, 0, 40, 30, 100, 100, 40, 30, 300, 3.3f, 7.7f, true, false, 0xFFFFFF, 1},
        {"enlarged", 3, 0, 0, 9, 13, 200, 200, 18, 26, 30, 9, 13, false, false, 0xFFFFFF, 1},
        {"shrunk", 0, 0, 0, 40, 30, 200, 200, 20, 15, 210, 10, 7.5f, false, false, 0xFFFFFF, 1},
        {"a fractional size", 0, 0, 0, 40, 30, 200, 200, 17.6f, 33.9f, 95, 8.8f, 16.95f, false, false, 0xFFFFFF, 1},
        {"part of the picture", 0, 8, 4, 20, 20, 150, 150, 20, 20, 71, 10, 10, false, false, 0xFFFFFF, 1},
        {"past the picture's edge", 0, 30, 20, 20, 20, 150, 150, 20, 20, 71, 10, 10, false, false, 0xFFFFFF, 1},
        {"opaque", 2, 0, 0, 24, 24, 400, 300, 24, 24, 10, 12, 12, false, false, 0xFFFFFF, 1},
        {"opaque, tinted, a quarter", 2, 0, 0, 24, 24, 400, 300, 24, 24, 90, 12, 12, false, false, 0xC08040, 1},
        {"left of the image", 1, 0, 0, 16, 5, -3.5f, 100.5f, 16, 5, 20, 8, 2.5f, false, false, 0xFFFFFF, 1},
        {"above the image", 0, 0, 0, 40, 30, 50, -10.75f, 40, 30, 140, 20, 15, false, false, 0xFFFFFF, 1},
        {"right edge", 0, 0, 0, 40, 30, 620.25f, 300, 40, 30, 50, 20, 15, false, false, 0xFFFFFF, 1},
        {"bottom edge", 1, 0, 0, 16, 5, 320, 477, 16, 5, 100, 8, 2.5f, false, false, 0xFFFFFF, 1},
        {"in a clip", 0, 0, 0, 40, 30, 100, 100, 40, 30, 37, 20, 15, false, false, 0xFFFFFF, 1, {110, 95, 25, 30}},
    };
    // clang-format on
    BothWays both({seeThrough(40, 30), arrow(), opaque(24, 24), seeThrough(9, 13)});
    ASSERT_NE(both.ours, nullptr);
    // Twice through the whole table, over an opaque ground and a see-through one: after the
    // first time everything is drawn from what is kept.
    both.run(cases, 2, 0xFF304060);
    both.run(cases, 1, 0x40304060);
    // The draws were kept, one for each case (the mirrored-only ones too), but for the two
    // turned about a far centre: their turned pictures are larger than is kept, and SDL draws
    // them every time.
    EXPECT_EQ(both.ours->keptTurnedDraws(), std::size(cases) - 2);

    // A texture whose pixels change or that goes takes what was kept of it along.
    both.ours->updateTexture(*both.textures[1], arrow());
    EXPECT_EQ(both.ours->keptTurnedDraws(), std::size(cases) - 2 - 6);
    both.textures[0].reset();
    EXPECT_EQ(both.ours->keptTurnedDraws(), std::size(cases) - 2 - 6 - 18);
}

// A picture whose every pixel is opaque or fully transparent, scaled to a whole size at whole
// pixels without tint or alpha, is laid by the renderer itself where nothing cuts it: the same
// bytes as SDL's scaled blend, over an opaque and a see-through ground; and SDL's own where it
// is cut, tinted, faded, mirrored or between pixels.
TEST(RotatedFrames, SolidPicturesScaledLookExactlyAsSdlDrawsThem) {
    // clang-format off
    const Case cases[] = {
        {"twice", 0, 0, 0, 16, 5, 100, 100, 32, 10, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"four times", 0, 0, 0, 16, 5, 200, 300, 64, 20, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"eight times", 0, 0, 0, 16, 5, 10, 10, 128, 40, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"part, twice", 1, 3, 2, 20, 9, 300, 100, 40, 18, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"three times", 0, 0, 0, 16, 5, 100, 100, 48, 15, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"at the right edge", 1, 0, 0, 30, 11, 590, 100, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"at the top", 1, 0, 0, 30, 11, 100, -7, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"in a clip", 1, 0, 0, 30, 11, 100, 100, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 1, {105, 90, 31, 40}},
        {"inside a clip", 1, 0, 0, 30, 11, 100, 100, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 1, {50, 50, 200, 200}},
        {"tinted", 1, 0, 0, 30, 11, 100, 100, 60, 22, 0, 0, 0, false, false, 0xF6EED8, 1},
        {"faded", 1, 0, 0, 30, 11, 100, 100, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 0.5f},
        {"mirrored", 1, 0, 0, 30, 11, 100, 100, 60, 22, 0, 15, 5, true, false, 0xFFFFFF, 1},
        {"between pixels", 1, 0, 0, 30, 11, 100.5f, 100, 60, 22, 0, 0, 0, false, false, 0xFFFFFF, 1},
        {"see-through pixels", 2, 0, 0, 40, 30, 300, 300, 80, 60, 0, 0, 0, false, false, 0xFFFFFF, 1},
    };
    // clang-format on
    platform::Image glyphs(30, 11, true, 0);
    for (int y = 0; y < glyphs.height(); ++y) {
        for (int x = 0; x < glyphs.width(); ++x) {
            if ((x * 7 + y * 3) % 5 < 2) {
                glyphs.setPixel(x, y,
                                0xFF000000u | static_cast<uint32_t>(x * 0x080402 + y * 0x000910));
            }
        }
    }
    BothWays both({arrow(), glyphs, seeThrough(40, 30), opaque(32, 48)});
    ASSERT_NE(both.ours, nullptr);
    both.run(cases, 1, 0xFF304060);
    both.run(cases, 1, 0x40304060);

    // Sizes of every kind, squeezed and stretched, on each axis: SDL's sampling picks the pixels.
    std::vector<Case> sizes;
    const int pictureSizes[3][3] = {{0, 16, 5}, {1, 30, 11}, {3, 32, 48}};
    for (const auto& [picture, w, h] : pictureSizes) {
        for (const int dw : {1,  2,  3,  5,  6,  11, 15, 16, 17, 29,  30,
                             31, 32, 33, 37, 38, 44, 58, 63, 65, 100, 122}) {
            for (const int dh : {h, 2 * h, h - 1, 2 * h + 1, 3 * h + 2, 1}) {
                sizes.push_back({"a size", picture, 0, 0, w, h, 150, 150, static_cast<float>(dw),
                                 static_cast<float>(dh), 0, 0, 0, false, false, 0xFFFFFF, 1});
                // Mirrored too, one way, the other and both: SDL scales, then mirrors.
                for (const auto& [fx, fy] : {std::pair{true, false}, {false, true}, {true, true}}) {
                    sizes.push_back({"a size, mirrored", picture, 0, 0, w, h, 150, 150,
                                     static_cast<float>(dw), static_cast<float>(dh), 0,
                                     static_cast<float>(dw) / 2, static_cast<float>(dh) / 2, fx, fy,
                                     0xFFFFFF, 1});
                }
            }
        }
    }
    both.run(sizes, 1, 0xFF304060);
}
