// Faults during play: no audio device from the start, a gamepad pulled out while it is held, and
// the window losing focus or being minimised, driven through the real frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Bow.h"
#include "game/entities/Player.h"
#include "game/run/Controls.h"
#include "game/screens/PlayState.h"
#include "platform/Log.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;
using velmoor::Controls;

namespace {

// Sets (or, with null, removes) an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------- no audio device

TEST(NoAudioDevice, OneWarningThenTheGamePlaysSilently) {
    ScopedEnv audio("SDL_AUDIODRIVER", "no-such-audio-driver");
    GameHarness h([] { return std::make_unique<PlayState>(1); });
    platform::setWarningsEnabled(true);
    testing::internal::CaptureStderr();
    const bool opened = FlxG::sound.openDevice(true);
    FlxG::sound.playMusic("assets/sounds/music.mp3");
    // Shots, hits and shouts all try to sound; none of them may warn again.
    for (int i = 0; i < 4; ++i) {
        FlxG::sound.play("assets/sounds/bow_release.mp3");
        FlxG::sound.play("assets/sounds/enemy_hey.mp3");
        h.step(30);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);

    EXPECT_FALSE(opened);
    const std::vector<std::string> lines = linesOf(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_EQ(lines[0].rfind("korvessa: warning: no audio device (", 0), 0u) << err;
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << err;
    // The music still runs on the frame clock, so the game behaves as it would with sound.
    ASSERT_NE(FlxG::sound.music, nullptr);
    EXPECT_TRUE(FlxG::sound.music->playing());
    EXPECT_NE(h.state<PlayState>(), nullptr);
}

// ---------------------------------------------------------------- a gamepad pulled out

// What is held when the pad goes.
struct HeldInput {
    const char* name;
    bool isAxis;
    int code;      // FlxGamepadInputID or FlxGamepadAnalogAxis
    bool moves;    // holding it walks the archer right
    bool charges;  // holding it draws the bow
};

std::ostream& operator<<(std::ostream& out, const HeldInput& h) {
    return out << h.name;
}

class PadUnplugged : public testing::TestWithParam<HeldInput> {
  protected:
    void SetUp() override {
        harness = std::make_unique<GameHarness>([] { return std::make_unique<PlayState>(1); });
        harness->step(60);  // the archer lands at the horse
        play = harness->state<PlayState>();
        ASSERT_NE(play, nullptr);
        ASSERT_NE(play->tobb, nullptr);
        bow = dynamic_cast<velmoor::Bow*>(play->tobb->getArm());
        ASSERT_NE(bow, nullptr);
    }
    void TearDown() override { harness.reset(); }

    void hold(const HeldInput& in, bool down) {
        if (in.isAxis) {
            harness->padAxis(0, static_cast<FlxGamepadAnalogAxis>(in.code), down ? 1.0 : 0.0);
        } else {
            harness->padButton(0, static_cast<FlxGamepadInputID>(in.code), down);
        }
    }
    double playerX() const { return play->tobb->x; }

    std::unique_ptr<Harness> harness;
    PlayState* play = nullptr;
    velmoor::Bow* bow = nullptr;
};

TEST_P(PadUnplugged, NothingStaysHeldAndAReplugWorksAgain) {
    const HeldInput in = GetParam();
    harness->padConnect(0);
    harness->step();
    hold(in, true);
    harness->step(40);
    ASSERT_TRUE(Controls::usingGamepad);
    const double before = playerX();
    harness->step(20);
    // The input really is held: the archer walks or the bow draws.
    if (in.moves) {
        ASSERT_GT(playerX(), before + 10);
    }
    if (in.charges) {
        ASSERT_TRUE(bow->charging);
        ASSERT_GT(bow->power, bow->minPower);
    }

    harness->padDisconnect(0);
    harness->step(30);  // the horizontal damping brings a walking archer to rest
    const double stopped = playerX();
    harness->step(60);
    EXPECT_NEAR(playerX(), stopped, 0.5) << "the archer walks on with no pad plugged in";
    EXPECT_NEAR(play->tobb->velocity.x, 0, 1e-6);
    EXPECT_FALSE(bow->charging) << "the bow keeps drawing with no pad plugged in";
    EXPECT_EQ(bow->power, 0);
    EXPECT_FALSE(FlxG::gamepads.anyButton());

    // The mouse takes over and nothing from the gone pad takes it back.
    harness->mouseMove(400, 200);
    harness->step();
    EXPECT_FALSE(Controls::usingGamepad);
    harness->step(30);
    EXPECT_FALSE(Controls::usingGamepad);

    // Plugged in again, the same input works as before.
    harness->padConnect(0);
    harness->step();
    hold(in, true);
    harness->step(40);
    EXPECT_TRUE(Controls::usingGamepad);
    const double again = playerX();
    harness->step(20);
    if (in.moves) {
        EXPECT_GT(playerX(), again + 10);
    }
    if (in.charges) {
        EXPECT_TRUE(bow->charging);
    }
    hold(in, false);
    harness->step(2);
}

const HeldInput kHeld[] = {
    {"DpadRight", false, static_cast<int>(FlxGamepadInputID::DPAD_RIGHT), true, false},
    {"LeftStickRight", true, static_cast<int>(FlxGamepadAnalogAxis::LEFT_X), true, false},
    {"RightTriggerButton", false, static_cast<int>(FlxGamepadInputID::RIGHT_TRIGGER), false, true},
    {"RightTriggerAxis", true, static_cast<int>(FlxGamepadAnalogAxis::RIGHT_TRIGGER), false, true},
};

INSTANTIATE_TEST_SUITE_P(EachHeldInput, PadUnplugged, testing::ValuesIn(kHeld),
                         [](const testing::TestParamInfo<HeldInput>& p) {
                             return std::string(p.param.name);
                         });

TEST(PadUnpluggedWhileDrawing, TheDrawnArrowIsLoosedOnce) {
    GameHarness h([] { return std::make_unique<PlayState>(1); });
    h.step(60);
    auto* play = h.state<PlayState>();
    ASSERT_NE(play, nullptr);
    flixel::FlxTypedGroup<velmoor::Arrow>* arrows = play->tobb->getArrows();
    ASSERT_NE(arrows, nullptr);
    const int flying = arrows->countLiving();
    h.padConnect(0);
    h.padButton(0, FlxGamepadInputID::RIGHT_TRIGGER, true);
    h.step(40);
    h.padDisconnect(0);
    h.step(5);
    // Pulling the pad out lets go of the trigger: the arrow leaves like any release.
    EXPECT_EQ(arrows->countLiving(), std::max(flying, 0) + 1);
    h.step(60);
    EXPECT_EQ(arrows->countLiving(), std::max(flying, 0) + 1);
}

// ---------------------------------------------------------------- focus and minimising

// The windowed loop on SDL's invisible display, on a fake clock: every clock read costs 0.1 ms
// and a sleep moves time on by exactly what was asked. Scheduled calls run when time passes
// their moment.
class FakeClockGame {
  public:
    struct Turn {
        double time;
        long frame;
    };

    FakeClockGame() : video_("SDL_VIDEODRIVER", "dummy"), audio_("SDL_AUDIODRIVER", "dummy") {
        game_ = std::make_unique<flixel::FlxGame>(
            640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ok_ = game_->init(flixel::FlxGameOptions{}, &error);
        error_ = error;
        game_->clockSource = [this] {
            ++clockReads_;
            advance(0.0001);
            return now_;
        };
        game_->sleeper = [this](int ms) {
            ++sleeps_;
            advance(std::max(ms, 0) / 1000.0);
        };
        game_->shortSleeper = [this](double seconds) {
            ++sleeps_;
            shortestSleep_ = std::min(shortestSleep_, seconds);
            advance(std::max(seconds, 0.0));
        };
        game_->afterDraw = [this](long frame) { turns_.push_back({now_, frame}); };
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    flixel::FlxGame& game() { return *game_; }
    void at(double time, std::function<void()> what) {
        schedule_.push_back({time, std::move(what)});
    }
    const std::vector<Turn>& turns() const { return turns_; }
    // Loop turns so far (the loop reads the clock once a turn), sleeps of either kind, and the
    // shortest fractional sleep asked for.
    long clockReads() const { return clockReads_; }
    long sleeps() const { return sleeps_; }
    double shortestSleep() const { return shortestSleep_; }

    // Updates drawn in turns that ended between `from` and `to`.
    long updatesBetween(double from, double to) const {
        long first = -1, last = -1;
        for (size_t i = 0; i < turns_.size(); ++i) {
            if (turns_[i].time > from && turns_[i].time <= to) {
                const long prev = i == 0 ? 0 : turns_[i - 1].frame;
                if (first < 0) {
                    first = prev;
                }
                last = turns_[i].frame;
            }
        }
        return first < 0 ? 0 : last - first;
    }
    // The most updates any single loop turn ran after `from`.
    long biggestTurnAfter(double from) const {
        long most = 0;
        for (size_t i = 1; i < turns_.size(); ++i) {
            if (turns_[i].time > from) {
                most = std::max(most, turns_[i].frame - turns_[i - 1].frame);
            }
        }
        return most;
    }

  private:
    struct Scheduled {
        double time;
        std::function<void()> what;
        bool done = false;
    };
    void advance(double seconds) {
        now_ += seconds;
        for (Scheduled& s : schedule_) {
            if (!s.done && now_ >= s.time) {
                s.done = true;
                s.what();
            }
        }
    }

    ScopedEnv video_;
    ScopedEnv audio_;
    std::unique_ptr<flixel::FlxGame> game_;
    bool ok_ = false;
    std::string error_;
    double now_ = 0;
    long clockReads_ = 0;
    long sleeps_ = 0;
    double shortestSleep_ = 1.0;
    std::vector<Scheduled> schedule_;
    std::vector<Turn> turns_;
};

struct PauseCase {
    const char* name;
    double pauseAt;
    double resumeAt;
    int lossesInARow;  // focus lost, then minimised too, ...
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) {
    return out << c.name;
}

class WindowPause : public testing::TestWithParam<PauseCase> {};

TEST_P(WindowPause, NothingRunsWhileAwayAndNoBurstAfter) {
    const PauseCase c = GetParam();
    FakeClockGame g;
    ASSERT_TRUE(g.ok()) << g.error();
    flixel::FlxGame& game = g.game();
    bool pausedInside = false;
    long frameAtPause = -1;
    g.at(c.pauseAt, [&] {
        for (int i = 0; i < c.lossesInARow; ++i) {
            game.onFocusLost();
        }
        frameAtPause = game.frame();
    });
    g.at((c.pauseAt + c.resumeAt) / 2, [&] { pausedInside = game.paused(); });
    g.at(c.resumeAt, [&] { game.onFocusGained(); });
    const double end = c.resumeAt + 2.0;
    g.at(end, [&] { game.requestQuit(0); });

    EXPECT_EQ(game.run(), 0);
    EXPECT_TRUE(pausedInside);
    EXPECT_FALSE(game.paused());
    // No update while away: the frame count did not move between the pause and the resume.
    EXPECT_EQ(g.updatesBetween(c.pauseAt + 0.02, c.resumeAt), 0);
    // The loop played real time before and after, and nothing for the time away.
    const double played = c.pauseAt + (end - c.resumeAt);
    EXPECT_NEAR(static_cast<double>(game.frame()), played * 60, 3.0);
    EXPECT_NEAR(static_cast<double>(frameAtPause), c.pauseAt * 60, 2.0);
    // Resuming does not run the time away as a burst of catch-up updates.
    EXPECT_EQ(g.biggestTurnAfter(c.resumeAt), 1);
    EXPECT_NEAR(static_cast<double>(g.updatesBetween(c.resumeAt, c.resumeAt + 1.0)), 60, 2.0);
}

const PauseCase kPauses[] = {
    {"FocusLostForTenSeconds", 1.0, 11.0, 1},
    {"FocusLostThenMinimisedForAMinute", 0.5, 60.5, 2},
    {"BrieflyAway", 2.0, 2.3, 1},
};

INSTANTIATE_TEST_SUITE_P(EachPause, WindowPause, testing::ValuesIn(kPauses),
                         [](const testing::TestParamInfo<PauseCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(WindowPause, KeysHeldWhenFocusGoesAreLetGo) {
    FakeClockGame g;
    ASSERT_TRUE(g.ok()) << g.error();
    flixel::FlxGame& game = g.game();
    flixel::FlxInputEvent down;
    down.type = flixel::FlxInputEvent::Type::KeyDown;
    down.code = static_cast<int>(FlxKey::D);
    bool heldBefore = false;
    bool heldAfter = true;
    g.at(0.2, [&] { game.injectEvent(down); });
    g.at(0.5, [&] {
        heldBefore = FlxG::keys.pressed(FlxKey::D);
        game.onFocusLost();
    });
    g.at(3.0, [&] { game.onFocusGained(); });
    g.at(3.5, [&] {
        heldAfter = FlxG::keys.pressed(FlxKey::D);
        game.requestQuit(0);
    });
    EXPECT_EQ(game.run(), 0);
    EXPECT_TRUE(heldBefore);
    // The key-up happened while another window had the keyboard; it never reached us.
    EXPECT_FALSE(heldAfter);
}

// Between updates the loop sleeps the wait out (whole milliseconds, then the last fraction) rather
// than turning round and polling the window again and again.
TEST(WindowLoop, WaitsAreSleptNotSpun) {
    FakeClockGame g;
    ASSERT_TRUE(g.ok()) << g.error();
    flixel::FlxGame& game = g.game();
    long framesAtOne = 0;
    long readsAtOne = 0;
    long sleepsAtOne = 0;
    g.at(1.0, [&] {
        framesAtOne = game.frame();
        readsAtOne = g.clockReads();
        sleepsAtOne = g.sleeps();
    });
    g.at(3.0, [&] { game.requestQuit(0); });
    EXPECT_EQ(game.run(), 0);

    const long updates = game.frame() - framesAtOne;
    const long turns = g.clockReads() - readsAtOne;
    const long sleeps = g.sleeps() - sleepsAtOne;
    EXPECT_NEAR(static_cast<double>(updates), 120, 2.0);
    // A turn either runs the due updates or sleeps: never a turn that does neither.
    EXPECT_GE(sleeps + updates, turns - 1);
    // A millisecond sleep, the remainder, and the update itself: a few turns per update.
    EXPECT_LE(turns, 4 * updates);
    EXPECT_GE(g.shortestSleep(), flixel::FlxGame::SHORTEST_NAP);
}

// Nothing is waited for at either end of a run: the first update comes as soon as the loop
// starts, and the update that ends the game is the last thing the loop does.
TEST(WindowLoop, FirstUpdateAtOnceAndNoWaitAfterTheLast) {
    FakeClockGame g;
    ASSERT_TRUE(g.ok()) << g.error();
    flixel::FlxGame& game = g.game();
    long sleepsAtTheEnd = -1;
    game.afterUpdate = [&](long long frame) {
        if (frame == 3) {
            game.requestQuit(0);
            sleepsAtTheEnd = g.sleeps();
        }
    };
    EXPECT_EQ(game.run(), 0);
    EXPECT_EQ(game.frame(), 3);
    ASSERT_FALSE(g.turns().empty());
    EXPECT_EQ(g.turns().front().frame, 1);
    EXPECT_LT(g.turns().front().time, 0.25 / 60);  // a few clock reads, no sleep
    EXPECT_EQ(g.turns().back().frame, 3);
    EXPECT_EQ(g.sleeps(), sleepsAtTheEnd);
}

}  // namespace
