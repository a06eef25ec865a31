#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxKey.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxSettings.h"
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

// ---------------------------------------------------------------- the pointer on a desktop

struct Pointer {
    platform::Scaling scaling;
    double wx, wy;  // window pixels on a 1920 x 1080 desktop
    int gx, gy;     // game pixels
};

class FullscreenMouseTest : public ::testing::TestWithParam<Pointer> {};

// The expected pixel is the window position less the bar, divided by the scale, rounded down and
// then held within the picture. Sharp scales by the smaller of 1920/640 = 3 and 1080/480 = 2.25,
// which leaves (1920 - 1440) / 2 = 240 pixels of bar on the left. So x = 962 gives 722 / 2.25 =
// 320.9, still pixel 320, and x = 963 gives 321.3, pixel 321.
TEST_P(FullscreenMouseTest, MapsThroughTheScaledPicture) {
    const Pointer& c = GetParam();
    const platform::Viewport v = platform::computeViewport(1920, 1080, 640, 480, c.scaling);
    const platform::GamePoint p = platform::windowToGame(v, c.wx, c.wy, 640, 480);
    EXPECT_EQ(p.x, c.gx) << "at " << c.wx << "," << c.wy;
    EXPECT_EQ(p.y, c.gy) << "at " << c.wx << "," << c.wy;
}

constexpr platform::Scaling SHARP = platform::Scaling::Sharp;
constexpr platform::Scaling WHOLE = platform::Scaling::Whole;

// A point on a bar is clamped on its own axis. At (960, 10) with Whole the picture starts at (320,
// 60), so y goes to 0 while x is still 640 / 2 = 320. With Sharp, x = 1800 would be pixel 693 and
// is held at 639.
INSTANTIATE_TEST_SUITE_P(
    OnA1080pDesktop, FullscreenMouseTest,
    ::testing::Values(
        // Sharp: a 1440 x 1080 picture at 2.25 between bars left and right. Its corners, its
        // centre, and the window pixels either side of a game pixel's edge.
        Pointer{SHARP, 240, 0, 0, 0}, Pointer{SHARP, 1679, 1079, 639, 479},
        Pointer{SHARP, 960, 540, 320, 240}, Pointer{SHARP, 962, 542, 320, 240},
        Pointer{SHARP, 963, 543, 321, 241},
        // On the bars the pointer sits at the nearest edge of the picture.
        Pointer{SHARP, 0, 0, 0, 0}, Pointer{SHARP, 100, 540, 0, 240},
        Pointer{SHARP, 1919, 1079, 639, 479}, Pointer{SHARP, 1800, 540, 639, 240},
        // Whole numbers only: 1280 x 960 at 2, bars all round.
        Pointer{WHOLE, 320, 60, 0, 0}, Pointer{WHOLE, 1599, 1019, 639, 479},
        Pointer{WHOLE, 960, 540, 320, 240}, Pointer{WHOLE, 961, 541, 320, 240},
        Pointer{WHOLE, 962, 542, 321, 241}, Pointer{WHOLE, 960, 10, 320, 0},
        Pointer{WHOLE, 960, 1075, 320, 479}));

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

// The false rows guard the edges: ENTER without ALT must stay a game key, and ALT must not turn
// F12 or SPACE into a toggle.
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
        // A key without an SDL code comes back as -1, as the -5 below does, so the test stops here
        // rather than feed -1 to the reverse lookup.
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
    // A headless game hands out a null window, so code that uses window() has to check for it
    // first.
    EXPECT_EQ(h.game().window(), nullptr);
    // F11 in a headless run is just a key: nothing else happens.
    h.tap(FlxKey::F11);
    h.step();
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::F11));
}

// ---------------------------------------------------------------- a window on SDL's dummy display

// A folder of its own for one test's settings, removed afterwards.
class SettingsFolder {
  public:
    SettingsFolder() {
        // mkdtemp needs a writable template ending in six X characters and replaces them in place,
        // so the path is built in a local string and passed as data().
        std::string dir = (std::filesystem::temp_directory_path() / "korvessa-set-XXXXXX").string();
        if (mkdtemp(dir.data()) != nullptr) {
            dir_ = dir;
        }
        env_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", dir_.c_str());
    }
    ~SettingsFolder() {
        env_.reset();
        // This overload reports a failed removal through the code; a throw out of a destructor
        // would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string file() const { return dir_ + "/korvessa/settings.txt"; }
    std::string folder() const { return dir_ + "/korvessa"; }
    void write(const std::string& text) const {
        // ofstream does not create folders, so this one has to exist first. The temporary stream
        // closes at the end of its statement, which writes the text out before the caller goes on.
        std::filesystem::create_directories(folder());
        std::ofstream(file()) << text;
    }
    std::string read() const {
        std::ifstream in(file());
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

  private:
    std::string dir_;
    std::unique_ptr<ScopedEnv> env_;
};

class FullscreenWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        game_ = std::make_unique<flixel::FlxGame>(
            640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ASSERT_TRUE(game_->init(flixel::FlxGameOptions{}, &error)) << error;
        ASSERT_NE(game_->window(), nullptr);
    }
    // The game goes before the fixture's members are destroyed, while the dummy drivers and the
    // settings folder are still in place. If no game was opened, reset() does nothing.
    void TearDown() override { game_.reset(); }
    void key(FlxKey k, bool down) {
        // The window takes SDL key codes, hence the translation. The event waits for the next
        // frame(), so several calls in a row land in one frame in the order they were made.
        game_->window()->pushKey(platform::sdlKeyCodeForFlxKey(code(k)), down);
    }
    // Pumps the window, runs an update and shows its picture, as one turn of the loop does.
    void frame() {
        // Polling comes first so that input queued by a test is seen by the step of this same
        // frame; justPressed checks right after one frame() rely on it.
        game_->pollDevices();
        game_->step();
        game_->draw();
        game_->renderer()->present();
    }
    platform::Window& window() { return *game_->window(); }

    // Each test's settings start empty and stay its own.
    SettingsFolder folder_;
    // Members are built in this order, so the dummy drivers are chosen before a game can start
    // SDL, and game_ comes last because it depends on those above.
    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    std::unique_ptr<flixel::FlxGame> game_;
};

// Follows F11 through press, release and a second press. The window toggles on the press and keeps
// both halves of the stroke from the game, which would otherwise see a release without a press.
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
    // Both are read after the frame that toggled, and the expected bars are computed from the
    // actual window size, because the test does not fix the size of the dummy display.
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

// A maximise, or fullscreen on or off, brings no motion: the pointer that stayed put is mapped
// through the picture's new place, so a click lands on the button under it.
TEST_F(FullscreenWindow, AResizeWithoutMotionMapsThePointerAgain) {
    window().pushMouseMotion(320, 240);
    frame();
    ASSERT_EQ(FlxG::mouse.screenX, 320);
    ASSERT_EQ(FlxG::mouse.screenY, 240);
    window().setSize(800, 600);
    frame();
    EXPECT_EQ(FlxG::mouse.screenX, 256);
    EXPECT_EQ(FlxG::mouse.screenY, 192);

    // The pointer moves to (100, 100) of a 1000 x 700 window: a 933 x 700 picture at x = 33.
    window().setSize(1000, 700);
    frame();
    window().pushMouseMotion(100, 100);
    frame();
    EXPECT_EQ(FlxG::mouse.screenX, 45);
    EXPECT_EQ(FlxG::mouse.screenY, 68);
    // Whole-number scaling: the picture shrinks to 640 x 480 at (180, 110), and the still pointer
    // is over the black bars by its top left corner.
    key(FlxKey::F10, true);
    key(FlxKey::F10, false);
    frame();
    frame();
    ASSERT_EQ(game_->renderer()->scaling(), platform::Scaling::Whole);
    EXPECT_EQ(FlxG::mouse.screenX, 0);
    EXPECT_EQ(FlxG::mouse.screenY, 0);
}

// The desktop's pointer shows over the window only where the game's cannot: over the black bars
// and while paused. In gamepad play neither shows.
TEST_F(FullscreenWindow, OnePointerAtATime) {
    FlxG::mouse.load("assets/images/cursor.png", 1, -7, -7);
    window().pushMouseMotion(100, 100);
    frame();
    EXPECT_TRUE(FlxG::mouse.visible);
    EXPECT_FALSE(platform::Window::systemCursorShown());

    // 1000 x 700: a 933 x 700 picture with bars 33 pixels wide at either side.
    window().setSize(1000, 700);
    frame();
    window().pushMouseMotion(20, 300);
    frame();
    EXPECT_FALSE(FlxG::mouse.visible) << "over the black bars";
    EXPECT_TRUE(platform::Window::systemCursorShown()) << "over the black bars";
    window().pushMouseMotion(500, 300);
    frame();
    EXPECT_TRUE(FlxG::mouse.visible);
    EXPECT_FALSE(platform::Window::systemCursorShown());

    game_->pauseOnFocusLost = true;
    window().pushWindowChange(platform::WindowChange::FocusLost);
    game_->pollDevices();
    ASSERT_TRUE(game_->paused());
    EXPECT_FALSE(FlxG::mouse.visible) << "paused";
    EXPECT_TRUE(platform::Window::systemCursorShown()) << "paused";
    window().pushWindowChange(platform::WindowChange::FocusGained);
    frame();
    EXPECT_TRUE(FlxG::mouse.visible);
    EXPECT_FALSE(platform::Window::systemCursorShown());

    // The game's own pause (its pause key) shows the desktop's pointer too.
    FlxG::mouse.setPaused(true);
    frame();
    EXPECT_FALSE(FlxG::mouse.visible);
    EXPECT_TRUE(platform::Window::systemCursorShown());
    FlxG::mouse.setPaused(false);
    frame();
    EXPECT_FALSE(platform::Window::systemCursorShown());

    // Gamepad play, or an aim drawn in the pointer's place: no pointer at all.
    FlxG::mouse.setMousePlay(false);
    frame();
    EXPECT_FALSE(FlxG::mouse.visible);
    EXPECT_FALSE(platform::Window::systemCursorShown());
    FlxG::mouse.setMousePlay(true);
    FlxG::mouse.aimShownInstead();
    EXPECT_FALSE(FlxG::mouse.visible);
    frame();
    EXPECT_FALSE(platform::Window::systemCursorShown());

    // Out of the window: nothing of ours is over it, so the desktop's pointer is its own.
    window().pushMouseMotion(-5, 300);
    frame();
    EXPECT_TRUE(platform::Window::systemCursorShown());
}

struct ResizedWindow {
    int w, h;
    platform::Scaling scaling;
    int wx, wy;  // a window pixel
    int gx, gy;  // the game pixel it shows
};

class FullscreenWindowSizes : public FullscreenWindow,
                              public ::testing::WithParamInterface<ResizedWindow> {};

// The pointer goes through the window's real event path after a real resize: the viewport the
// renderer fitted for the new size maps it.
TEST_P(FullscreenWindowSizes, ThePointerMapsThroughTheActiveScaling) {
    const ResizedWindow& c = GetParam();
    if (c.scaling == platform::Scaling::Whole) {
        key(FlxKey::F10, true);
        key(FlxKey::F10, false);
    }
    // The new size has to be taken in by a frame before the pointer moves, since the mapping uses
    // the viewport in force at that time.
    window().setSize(c.w, c.h);
    frame();
    frame();
    ASSERT_EQ(game_->renderer()->scaling(), c.scaling);
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::F10));
    window().pushMouseMotion(c.wx, c.wy);
    frame();
    EXPECT_EQ(FlxG::mouse.screenX, c.gx);
    EXPECT_EQ(FlxG::mouse.screenY, c.gy);
}

// At 1000 x 700 Sharp takes 700 / 480 = 1.458, limited by the height. Window x 325 less the 33
// pixel bar is 292, and 292 / 1.458 = 200.3, pixel 200. Whole takes 1 and leaves bars of 180 and
// 110, so (380, 210) is pixel (200, 100) and (10, 10) is clamped to the corner. At 1280 x 960 both
// scale by 2, and 401 / 2 = 200.5 rounds down to 200.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FullscreenWindowSizes,
    ::testing::Values(
        // 1000 x 700, sharp: a 933 x 700 picture 33 pixels from the left, at 933/640.
        ResizedWindow{1000, 700, platform::Scaling::Sharp, 325, 146, 200, 100},
        ResizedWindow{1000, 700, platform::Scaling::Sharp, 33, 0, 0, 0},
        ResizedWindow{1000, 700, platform::Scaling::Sharp, 965, 699, 639, 479},
        // The same window, whole numbers only (F10): 640 x 480 in the middle.
        ResizedWindow{1000, 700, platform::Scaling::Whole, 380, 210, 200, 100},
        ResizedWindow{1000, 700, platform::Scaling::Whole, 10, 10, 0, 0},
        // Twice the size: both scalings agree.
        ResizedWindow{1280, 960, platform::Scaling::Sharp, 401, 201, 200, 100},
        ResizedWindow{1280, 960, platform::Scaling::Whole, 401, 201, 200, 100}));

TEST_F(FullscreenWindow, F10SwitchesTheScalingBackAndForth) {
    EXPECT_EQ(game_->renderer()->scaling(), platform::Scaling::Sharp);
    key(FlxKey::F10, true);
    frame();
    EXPECT_EQ(game_->renderer()->scaling(), platform::Scaling::Whole);
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::F10));
    key(FlxKey::F10, false);
    key(FlxKey::F10, true);
    frame();
    EXPECT_EQ(game_->renderer()->scaling(), platform::Scaling::Sharp);
}

TEST_F(FullscreenWindow, ThePausedPictureSaysSo) {
    // Counts pure white pixels in a 160 x 80 box around the centre of the 640 x 480 picture. The
    // mask drops the top byte, so the comparison looks at the lower 24 bits alone.
    auto brightInTheMiddle = [](const platform::Image& img) {
        int bright = 0;
        for (int y = 200; y < 280; ++y) {
            for (int x = 240; x < 400; ++x) {
                bright += (img.getPixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0;
            }
        }
        return bright;
    };
    game_->draw();
    const platform::Image running = game_->renderer()->readPixels();
    game_->onFocusLost();
    ASSERT_TRUE(game_->paused());
    game_->drawPaused();
    const platform::Image paused = game_->renderer()->readPixels();
    EXPECT_EQ(brightInTheMiddle(running), 0);
    EXPECT_GT(brightInTheMiddle(paused), 40);  // the white letters of "Paused"
    // Only drawn: the game stays paused and the next plain draw is the running picture again.
    EXPECT_TRUE(game_->paused());
    game_->draw();
    EXPECT_TRUE(game_->renderer()->readPixels() == running);
}

// ---------------------------------------------------------------- settings that stay

class Settings : public FullscreenWindow {
  protected:
    void SetUp() override {}  // each test opens its games after its settings are in place
    void open() { FullscreenWindow::SetUp(); }
    // Hides the base fixture's folder_. It is constructed after that one, so XDG_CONFIG_HOME
    // points here while the test body runs, and the tests must read and write through this member.
    SettingsFolder folder_;
};

TEST_F(Settings, ChangesAreSavedAndComeBackOnTheNextWindowedStart) {
    open();
    EXPECT_FALSE(std::filesystem::exists(folder_.file())) << "nothing changed, nothing written";
    key(FlxKey::MINUS, true);
    frame();
    key(FlxKey::MINUS, false);
    key(FlxKey::ZERO, true);
    key(FlxKey::F10, true);
    key(FlxKey::F11, true);
    frame();
    frame();
    const std::string saved = folder_.read();
    // The newline in each search ends the value, so 0.9 does not match a longer number such as
    // 0.95.
    EXPECT_NE(saved.find("volume = 0.9\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("muted = true\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("fullscreen = true\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("integer_scale = true\n"), std::string::npos) << saved;
    // Written through a temporary file renamed over it: nothing else is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder_.folder())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    // The first game has to be gone before the next open(). SetUp assigns the result of
    // make_unique, which would otherwise build the second game while the first still exists.
    game_.reset();

    open();
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 0.9);
    EXPECT_TRUE(FlxG::sound.muted);
    EXPECT_TRUE(window().isFullscreen());
    EXPECT_EQ(game_->renderer()->scaling(), platform::Scaling::Whole);
}

TEST_F(Settings, TheCommandLinesWholeScalingIsForThisRunOnly) {
    flixel::FlxSettings before;
    before.volume = 0.5;
    folder_.write(before.text());
    game_ = std::make_unique<flixel::FlxGame>(640, 480,
                                              [] { return std::make_unique<flixel::FlxState>(); });
    flixel::FlxGameOptions options;
    options.integerScale = true;
    std::string error;
    ASSERT_TRUE(game_->init(options, &error)) << error;
    EXPECT_EQ(game_->renderer()->scaling(), platform::Scaling::Whole);
    // A change is needed to make the game save. PLUS takes 0.5 to 0.6, and the file must keep
    // integer_scale = false although Whole is active, because the option is not a stored choice.
    key(FlxKey::PLUS, true);
    frame();
    frame();
    EXPECT_NE(folder_.read().find("volume = 0.6\nmuted = false\nfullscreen = false\n"
                                  "integer_scale = false\n"),
              std::string::npos)
        << folder_.read();
}

// Two games at once: what the other one saved while this one ran stays; this one writes only
// what its player changed.
TEST_F(Settings, ASecondGamesChangesStay) {
    folder_.write("# mine\nvolume = 0.8\nshader = crt\n");
    open();
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 0.8);
    // The other game: its player turns the volume down and goes fullscreen.
    const flixel::FlxSettings seen = flixel::FlxSettings::load(folder_.file());
    flixel::FlxSettings other = seen;
    other.volume = 0.3;
    other.fullscreen = true;
    std::string error;
    ASSERT_TRUE(other.save(folder_.file(), seen, &error)) << error;
    // This one's player mutes.
    key(FlxKey::ZERO, true);
    frame();
    frame();
    EXPECT_EQ(folder_.read(),
              "# mine\nvolume = 0.3\nshader = crt\nfullscreen = true\nmuted = true\n");
    // The key this game does not know is kept for the program, as it was.
    EXPECT_EQ(flixel::FlxSettings::load(folder_.file()),
              (flixel::FlxSettings{0.3, true, true, false, {{"shader", "crt"}}}));
}

// A save killed half-way left its temporary file; the next save clears it away (see
// test_fileread for which files are taken for such).
TEST_F(Settings, WhatAKilledSaveLeftGoesWithTheNextSave) {
    folder_.write("volume = 0.5\n");
    const std::string left = folder_.file() + ".Kd3x9Q";
    std::ofstream(left) << "volume = 0.";
    std::filesystem::last_write_time(
        left, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    open();
    key(FlxKey::PLUS, true);
    frame();
    frame();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(folder_.read(), "volume = 0.6\n");
}

// A settings file kept elsewhere behind a link (a dotfiles folder) stays a link.
TEST_F(Settings, ALinkStaysALink) {
    const std::string kept = folder_.folder() + "/../dotfiles/korvessa.txt";
    std::filesystem::create_directories(folder_.folder() + "/../dotfiles");
    std::filesystem::create_directories(folder_.folder());
    std::ofstream(kept) << "volume = 0.5\n";
    std::filesystem::create_symlink("../dotfiles/korvessa.txt", folder_.file());
    open();
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 0.5);
    key(FlxKey::MINUS, true);
    frame();
    frame();
    EXPECT_TRUE(std::filesystem::is_symlink(folder_.file()));
    EXPECT_EQ(folder_.read(), "volume = 0.4\n");
}

TEST_F(Settings, ABrokenFileGivesTheDefaultsAndIsNeverAFailure) {
    // The second line is valid by itself, yet muted stays false: one bad line rejects the whole
    // file instead of applying the good parts.
    folder_.write("volume = loud\nmuted = true\n");
    open();
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 1.0);
    EXPECT_FALSE(FlxG::sound.muted);
    EXPECT_FALSE(window().isFullscreen());
    // Left alone until something changes.
    frame();
    EXPECT_EQ(folder_.read(), "volume = loud\nmuted = true\n");
}

TEST_F(Settings, HeadlessRunsNeitherReadNorWriteThem) {
    flixel::FlxSettings before;
    before.volume = 0.3;
    before.muted = true;
    folder_.write(before.text());
    // The stored 0.3 and muted = true would show in FlxG::sound if the file were read, and the
    // MINUS below would change the file if a headless run saved.
    Harness h([] { return std::make_unique<flixel::FlxState>(); });
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 1.0);
    EXPECT_FALSE(FlxG::sound.muted);
    h.tap(FlxKey::MINUS);
    h.step();
    h.step();
    EXPECT_EQ(folder_.read(), before.text());
}

struct SettingsText {
    const char* text;
    bool ok;
    double volume;
    bool muted, fullscreen, integerScale;
    const char* error;
};

class SettingsParse : public ::testing::TestWithParam<SettingsText> {};

TEST_P(SettingsParse, ReadsWhatItWrites) {
    const SettingsText& c = GetParam();
    std::string error;
    const std::optional<flixel::FlxSettings> s = flixel::FlxSettings::parse(c.text, &error);
    // Has to be an ASSERT, since the lines below dereference s when a value is expected.
    ASSERT_EQ(s.has_value(), c.ok) << error;
    if (!c.ok) {
        EXPECT_EQ(error, c.error);
        return;
    }
    EXPECT_DOUBLE_EQ(s->volume, c.volume);
    EXPECT_EQ(s->muted, c.muted);
    EXPECT_EQ(s->fullscreen, c.fullscreen);
    EXPECT_EQ(s->integerScale, c.integerScale);
    // And written back, it reads the same.
    EXPECT_EQ(flixel::FlxSettings::parse(s->text(), nullptr), s);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsParse,
    ::testing::Values(SettingsText{"", true, 1.0, false, false, false, ""},
                      SettingsText{
                          "volume = 0.4\nmuted = true\nfullscreen = true\ninteger_scale = true\n",
                          true, 0.4, true, true, true, ""},
                      // Comments, blank lines, spaces and keys of a later version are passed over.
                      SettingsText{"# mine\n\n  volume=0.7  \r\nshader = crt\n", true, 0.7, false,
                                   false, false, ""},
                      // A volume between the steps goes to the nearest one.
                      SettingsText{"volume = 0.33\n", true, 0.3, false, false, false, ""},
                      SettingsText{"volume = 1.5\n", false, 0, false, false, false,
                                   "line 1: volume '1.5' is not a number from 0 to 1"},
                      SettingsText{"volume = nan\n", false, 0, false, false, false,
                                   "line 1: volume 'nan' is not a number from 0 to 1"},
                      SettingsText{"volume =\n", false, 0, false, false, false,
                                   "line 1: volume '' is not a number from 0 to 1"},
                      SettingsText{"\nmuted = yes\n", false, 0, false, false, false,
                                   "line 2: muted 'yes' is not true or false"},
                      SettingsText{"fullscreen\n", false, 0, false, false, false,
                                   "line 1: expected 'key = value'"},
                      SettingsText{"\x89PNG\r\n", false, 0, false, false, false,
                                   "line 1: expected 'key = value'"}));

TEST(SettingsFile, WhatCannotBeReadGivesTheDefaultsWithoutWaiting) {
    SettingsFolder folder;
    const flixel::FlxSettings defaults;
    // None yet; a folder in its place; a FIFO (which would block a plain open for ever).
    EXPECT_EQ(flixel::FlxSettings::load(folder.file()), defaults);
    std::filesystem::create_directories(folder.file());
    EXPECT_EQ(flixel::FlxSettings::load(folder.file()), defaults);
    std::filesystem::remove(folder.file());
    ASSERT_EQ(mkfifo(folder.file().c_str(), 0600), 0);
    EXPECT_EQ(flixel::FlxSettings::load(folder.file()), defaults);
    // Removed before write(), because opening a FIFO for writing waits until someone reads it.
    std::filesystem::remove(folder.file());
    // Too large to be one.
    folder.write(std::string(100000, '#'));
    EXPECT_EQ(flixel::FlxSettings::load(folder.file()), defaults);
}

TEST(SettingsFile, WhereTheyLive) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(flixel::FlxSettings::defaultPath("korvessa"),
                  "/somewhere/config/korvessa/settings.txt");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(flixel::FlxSettings::defaultPath("korvessa"),
                  "/home/player/.config/korvessa/settings.txt");
        // Takes over from the null value set above. A relative path is ignored and HOME is used
        // again, since the XDG rules accept absolute paths here.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");
        EXPECT_EQ(flixel::FlxSettings::defaultPath("korvessa"),
                  "/home/player/.config/korvessa/settings.txt");
    }
    {
        // With neither variable there is no place to keep settings, and the answer is an empty
        // path, which callers have to expect.
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(flixel::FlxSettings::defaultPath("korvessa"), "");
    }
}

TEST(SettingsFile, ASaveThatCannotBeWrittenSaysWhy) {
    SettingsFolder folder;
    // A file where the folder should be.
    std::filesystem::create_directories(std::filesystem::path(folder.folder()).parent_path());
    std::ofstream(folder.folder()) << "x";
    std::string error;
    EXPECT_FALSE(flixel::FlxSettings{}.save(folder.file(), &error));
    // rfind with position 0 is a test for a prefix. The message must open with the path; what
    // follows the parenthesis is not compared.
    EXPECT_EQ(error.rfind(folder.file() + ": cannot save the settings (", 0), 0u) << error;
}

}  // namespace
