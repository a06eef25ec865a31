#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxKey.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "support/Harness.h"
#include "support/ScopedEnv.h"

using flixel::FlxG;
using flixel::FlxKey;

namespace {

int code(FlxKey k) {
    return static_cast<int>(k);
}

// ---------------------------------------------------------------- the picture on a desktop

struct Desktop {
    int w, h;
    platform::Viewport want;
};

class FullscreenViewportTest : public ::testing::TestWithParam<Desktop> {};

TEST_P(FullscreenViewportTest, WholeScaleCentredWithBars) {
    const Desktop& d = GetParam();
    const platform::Viewport v = platform::computeViewport(d.w, d.h, 640, 480);
    EXPECT_EQ(v.x, d.want.x);
    EXPECT_EQ(v.y, d.want.y);
    EXPECT_EQ(v.w, d.want.w);
    EXPECT_EQ(v.h, d.want.h);
    EXPECT_DOUBLE_EQ(v.scale, d.want.scale);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenViewportTest,
                         ::testing::Values(
                             // 1080p: twice the game's size fits the height; 320-pixel bars left
                             // and right, 60 above and below.
                             Desktop{1920, 1080, {320, 60, 1280, 960, 2.0}},
                             // A small laptop: only 1x fits, bars all round.
                             Desktop{1366, 768, {363, 144, 640, 480, 1.0}},
                             // 1440p: three times fills the height exactly.
                             Desktop{2560, 1440, {320, 0, 1920, 1440, 3.0}},
                             // 4K: four times, 640 and 120 pixel bars.
                             Desktop{3840, 2160, {640, 120, 2560, 1920, 4.0}},
                             // A portrait screen: bars above and below only.
                             Desktop{1080, 1920, {220, 720, 640, 480, 1.0}}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

struct Pointer {
    double wx, wy;  // window pixels on a 1920 x 1080 desktop
    int gx, gy;     // game pixels
};

class FullscreenMouseTest : public ::testing::TestWithParam<Pointer> {};

TEST_P(FullscreenMouseTest, MapsThroughTheLetterbox) {
    const Pointer& c = GetParam();
    const platform::Viewport v = platform::computeViewport(1920, 1080, 640, 480);
    const platform::GamePoint p = platform::windowToGame(v, c.wx, c.wy, 640, 480);
    EXPECT_EQ(p.x, c.gx) << "at " << c.wx << "," << c.wy;
    EXPECT_EQ(p.y, c.gy) << "at " << c.wx << "," << c.wy;
}

INSTANTIATE_TEST_SUITE_P(OnA1080pDesktop, FullscreenMouseTest,
                         ::testing::Values(
                             // The picture's corners.
                             Pointer{320, 60, 0, 0}, Pointer{1599, 1019, 639, 479},
                             // Its centre, and the two window pixels that make up one game pixel.
                             Pointer{960, 540, 320, 240}, Pointer{961, 541, 320, 240},
                             Pointer{962, 542, 321, 241},
                             // On the bars the pointer sits at the nearest edge of the picture.
                             Pointer{0, 0, 0, 0}, Pointer{100, 540, 0, 240},
                             Pointer{1919, 1079, 639, 479}, Pointer{960, 10, 320, 0},
                             Pointer{960, 1075, 320, 479}));

// ---------------------------------------------------------------- the keys

struct Shortcut {
    FlxKey key;
    bool alt;
    bool toggles;
};

class FullscreenShortcutTest : public ::testing::TestWithParam<Shortcut> {};

TEST_P(FullscreenShortcutTest, F11OrAltEnter) {
    const Shortcut& c = GetParam();
    EXPECT_EQ(platform::isFullscreenShortcut(code(c.key), c.alt), c.toggles);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FullscreenShortcutTest,
    ::testing::Values(Shortcut{FlxKey::F11, false, true}, Shortcut{FlxKey::F11, true, true},
                      Shortcut{FlxKey::ENTER, true, true}, Shortcut{FlxKey::ENTER, false, false},
                      Shortcut{FlxKey::F10, false, false}, Shortcut{FlxKey::F12, true, false},
                      Shortcut{FlxKey::SPACE, true, false}));

TEST(Fullscreen, GameKeysAndSdlKeysRoundTrip) {
    for (FlxKey k :
         {FlxKey::A, FlxKey::Z, FlxKey::ZERO, FlxKey::NINE, FlxKey::F1, FlxKey::F11, FlxKey::ENTER,
          FlxKey::ESCAPE, FlxKey::SPACE, FlxKey::ALT, FlxKey::PLUS, FlxKey::MINUS, FlxKey::LEFT,
          FlxKey::NUMPADZERO, FlxKey::NUMPADSEVEN, FlxKey::DELETE, FlxKey::QUOTE}) {
        const int sdl = platform::sdlKeyCodeForFlxKey(code(k));
        ASSERT_GE(sdl, 0) << code(k);
        EXPECT_EQ(platform::flxKeyCodeForSdlKey(sdl), code(k));
    }
    EXPECT_EQ(platform::sdlKeyCodeForFlxKey(-5), -1);
}

TEST(Fullscreen, HeadlessHasNoWindowToToggle) {
    platform::Window closed;
    EXPECT_FALSE(closed.toggleFullscreen());
    EXPECT_FALSE(closed.isFullscreen());
    Harness h([] { return std::make_unique<flixel::FlxState>(); });
    EXPECT_EQ(h.game().window(), nullptr);
    // F11 in a headless run is just a key: nothing else happens.
    h.tap(FlxKey::F11);
    h.step();
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::F11));
}

// ---------------------------------------------------------------- a window on SDL's dummy display

class FullscreenWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        game_ = std::make_unique<flixel::FlxGame>(
            640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ASSERT_TRUE(game_->init(flixel::FlxGameOptions{}, &error)) << error;
        ASSERT_NE(game_->window(), nullptr);
    }
    void TearDown() override { game_.reset(); }
    void key(FlxKey k, bool down) {
        game_->window()->pushKey(platform::sdlKeyCodeForFlxKey(code(k)), down);
    }
    // Pumps the window, runs an update and shows its picture, as one turn of the loop does.
    void frame() {
        game_->pollDevices();
        game_->step();
        game_->draw();
        game_->renderer()->present();
    }
    platform::Window& window() { return *game_->window(); }

    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    std::unique_ptr<flixel::FlxGame> game_;
};

TEST_F(FullscreenWindow, F11TogglesAndTheGameNeverSeesIt) {
    EXPECT_FALSE(window().isFullscreen());
    key(FlxKey::F11, true);
    frame();
    EXPECT_TRUE(window().isFullscreen());
    EXPECT_TRUE(window().info().fullscreen);
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::F11));
    key(FlxKey::F11, false);
    frame();
    EXPECT_FALSE(FlxG::keys.justReleased(FlxKey::F11));
    key(FlxKey::F11, true);
    key(FlxKey::F11, false);
    frame();
    EXPECT_FALSE(window().isFullscreen());
}

TEST_F(FullscreenWindow, AltEnterTogglesWithoutPressingEnter) {
    key(FlxKey::ALT, true);
    key(FlxKey::ENTER, true);
    frame();
    EXPECT_TRUE(window().isFullscreen());
    EXPECT_TRUE(FlxG::keys.pressed(FlxKey::ALT));
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::ENTER));
    // ALT let go before ENTER: the ENTER that toggled stays swallowed.
    key(FlxKey::ALT, false);
    key(FlxKey::ENTER, false);
    frame();
    EXPECT_FALSE(FlxG::keys.justReleased(FlxKey::ENTER));
    // ENTER alone is the game's again.
    key(FlxKey::ENTER, true);
    frame();
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::ENTER));
    EXPECT_TRUE(window().isFullscreen());
}

TEST_F(FullscreenWindow, ThePointerStillLandsOnTheSameGamePixel) {
    key(FlxKey::F11, true);
    frame();
    ASSERT_TRUE(window().isFullscreen());
    const platform::Window::Info info = window().info();
    const platform::Viewport v = game_->renderer()->viewport();
    EXPECT_EQ(v.x, platform::computeViewport(info.width, info.height, 640, 480).x);
    EXPECT_EQ(v.y, platform::computeViewport(info.width, info.height, 640, 480).y);
    // The pixel (200, 100) of the game is drawn at this window position now.
    window().pushMouseMotion(v.x + static_cast<int>(200 * v.scale),
                             v.y + static_cast<int>(100 * v.scale));
    frame();
    EXPECT_EQ(FlxG::mouse.screenX, 200);
    EXPECT_EQ(FlxG::mouse.screenY, 100);
    // Back in the window, the same game pixel is at its own place again.
    key(FlxKey::F11, false);
    key(FlxKey::F11, true);
    frame();
    ASSERT_FALSE(window().isFullscreen());
    const platform::Viewport back = game_->renderer()->viewport();
    window().pushMouseMotion(back.x + static_cast<int>(300 * back.scale),
                             back.y + static_cast<int>(50 * back.scale));
    frame();
    EXPECT_EQ(FlxG::mouse.screenX, 300);
    EXPECT_EQ(FlxG::mouse.screenY, 50);
}

}  // namespace
