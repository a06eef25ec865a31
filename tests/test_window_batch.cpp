// A window's accelerated renderer draws straight copies from shared pages, everything blended, and
// sends runs of quads as one draw: on SDL's OpenGL renderer straight to GL, elsewhere as
// SDL_RenderGeometry. Every frame here is drawn in a real X window (Xvfb, the GL driver) each of
// those ways and with batching off (SDL_RENDER_BATCHING=0: one copy per quad from the picture's
// own texture, blending only what is not opaque, as before), straight into the window and into
// the target a fitted window is drawn from, and every picture must be the same bytes. Skipped,
// with one line, where Xvfb is missing or gives no GL renderer.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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
        {"straight copies only, from a page and from their own texture, tinted, faded, clipped",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF303850);
             auto tall = r.createTexture(Image(8, 1023, false, 0xFF00AAFF));
             for (int i = 0; i < 40; ++i) {
                 if (i == 20) {
                     r.setClip(50, 60, 400, 300);
                 }
                 DrawQuad q =
                     unscaledQuad((i % 4) * 16, 0, 16, 16, static_cast<float>(10 + (i * 37) % 600),
                                  static_cast<float>(10 + (i * 53) % 440));
                 q.alpha = i % 3 == 0 ? 1.0f : 0.6f;
                 q.tint = i % 5 < 2 ? 0xFFFFFF : 0xC08040;
                 r.draw(*p.player, q);
                 r.draw(*tall, whole(*tall, static_cast<float>(20 * i), -500.0f + 7 * i));
             }
             r.setClip(0, 0, 0, 0);
             r.draw(*p.menu, whole(*p.menu, -40, 30));
         }},
        {"SDL's own draws between the runs: lines of one colour, rectangles, a clear",
         [](Renderer& r, Pictures& p) {
             r.clear(0xFF000000);
             r.drawLine(10, 10, 600, 300, 0xFF40FF40);
             r.draw(*p.mountains, whole(*p.mountains, 0, 100));
             arrows(r, *p.arrow, 6, 13, 0.7f, 0x80FFFF);
             r.drawLine(10, 300, 600, 10, 0xFF40FF40);  // (SDL keeps the colour set last)
             r.fillRect(100, 100, 200, 50, 0x80FF0000);
             r.draw(*p.player, unscaledQuad(0, 0, 16, 16, 300, 300));
             r.drawRect(90, 90, 220, 70, 0xFFFFFF00);
             r.clear(0xFF112233);  // a clear cuts the clip off and puts it back
             r.setClip(200, 150, 100, 100);
             r.draw(*p.menu, whole(*p.menu, 0, 0));
             r.drawLine(0, 479, 639, 0, 0xFF40FF40);
             r.setClip(0, 0, 0, 0);
         }},
        {"no quads at all",
         [](Renderer& r, Pictures&) {
             r.clear(0xFF405060);
             r.fillRect(20, 20, 300, 200, 0xA0FFFFFF);
         }},
    };
    return all;
}

// How a frame is sent: runs straight to GL (where the renderer is SDL's OpenGL one), runs as
// SDL_RenderGeometry, or one copy per quad.
enum class Sending { Gl, Geometry, Single };

const char* nameOf(Sending sending) {
    switch (sending) {
        case Sending::Gl:
            return "runs to GL";
        case Sending::Geometry:
            return "runs as geometry";
        case Sending::Single:
            break;
    }
    return "one copy each";
}

// The name of the SDL renderer behind the window ("" when there is none).
std::string sdlRendererName(platform::Window& window) {
    SDL_Renderer* r = SDL_GetRenderer(window.sdlWindow());
    SDL_RendererInfo info{};
    if (r == nullptr || SDL_GetRendererInfo(r, &info) != 0 || info.name == nullptr) {
        return "";
    }
    return info.name;
}

// Every frame drawn by a fresh renderer for the window, sent as `sending` says, into the target
// a fitted window is drawn from (`intoTarget`) or, while the window is the game's size, straight
// into the window.
std::vector<Image> drawAll(platform::Window& window, Sending sending, bool intoTarget) {
    ScopedEnv hint("SDL_RENDER_BATCHING", sending == Sending::Single ? "0" : nullptr);
    std::string error;
    std::unique_ptr<Renderer> r =
        Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &error);
    EXPECT_NE(r, nullptr) << error;
    std::vector<Image> out;
    if (r == nullptr) {
        return out;
    }
    window.rendererMade();
    EXPECT_EQ(r->isBatching(), sending != Sending::Single);
    if (sending == Sending::Geometry) {
        r->useDirectGl(false);
    }
    const bool gl = sdlRendererName(window) == "opengl";
    EXPECT_EQ(r->usesDirectGl(), sending == Sending::Gl && gl);
    r->keepFramesReadable(intoTarget);
    Pictures p(*r);
    r->clear(0xFF000000);
    r->present();  // the first frame always goes to the target; from here on, where asked
    for (const Frame& f : frames()) {
        f.draw(*r, p);
        out.push_back(r->readPixels());
        r->present();
    }
    if (r->usesDirectGl()) {
        // Every run went to GL: none fell back to SDL.
        EXPECT_GT(r->directGlCalls(), frames().size());
        EXPECT_EQ(r->directGlCalls(), r->batchedCalls());
    } else {
        EXPECT_EQ(r->directGlCalls(), 0u);
    }
    return out;
}

// The frames drawn every way, into the window or the target, compared with one copy per quad.
void expectAllTheSame(platform::Window& window, const std::vector<Sending>& ways) {
    for (const bool intoTarget : {false, true}) {
        SCOPED_TRACE(intoTarget ? "into the target" : "straight into the window");
        const std::vector<Image> single = drawAll(window, Sending::Single, intoTarget);
        ASSERT_EQ(single.size(), frames().size());
        for (const Sending sending : ways) {
            SCOPED_TRACE(nameOf(sending));
            const std::vector<Image> batched = drawAll(window, sending, intoTarget);
            ASSERT_EQ(batched.size(), frames().size());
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
    }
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
    expectAllTheSame(window, {Sending::Gl, Sending::Geometry});
}

// A window larger than the game is drawn into the target and fitted: SDL's viewport for the
// window and for the target differ, and the runs sent to GL must land where SDL's would.
TEST_F(WindowBatch, FramesInAFittedWindowAreTheSamePixelsToo) {
    platform::Window big;
    platform::WindowConfig config;
    config.title = "fitted";
    config.width = 800;
    config.height = 600;
    std::string error;
    ASSERT_TRUE(big.open(config, &error)) << error;
    {
        auto r = Renderer::createForWindow(big.sdlWindow(), 640, 480, true, &error);
        if (r == nullptr || !r->isHardware()) {
            GTEST_SKIP() << "the display gives no accelerated renderer";
        }
        r->present();
        ASSERT_NE(r->viewport().w, 640) << "the window is not larger than the game";
    }
    expectAllTheSame(big, {Sending::Gl});
}

// On another GL renderer (OpenGL ES 2, as in the browser) the runs go as SDL_RenderGeometry, to
// the same picture.
TEST_F(WindowBatch, AnotherRendererSendsRunsAsGeometry) {
    ScopedEnv driver("SDL_RENDER_DRIVER", "opengles2");
    std::string error;
    {
        auto r = Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &error);
        if (r == nullptr || !r->isHardware() || sdlRendererName(window) != "opengles2") {
            GTEST_SKIP() << "the display gives no OpenGL ES renderer";
        }
        EXPECT_FALSE(r->usesDirectGl());
    }
    expectAllTheSame(window, {Sending::Gl});
}

// The GL state SDL's renderer keeps a record of, read back from GL (the texture bound is left
// out: SDL_GL_UnbindTexture tells SDL it is gone).
struct GlState {
    std::vector<int> ints;
    std::vector<float> floats;
    bool operator==(const GlState&) const = default;
};

GlState readGlState() {
    using GetIntegerv = void (*)(unsigned, int*);
    using GetFloatv = void (*)(unsigned, float*);
    using IsEnabled = unsigned char (*)(unsigned);
    const auto getInt = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    const auto getFloat = reinterpret_cast<GetFloatv>(SDL_GL_GetProcAddress("glGetFloatv"));
    const auto isEnabled = reinterpret_cast<IsEnabled>(SDL_GL_GetProcAddress("glIsEnabled"));
    GlState out;
    if (getInt == nullptr || getFloat == nullptr || isEnabled == nullptr) {
        ADD_FAILURE() << "no GL functions";
        return out;
    }
    // Blending on, its factors and equation; scissor on and its box; the viewport; the program;
    // the matrix mode; the client arrays on; the attribute and matrix stacks' depth.
    for (const unsigned on : {0x0BE2u, 0x0C11u, 0x8074u, 0x8076u, 0x8078u}) {
        out.ints.push_back(isEnabled(on));
    }
    for (const unsigned name : {0x80C9u, 0x80C8u, 0x80CBu, 0x80CAu, 0x8009u, 0x883Du, 0x8B8Du,
                                0x0BA0u, 0x0BB0u, 0x0BB1u, 0x0BA3u, 0x0BA4u}) {
        int v = -1;
        getInt(name, &v);
        out.ints.push_back(v);
    }
    for (const unsigned box : {0x0C10u, 0x0BA2u}) {
        int v[4] = {-1, -1, -1, -1};
        getInt(box, v);
        out.ints.insert(out.ints.end(), v, v + 4);
    }
    // The projection and modelview matrices, and the current colour.
    for (const unsigned name : {0x0BA7u, 0x0BA6u, 0x0B00u}) {
        float v[16] = {};
        getFloat(name, v);
        out.floats.insert(out.floats.end(), v, v + (name == 0x0B00u ? 4 : 16));
    }
    return out;
}

// A run sent to GL puts back every piece of GL state it changed: SDL's next draw finds GL as
// SDL left it.
TEST_F(WindowBatch, RunsSentToGlLeaveSdlsStateAsTheyFoundIt) {
    std::string error;
    std::unique_ptr<Renderer> r =
        Renderer::createForWindow(window.sdlWindow(), 640, 480, true, &error);
    ASSERT_NE(r, nullptr) << error;
    if (!r->usesDirectGl()) {
        GTEST_SKIP() << "the display gives no OpenGL renderer";
    }
    window.rendererMade();
    SDL_Renderer* sdl = SDL_GetRenderer(window.sdlWindow());
    ASSERT_NE(sdl, nullptr);
    Pictures p(*r);
    struct Case {
        const char* name;
        bool clipped, turned, intoTarget;
    };
    const Case cases[] = {
        {"straight copies, no clip, into the window", false, false, false},
        {"straight copies, clipped, into the target", true, false, true},
        {"turned quads, clipped, into the window", true, true, false},
        {"turned quads, no clip, into the target", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->keepFramesReadable(c.intoTarget);
        r->present();
        r->clear(0xFF203040);
        r->setClip(c.clipped ? 20 : 0, c.clipped ? 30 : 0, c.clipped ? 400 : 0, 300);
        r->fillRect(5, 5, 100, 100, 0x80FF8000);  // SDL's own draw: its blend, its program
        r->drawLine(0, 0, 300, 200, 0xFF00FF00);
        SDL_RenderFlush(sdl);
        const GlState before = readGlState();
        const uint64_t sent = r->directGlCalls();
        for (int i = 0; i < 30; ++i) {
            DrawQuad q = whole(*p.arrow, static_cast<float>(i * 20), static_cast<float>(i * 15));
            q.angle = c.turned ? 10.0 * i : 0.0;
            q.tint = 0xFF8040;
            q.alpha = 0.5f;
            r->draw(*p.arrow, q);
        }
        r->setClip(c.clipped ? 20 : 0, c.clipped ? 30 : 0, c.clipped ? 400 : 0, 300);  // sends
        EXPECT_GT(r->directGlCalls(), sent);
        EXPECT_EQ(readGlState(), before);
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
