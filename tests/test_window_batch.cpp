// A window's accelerated renderer draws straight copies from shared pages, everything blended, and
// sends runs of quads as one draw. Every frame here is drawn twice in a real X window (Xvfb, the
// GL driver): that way, and with batching off (SDL_RENDER_BATCHING=0: one copy per quad from the
// picture's own texture, blending only what is not opaque, as before), and the two pictures must
// be the same bytes. Skipped, with one line, where Xvfb is missing or gives no GL renderer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../bench/ProcessRun.h"
#include "platform/Image.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "support/DrawQuads.h"
#include "support/ScopedEnv.h"

namespace {

using platform::DrawQuad;
using platform::Image;
using platform::Renderer;
using platform::Texture;

Image picture(const std::string& name) {
    std::string error;
    std::optional<Image> image =
        Image::load(std::string(KORVESSA_BUILD_DIR) + "/assets/images/" + name, &error);
    EXPECT_TRUE(image.has_value()) << name << ": " << error;
    return image ? *image : Image(8, 8, false, 0xFF00FF);
}

// The pictures a frame draws from: the game's own, and two it changes while drawing.
struct Pictures {
    std::unique_ptr<Texture> arrow, menu, player, mountains, shifting;
    explicit Pictures(Renderer& r) {
        arrow = r.createTexture(picture("arrow.png"));
        menu = r.createTexture(picture("menu.png"));
        player = r.createTexture(picture("player.png"));
        mountains = r.createTexture(picture("mountains.png"));
        shifting = r.createTexture(Image(16, 16, false, 0xFF3366AA));
    }
};

DrawQuad whole(const Texture& t, float x, float y) {
    return unscaledQuad(0, 0, t.width(), t.height(), x, y);
}

// A shower of spinning arrows as the title menu draws it: whole and fractional positions,
// every kind of angle, some mirrored, some faded or tinted in runs.
void arrows(Renderer& r, const Texture& arrow, int count, int seed, float alpha = 1.0f,
            uint32_t tint = 0xFFFFFF) {
    for (int i = 0; i < count; ++i) {
        DrawQuad q = whole(arrow, static_cast<float>((i * 83 + seed * 31) % 620) + 0.25f * (i % 4),
                           static_cast<float>((i * 47 + seed * 17) % 460) + 0.5f * (i % 3));
        q.angle = i % 5 == 0 ? 0.0 : std::fmod(i * 37.3 + seed * 11.1, 360.0) - 180.0;
        q.flipX = i % 7 == 3;
        q.flipY = i % 11 == 5;
        q.alpha = alpha;
        q.tint = tint;
        r.draw(arrow, q);
    }
}

struct Frame {
    const char* name;
    std::function<void(Renderer&, Pictures&)> draw;
};

const std::vector<Frame>& frames() {
    static const std::vector<Frame> all = {
        {"title menu: the arrow shower behind the art and its buttons",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF1A1A2E);
             arrows(r, *p.arrow, 24, 1);
             r.draw(*p.menu, whole(*p.menu, 0, 0));
             r.fillRect(280, 380, 80, 24, 0xC0203040);
             r.drawRect(280, 380, 80, 24, 0xFFFFFFFF);
             arrows(r, *p.arrow, 6, 2);
         }},
        {"runs broken by alpha and tint",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF000000);
             r.draw(*p.mountains, whole(*p.mountains, 0, 40));
             arrows(r, *p.arrow, 10, 3, 1.0f);
             arrows(r, *p.arrow, 10, 4, 0.5f);
             arrows(r, *p.arrow, 10, 5, 0.5f, 0xF3E2C0);
             arrows(r, *p.arrow, 10, 6, 0.2f, 0xF3E2C0);
         }},
        {"a run cut by clip changes and a line",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF446688);
             arrows(r, *p.arrow, 12, 7);
             r.setClip(100, 80, 300, 200);
             arrows(r, *p.arrow, 12, 8);
             r.drawLine(0, 0, 639, 479, 0xFFFF0000);
             arrows(r, *p.arrow, 12, 9);
             r.setClip(0, 0, 0, 0);
             arrows(r, *p.arrow, 12, 10);
         }},
        {"animation frames, mirrored and scaled",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF224422);
             for (int i = 0; i < 30; ++i) {
                 DrawQuad q;
                 q.srcX = (i % 4) * 16;
                 q.srcW = 16;
                 q.srcH = 16;
                 q.dstX = static_cast<float>(20 + (i % 10) * 60);
                 q.dstY = static_cast<float>(40 + (i / 10) * 120) + 0.5f * (i % 2);
                 q.dstW = q.dstH = static_cast<float>(16 * (1 + i % 3));
                 q.flipX = i % 2 == 1;
                 r.draw(*p.player, q);
             }
         }},
        {"a picture changed and one destroyed while their draws wait, one too large for a page",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF101010);
             for (int i = 0; i < 5; ++i) {
                 r.draw(*p.shifting, whole(*p.shifting, 10.0f + 20 * i, 10));
             }
             r.updateTexture(*p.shifting, Image(16, 16, false, 0xFFAA6633));
             for (int i = 0; i < 5; ++i) {
                 r.draw(*p.shifting, whole(*p.shifting, 10.0f + 20 * i, 40));
             }
             auto passing = r.createTexture(Image(24, 24, true, 0x8000FF00));
             for (int i = 0; i < 5; ++i) {
                 r.draw(*passing, whole(*passing, 10.0f + 30 * i, 80));
             }
             passing.reset();
             arrows(r, *p.arrow, 8, 11);
             // Too large for a shared page: drawn from its own texture even when straight.
             auto tall = r.createTexture(Image(8, 1023, false, 0xFF00AAFF));
             r.draw(*tall, whole(*tall, 600, -300));
             arrows(r, *p.arrow, 4, 12);
         }},
    };
    return all;
}

// Every frame drawn by a fresh renderer for the window, batching as `batching` says.
std::vector<Image> drawAll(platform::Window& window, bool batching) {
    ScopedEnv hint("SDL_RENDER_BATCHING", batching ? nullptr : "0");
    std::string error;
    std::unique_ptr<Renderer> r =
        Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &error);
    EXPECT_NE(r, nullptr) << error;
    std::vector<Image> out;
    if (r == nullptr) {
        return out;
    }
    window.rendererMade();
    EXPECT_EQ(r->isBatching(), batching);
    Pictures p(*r);
    for (const Frame& f : frames()) {
        f.draw(*r, p);
        out.push_back(r->readPixels());
        r->present();
    }
    return out;
}

// Mesa's software GL driver keeps a few blocks for the life of the process, and GLX unloads it
// when the last context goes, so the leak check would find blocks that only frames of an
// unloaded module point to. Held open here, the driver stays, and what it keeps stays reachable.
void keepGlDriverLoaded() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"}) {
        if (dlopen(path, RTLD_NOW | RTLD_GLOBAL) != nullptr) {
            return;
        }
    }
}

// A real window on its own Xvfb; the test is skipped, with one line, where there is none.
class WindowBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        keepGlDriverLoaded();
        if (display.display().empty()) {
            GTEST_SKIP() << "no Xvfb could be started";
        }
        to.emplace("DISPLAY", display.display().c_str());
        video.emplace("SDL_VIDEODRIVER", "x11");
        platform::WindowConfig config;
        config.title = "batch";
        std::string error;
        ASSERT_TRUE(window.open(config, &error)) << error;
    }

    ProcessRun::VirtualDisplay display;
    std::optional<ScopedEnv> to, video;
    platform::Window window;
};

TEST_F(WindowBatch, BatchedFramesAreTheSamePixelsAsOneDrawPerQuad) {
    {
        std::string probe;
        auto r = Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &probe);
        if (r == nullptr || !r->isHardware()) {
            GTEST_SKIP() << "the display gives no accelerated renderer";
        }
    }
    const std::vector<Image> batched = drawAll(window, true);
    const std::vector<Image> single = drawAll(window, false);
    ASSERT_EQ(batched.size(), frames().size());
    ASSERT_EQ(single.size(), frames().size());
    for (size_t i = 0; i < frames().size(); ++i) {
        SCOPED_TRACE(frames()[i].name);
        // Something was drawn over the clear (a frame of nothing would prove nothing).
        const uint32_t corner = single[i].getPixel(639, 0);
        int drawn = 0;
        for (int y = 0; y < 480; y += 4) {
            for (int x = 0; x < 640; x += 4) {
                drawn += single[i].getPixel(x, y) != corner;
            }
        }
        EXPECT_GT(drawn, 50);
        int differ = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                differ += batched[i].getPixel(x, y) != single[i].getPixel(x, y);
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// A game goes back and forth between its screens: each time, the screen's pictures are made
// anew and the last screen's destroyed, while a few (the pointer) stay. The pages must keep taking
// the new pictures, so that the hundredth visit draws with as few calls as the first.
TEST_F(WindowBatch, PicturesMadeAgainAndAgainStillGoToThePages) {
    std::string error;
    std::unique_ptr<Renderer> r =
        Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &error);
    ASSERT_NE(r, nullptr) << error;
    if (!r->isBatching()) {
        GTEST_SKIP() << "the display gives no accelerated renderer";
    }
    window.rendererMade();
    const std::vector<Image> images = {picture("menu.png"), picture("mountains.png"),
                                       picture("player.png"), picture("arrow.png")};
    const std::unique_ptr<Texture> staying = r->createTexture(picture("arrow.png"));
    // One visit: the screen's pictures made, one frame drawn from them, the calls it took.
    auto visit = [&]() -> uint64_t {
        std::vector<std::unique_ptr<Texture>> screen;
        for (const Image& image : images) {
            screen.push_back(r->createTexture(image));
        }
        r->clear(0xFF000000u);
        const uint64_t before = r->batchedCalls();
        for (const auto& t : screen) {
            for (int i = 0; i < 3; ++i) {
                r->draw(*t, whole(*t, static_cast<float>(40 * i), static_cast<float>(30 * i)));
            }
        }
        r->draw(*staying, whole(*staying, 300, 200));
        r->readPixels();
        const uint64_t calls = r->batchedCalls() - before;
        r->present();
        return calls;
    };
    const uint64_t first = visit();
    EXPECT_LE(first, 3u) << "one page, or two";
    for (int round = 0; round < 60; ++round) {
        visit();
    }
    EXPECT_EQ(visit(), first);
}

}  // namespace
