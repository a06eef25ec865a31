/*
 * Drives the flixel game loop, mostly headless through a Harness, and checks what happens in each
 * update and in which order. States and hooks append text stamped with the frame count to one
 * shared journal, and tests compare it with an exact expected list. State switches, input, hooks,
 * timers, teardown, screenshots and the fixed-step clock are covered this way or by reading FlxG's
 * globals. The last tests open windows against chosen SDL video drivers. Since FlxG and the
 * journal are global, a game must be gone before the next one is built, and the journal must be
 * emptied between tests.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/util/FlxSignal.h"
#include "flixel/util/FlxTimer.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "support/Harness.h"
#include "support/ScopedEnv.h"

using flixel::FlxBasic;
using flixel::FlxG;
using flixel::FlxInputEvent;
using flixel::FlxKey;
using flixel::FlxState;

namespace {

// What happened, in order, across states and hooks.
std::vector<std::string>& journal() {
    // The list lives outside any state because states write to it from their destructors, after
    // the game has let go of them. Being a function-local static, it is built on first use.
    static std::vector<std::string> j;
    return j;
}

// The frame count is read at the moment of the call, so a note taken in update 3 reads
// "a.update@3". The stamp therefore shows which update an event fell in, and the position in the
// list shows the order within it.
void note(const std::string& what) {
    journal().push_back(what + "@" + std::to_string(FlxG::frameCount));
}

// A state that journals its life and, when asked, requests a switch during one update.
class JournalState : public FlxState {
  public:
    // The default switchAt of -1 matches no frame these tests reach, so a state built from a name
    // alone never asks for a switch.
    explicit JournalState(std::string name, long switchAt = -1, std::string next = "")
        : name_(std::move(name)), switchAt_(switchAt), next_(std::move(next)) {}
    ~JournalState() override { note(name_ + ".destroyed"); }
    void create() override {
        note(name_ + ".create");
        // Objects owned by the state: they must all go when it ends.
        for (int i = 0; i < 3; ++i) {
            // These three objects go into the state's arena, so the arena's size and the live
            // count reveal whether a switch really removed them.
            add(FlxG::make<FlxBasic>());
        }
    }
    void update(double elapsed) override {
        // The base update comes first, so the note and any switch request follow whatever the base
        // class does for the state's members.
        FlxState::update(elapsed);
        note(name_ + ".update");
        // Records the global value rather than the parameter, because the global is what the
        // timing test checks.
        elapsedSeen.push_back(FlxG::elapsed);
        if (FlxG::frameCount == switchAt_) {
            // The factory runs in the next update, the same one that destroys this state. It
            // therefore captures its own copy of the name; reading next_ through this could touch
            // a dead object.
            const std::string next = next_;
            FlxG::switchState([next] { return std::make_unique<JournalState>(next); });
        }
    }
    std::vector<double> elapsedSeen;

  private:
    std::string name_;
    long switchAt_;
    std::string next_;
};

// Clears the journal on both sides of a test. A Harness local to the test body is destroyed before
// TearDown, so the "destroyed" notes it causes are swept away too.
class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override { journal().clear(); }
};

TEST_F(FrameLoop, EveryUpdateIsOneSixtiethOfASecond) {
    Harness h([] { return std::make_unique<JournalState>("s"); });
    h.step(120);
    auto* s = h.state<JournalState>();
    ASSERT_NE(s, nullptr);
    // Exactly one entry per step: a skipped or doubled update would change the size even if each
    // elapsed value were right.
    ASSERT_EQ(s->elapsedSeen.size(), 120u);
    for (double e : s->elapsedSeen) {
        EXPECT_DOUBLE_EQ(e, 1.0 / 60.0);
    }
    EXPECT_EQ(FlxG::frameCount, 120);
    EXPECT_EQ(h.frame(), 120);
}

TEST_F(FrameLoop, FirstStateIsCreatedBeforeTheFirstUpdate) {
    Harness h([] { return std::make_unique<JournalState>("menu"); });
    // No step has run yet, so the state must already exist once the Harness is constructed, which
    // is why its create is stamped 0.
    ASSERT_NE(h.state<JournalState>(), nullptr);
    h.step();
    const std::vector<std::string> want = {"menu.create@0", "menu.update@1"};
    EXPECT_EQ(journal(), want);
}

TEST_F(FrameLoop, SwitchRequestedInUpdateKHappensAtTheStartOfUpdateKPlusOne) {
    // State a asks for b during update 3. Update 4 then destroys a, creates b, fires preUpdate and
    // updates b, so hooks already see the new state and no frame passes without an update.
    Harness h([] { return std::make_unique<JournalState>("a", 3, "b"); });
    FlxG::signals.preUpdate.add([] { note("pre"); });
    h.step(4);
    const std::vector<std::string> want = {"a.create@0", "pre@1", "a.update@1", "pre@2",
                                           "a.update@2", "pre@3", "a.update@3", "a.destroyed@4",
                                           "b.create@4", "pre@4", "b.update@4"};
    EXPECT_EQ(journal(), want);
    EXPECT_NE(h.state<JournalState>(), nullptr);
}

TEST_F(FrameLoop, OneUpdateRunsInTheWrittenOrder) {
    Harness h([] { return std::make_unique<JournalState>("s"); });
    FlxG::signals.preUpdate.add([] { note("pre"); });
    FlxG::signals.postUpdate.add([] { note("post"); });
    // The hook is handed a frame number while note() adds the global count, so "after1@1" also
    // proves that the two agree.
    h.game().afterUpdate = [](long frame) { note("after" + std::to_string(frame)); };
    // A timer started now fires inside the next update, after the state's update.
    FlxG::make<flixel::FlxTimer>()->start(0.01, [](flixel::FlxTimer&) { note("timer"); });
    h.step(2);
    const std::vector<std::string> want = {"s.create@0", "pre@1",    "s.update@1", "timer@1",
                                           "post@1",     "after1@1", "pre@2",      "s.update@2",
                                           "post@2",     "after2@2"};
    EXPECT_EQ(journal(), want);
}

TEST_F(FrameLoop, OldStateAndEverythingItMadeAreDestroyed) {
    // Taken before the Harness exists, so the final comparison covers the game's own objects as
    // well as the states'.
    const long before = FlxBasic::liveCount();
    {
        Harness h([] { return std::make_unique<JournalState>("a", 1, "b"); });
        const long withA = FlxBasic::liveCount();
        // Two steps are the minimum: the first makes the request, the second carries it out.
        h.step(2);
        const std::vector<std::string> want = {"a.create@0", "a.update@1", "a.destroyed@2",
                                               "b.create@2", "b.update@2"};
        EXPECT_EQ(journal(), want);
        // b replaced a one for one: the same number of objects, not twice as many.
        EXPECT_EQ(FlxBasic::liveCount(), withA);
        // Only b's three objects remain; had a's stayed in the arena the size would be 6.
        EXPECT_EQ(FlxG::stateArena().size(), 3u);
    }
    EXPECT_EQ(FlxBasic::liveCount(), before);
}

TEST_F(FrameLoop, LastSwitchRequestOfAFrameWins) {
    int built = 0;
    Harness h;
    // Capturing built by reference is fine here because the step that runs the factory happens
    // inside this function.
    FlxG::switchState([&] {
        ++built;
        return std::make_unique<JournalState>("first");
    });
    FlxG::switchState([&] {
        ++built;
        return std::make_unique<JournalState>("second");
    });
    h.step();
    // The replaced factory must not run at all. Building both states and discarding the first
    // would give 2.
    EXPECT_EQ(built, 1);
    const std::vector<std::string> want = {"second.create@1", "second.update@1"};
    EXPECT_EQ(journal(), want);
}

TEST_F(FrameLoop, SwitchAlsoResetsCameraAndWorldBounds) {
    Harness h;
    // Both values are moved away from their defaults first, otherwise the checks would pass
    // without any reset.
    FlxG::camera->scroll.set(200, 50);
    FlxG::worldBounds.set(0, 0, 3000, 2000);
    FlxG::switchState([] { return std::make_unique<FlxState>(); });
    h.step();
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 0);
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.y, 0);
    EXPECT_EQ(FlxG::camera->target, nullptr);
    // The default bounds are the 640 x 480 screen with a margin of 10 on each side: 640 + 20 = 660
    // and 480 + 20 = 500.
    EXPECT_EQ(FlxG::worldBounds, flixel::FlxRect(-10, -10, 660, 500));
}

TEST_F(FrameLoop, SwitchDropsNonPersistentBitmapsOnly) {
    Harness h;
    FlxG::bitmap.create(4, 4, 0xFFFF0000, false, "temp");
    // The flag has to be set before the switch is carried out, since that is when the cache is
    // thinned.
    FlxG::bitmap.create(4, 4, 0xFF00FF00, false, "kept")->persist = true;
    FlxG::switchState([] { return std::make_unique<FlxState>(); });
    h.step();
    EXPECT_FALSE(FlxG::bitmap.checkCache("temp"));
    EXPECT_TRUE(FlxG::bitmap.checkCache("kept"));
}

TEST_F(FrameLoop, InputIsAppliedBeforePreUpdate) {
    Harness h;
    std::vector<bool> seen;
    // Samples the key once per update. The tap comes after update 1, so it must show in update 2
    // and be over by update 3; input applied after preUpdate would leave the second sample false.
    FlxG::signals.preUpdate.add([&] { seen.push_back(FlxG::keys.justPressed(FlxKey::ESCAPE)); });
    h.step();
    h.tap(FlxKey::ESCAPE);
    h.step(2);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(FrameLoop, ScriptedEventsFollowDeviceEventsAndAreReported) {
    Harness h;
    std::vector<std::string> applied;
    // The source is asked with the number of the update about to use the events and appends to the
    // list. Both keys belong to update 2, and A (65) from the device is applied before D (68) from
    // the script.
    h.game().eventSource = [](long frame, std::vector<FlxInputEvent>& events) {
        if (frame == 2) {
            FlxInputEvent e;
            e.type = FlxInputEvent::Type::KeyDown;
            e.code = static_cast<int>(FlxKey::D);
            events.push_back(e);
        }
    };
    h.game().onEventApplied = [&](long frame, const FlxInputEvent& e) {
        applied.push_back(std::to_string(frame) + ":" + std::to_string(e.code));
    };
    h.step();
    h.keyDown(FlxKey::A);
    h.step();
    EXPECT_EQ(applied, (std::vector<std::string>{"2:65", "2:68"}));
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::D));
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::A));
}

TEST_F(FrameLoop, HeadlessRunStopsAfterTheFrameLimit) {
    // Both lists are declared outside the block because the hooks hold references to them and the
    // game must be destroyed before FlxG::game is checked.
    std::vector<long> updates;
    std::vector<long> draws;
    {
        flixel::FlxGame game(640, 480, [] { return std::make_unique<JournalState>("s"); });
        flixel::FlxGameOptions options;
        options.headless = true;
        options.frames = 5;
        std::string error;
        ASSERT_TRUE(game.init(options, &error)) << error;
        game.afterUpdate = [&](long f) { updates.push_back(f); };
        game.afterDraw = [&](long f) { draws.push_back(f); };
        EXPECT_EQ(game.run(), 0);
    }
    EXPECT_EQ(updates, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(draws, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(FlxG::game, nullptr);
}

TEST_F(FrameLoop, QuitEventEndsTheRunAfterThatFrame) {
    flixel::FlxGame game(640, 480, [] { return std::make_unique<JournalState>("s"); });
    flixel::FlxGameOptions options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(game.init(options, &error)) << error;
    // No frame limit is set, so this event is the only thing that ends the run. Update 3 still
    // completes, as the last journal entry shows.
    game.eventSource = [](long frame, std::vector<FlxInputEvent>& events) {
        if (frame == 3) {
            events.push_back(FlxInputEvent{});  // Quit
        }
    };
    EXPECT_EQ(game.run(), 0);
    EXPECT_EQ(game.frame(), 3);
    EXPECT_EQ(journal().back(), "s.update@3");
}

TEST_F(FrameLoop, OnlyOneGameAtATime) {
    Harness h;
    // A constructor that throws never has its destructor run, so the refusal must come without
    // disturbing FlxG::game, which still has to point at the first game.
    EXPECT_THROW(flixel::FlxGame(640, 480, {}), std::logic_error);
    EXPECT_EQ(FlxG::game, &h.game());
}

TEST_F(FrameLoop, TeardownLeavesTheFrameworkClean) {
    const long before = FlxBasic::liveCount();
    {
        Harness h([] { return std::make_unique<JournalState>("a"); });
        // The hook and the persistent object are left behind on purpose: teardown has to clear
        // signals and the global arena, not just what belongs to a state.
        FlxG::signals.preUpdate.add([] {});
        FlxG::makePersistent<FlxBasic>();
        h.step(3);
    }
    EXPECT_EQ(FlxG::game, nullptr);
    EXPECT_EQ(FlxG::state, nullptr);
    EXPECT_EQ(FlxG::camera, nullptr);
    EXPECT_EQ(FlxG::renderer, nullptr);
    EXPECT_EQ(FlxG::signals.preUpdate.size(), 0u);
    EXPECT_EQ(FlxG::stateArena().size(), 0u);
    EXPECT_EQ(FlxG::globalArena().size(), 0u);
    EXPECT_EQ(FlxG::bitmap.size(), 0u);
    EXPECT_EQ(FlxBasic::liveCount(), before);
}

TEST_F(FrameLoop, ManyHarnessesInARow) {
    const long before = FlxBasic::liveCount();
    for (int i = 0; i < 200; ++i) {
        Harness h([] { return std::make_unique<JournalState>("s", 1, "t"); },
                  static_cast<uint64_t>(i));
        h.step(2);
        // The count must restart with each game; if it carried on, the second round would already
        // read 4. ASSERT ends the test at the first bad round instead of reporting up to 200.
        ASSERT_EQ(FlxG::frameCount, 2);
    }
    EXPECT_EQ(FlxBasic::liveCount(), before);
}

TEST_F(FrameLoop, ScreenshotShowsTheStateBackground) {
    Harness h;
    FlxG::state->bgColor = 0xFF336699;
    h.step();
    const platform::Image img = h.screenshot();
    ASSERT_EQ(img.width(), 640);
    ASSERT_EQ(img.height(), 480);
    // Opposite corners are checked, (0, 0) and (639, 479), so a background that stops short of
    // either edge is noticed.
    EXPECT_EQ(img.getPixel(0, 0), 0xFF336699u);
    EXPECT_EQ(img.getPixel(639, 479), 0xFF336699u);
    // A half-transparent background is seen over black.
    FlxG::state->bgColor = 0x80FF0000;
    // No step comes between the colour change and this call, so the screenshot has to draw afresh.
    // Alpha 0x80 is 128 of 255, so red 255 over black gives 128, or 0x80, in an opaque pixel.
    EXPECT_EQ(h.screenshot().getPixel(10, 10), 0xFF800000u);
}

// ---------------------------------------------------------------- the clock

TEST(FrameClock, RealTimeBecomesWholeUpdates) {
    Harness h;
    flixel::FlxGame& g = h.game();
    g.resetClock();
    // The extra nanosecond keeps rounding from leaving the sum just short of a whole update.
    EXPECT_EQ(g.advanceClock(1.0 / 60.0 + 1e-9), 1);
    EXPECT_EQ(g.advanceClock(0.008), 0);
    EXPECT_EQ(g.advanceClock(0.009), 1);  // 17 ms in all: one update, 0.3 ms carried
    EXPECT_NEAR(g.timeUntilNextUpdate(), 1.0 / 60.0 - 0.00033, 0.0001);
    // The 0.33 ms carried over joins two whole periods: two updates are due and the same remainder
    // stays.
    EXPECT_EQ(g.advanceClock(2.0 / 60.0), 2);
}

TEST(FrameClock, StallIsCaughtUpByAFewUpdatesThenDropped) {
    Harness h;
    flixel::FlxGame& g = h.game();
    g.resetClock();
    // Three seconds hold about 180 updates, but the result is capped at MAX_CATCH_UP.
    EXPECT_EQ(g.advanceClock(3.0), flixel::FlxGame::MAX_CATCH_UP);
    // The rest of the stall is forgotten, not run later as a burst.
    EXPECT_EQ(g.advanceClock(0.0), 0);
    EXPECT_DOUBLE_EQ(g.timeUntilNextUpdate(), 1.0 / 60.0);
}

TEST(FrameClock, NonsenseTimeIsIgnored) {
    Harness h;
    flixel::FlxGame& g = h.game();
    g.resetClock();
    EXPECT_EQ(g.advanceClock(-5.0), 0);
    EXPECT_EQ(g.advanceClock(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(g.advanceClock(std::numeric_limits<double>::quiet_NaN()), 0);
    // A full period is still to go, so none of the three values reached the carried time. A stored
    // NaN would spoil every later sum.
    EXPECT_DOUBLE_EQ(g.timeUntilNextUpdate(), 1.0 / 60.0);
}

TEST(FocusPause, HeadlessRunsNeverPause) {
    Harness h;
    h.game().onFocusLost();
    EXPECT_FALSE(h.game().paused());
}

TEST(FocusPause, ResumingForgetsTheTimeAway) {
    Harness h;
    flixel::FlxGame& g = h.game();
    // Switched on by hand, since a headless game otherwise ignores the loss of focus.
    g.pauseOnFocusLost = true;
    int lost = 0, gained = 0;
    FlxG::signals.focusLost.add([&] { ++lost; });
    FlxG::signals.focusGained.add([&] { ++gained; });
    g.resetClock();
    EXPECT_EQ(g.advanceClock(0.01), 0);
    g.onFocusLost();
    g.onFocusLost();  // minimised as well: still one pause
    EXPECT_TRUE(g.paused());
    g.onFocusGained();
    EXPECT_FALSE(g.paused());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(gained, 1);
    // The 10 ms gathered before the pause are dropped too; had they been kept, only about 6.7 ms
    // would remain.
    EXPECT_DOUBLE_EQ(g.timeUntilNextUpdate(), 1.0 / 60.0);
}

// ---------------------------------------------------------------- state names

namespace deep {
// Sits in a nested namespace so that the name test has qualifiers to strip.
class TitleScreen : public FlxState {};
}  // namespace deep

TEST(StateName, IsTheBareClassName) {
    EXPECT_EQ(FlxState().stateName(), "FlxState");
    EXPECT_EQ(deep::TitleScreen().stateName(), "TitleScreen");
    EXPECT_EQ(JournalState("x").stateName(), "JournalState");
    // The temporary JournalState noted its own destruction, and this test has no fixture to clear
    // the journal.
    journal().clear();
}

}  // namespace

// ---------------------------------------------------------------- the windowed path

TEST(WindowedGame, NoDisplayIsOneClearLine) {
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    flixel::FlxGame game(640, 480, {});
    std::string error;
    EXPECT_FALSE(game.init(flixel::FlxGameOptions{}, &error));
    EXPECT_NE(error.find("no display available"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(FlxG::renderer, nullptr);
}

// The window says when SDL's video, events and game-controller subsystems are up, before it makes
// the window (the sound device may be opened on another thread from then on): once, and then the
// call is gone. Without a display it is never made.
TEST(WindowedGame, SaysWhenItsSubsystemsAreUpBeforeTheWindowIsMade) {
    std::string error;
    int calls = 0;
    auto count = [&calls] { ++calls; };
    {
        ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
        platform::Window window;
        // The hook is a static member shared by all windows. As this open fails before calling it,
        // it stays set until the second half replaces it.
        platform::Window::whenSubsystemsReady = count;
        EXPECT_FALSE(window.open(platform::WindowConfig{}, &error));
        EXPECT_EQ(calls, 0);
    }
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    platform::Window window;
    // Both variables start with the opposite of what is expected, so a hook that never ran could
    // not pass for a correct one.
    Uint32 upThen = 0;
    bool windowThen = true;
    platform::Window::whenSubsystemsReady = [&] {
        count();
        upThen = SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        windowThen = window.sdlWindow() != nullptr;
    };
    ASSERT_TRUE(window.open(platform::WindowConfig{}, &error)) << error;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(upThen,
              static_cast<Uint32>(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER));
    EXPECT_FALSE(windowThen);
    // The hook must be empty again: its lambda refers to locals of this test, and a later window
    // calling it would reach dead variables.
    EXPECT_FALSE(platform::Window::whenSubsystemsReady);
    EXPECT_NE(window.sdlWindow(), nullptr);
}

TEST(WindowedGame, WithoutAnyDisplayTheInvisibleFallbackIsRefused) {
    // With a real display SDL could open a visible window and init would succeed, so the test only
    // means something where none can be found.
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
        std::filesystem::exists("/dev/dri")) {
        GTEST_SKIP() << "this machine may have a display";
    }
    ScopedEnv noDriver("SDL_VIDEODRIVER", nullptr);
    flixel::FlxGame game(640, 480, {});
    std::string error;
    EXPECT_FALSE(game.init(flixel::FlxGameOptions{}, &error));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the phrase.
    EXPECT_EQ(error.rfind("no display available", 0), 0u) << error;
}

TEST(WindowedGame, RunsTheRealLoopOnAnInvisibleDisplay) {
    // SDL's dummy video driver gives a window without a screen.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    journal().clear();
    {
        flixel::FlxGame game(640, 480, [] { return std::make_unique<JournalState>("w"); });
        flixel::FlxGameOptions options;
        // Ends the windowed loop after three updates; otherwise it would wait for a quit event.
        options.frames = 3;
        std::string error;
        ASSERT_TRUE(game.init(options, &error)) << error;
        // A run of so many updates never waits for the focus to come back.
        EXPECT_FALSE(game.pauseOnFocusLost);
        ASSERT_NE(FlxG::renderer, nullptr);
        EXPECT_TRUE(FlxG::renderer->isWindowed());
        ASSERT_NE(game.window(), nullptr);
        const platform::Window::Info w = game.window()->info();
        EXPECT_EQ(w.title, "Korvessa");
        EXPECT_EQ(w.width, 640);
        EXPECT_EQ(w.height, 480);
        EXPECT_TRUE(w.resizable);
        EXPECT_FALSE(w.fullscreen);
        EXPECT_FALSE(w.borderless);
        EXPECT_FALSE(w.alwaysOnTop);
        EXPECT_FALSE(w.highDpi);
        EXPECT_FALSE(w.hidden);
        EXPECT_EQ(game.run(), 0);
        EXPECT_EQ(game.frame(), 3);
    }
    // The game leaves its block before this comparison, so the state's destruction is in the list,
    // stamped 3 because no further update began.
    const std::vector<std::string> want = {"w.create@0", "w.update@1", "w.update@2", "w.update@3",
                                           "w.destroyed@3"};
    EXPECT_EQ(journal(), want);
    journal().clear();
}
