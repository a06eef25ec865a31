// Timers: exact firing on the fixed step, loops, cancelling, and callbacks that change timers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/util/FlxTimer.h"

using flixel::FlxTimer;
using flixel::FlxTimerManager;

namespace {

// Drives timers by hand, one fixed 1/60 s step at a time, and checks on which updates their
// callbacks run. Most tests own a private manager, register timers with it through start and then
// call update in a loop, while callbacks raise counters captured by reference. The manager's size
// shows whether a timer is still registered after finishing, being cancelled or being destroyed.
// Several callbacks cancel, destroy, start or restart timers during an update, so the order of
// starting and the update count decide the expected numbers.
constexpr double DT = 1.0 / 60.0;

// Runs `updates` frames and returns the (1-based) update numbers on which `fired` grew.
std::vector<int> run(FlxTimerManager& manager, int updates, const int& fired) {
    // The count is read before and after each update, so fired must refer to the same variable the
    // callback raises. An update with two firings is recorded twice: growth from 3 to 5 on update
    // 8 adds 8, 8.
    std::vector<int> when;
    for (int u = 1; u <= updates; ++u) {
        const int before = fired;
        manager.update(DT);
        for (int k = before; k < fired; ++k) {
            when.push_back(u);
        }
    }
    return when;
}

struct PeriodCase {
    double time;
    int loops;
    std::vector<int> expected;  // update numbers of the first firings
};

class TimerPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(TimerPeriod, FiresOnExactlyTheRightUpdates) {
    const PeriodCase c = GetParam();
    // Declared before the timer so that it is destroyed after it; an endless timer is still
    // registered here when the test ends and unregisters itself on destruction.
    FlxTimerManager manager;
    FlxTimer timer(&manager);
    int fired = 0;
    timer.start(
        c.time, [&](FlxTimer&) { ++fired; }, c.loops);
    // The extra 200 updates expose surplus firings: with 0.1 s and 3 loops the run lasts 218
    // updates, and a fourth firing on 24 would fail the comparison.
    const int updates = c.expected.back() + 200;
    std::vector<int> when = run(manager, updates, fired);
    // A loop count of 0 repeats without end, so the list is cut to the expected length. The
    // minimum stops resize from padding a short list with zeros.
    if (c.loops == 0) {
        when.resize(std::min(when.size(), c.expected.size()));
    }
    EXPECT_EQ(when, c.expected);
}

// Expected numbers are the due times in updates, rounded up. A 0.025 s period is 1.5 updates, due
// at 1.5, 3, 4.5 and 6, hence 2, 3, 5, 6; restarting from zero at each firing would drift to 2, 4,
// 6.
INSTANTIATE_TEST_SUITE_P(
    Periods, TimerPeriod,
    ::testing::Values(PeriodCase{1.0, 0, {60, 120, 180, 240, 300, 360, 420, 480, 540, 600}},
                      PeriodCase{0.1, 0, {6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 66, 72}},
                      PeriodCase{0.1, 3, {6, 12, 18}}, PeriodCase{0.5, 1, {30}},
                      PeriodCase{0.025, 0, {2, 3, 5, 6, 8, 9, 11, 12}},  // 1.5 updates apart
                      PeriodCase{3.0, 2, {180, 360}}));

TEST(Timer, LoopsZeroFiresUntilCancelledAndNeverAfter) {
    FlxTimerManager manager;
    FlxTimer timer(&manager);
    int fired = 0;
    // A period of 1/6 s is 10 updates, so 6000 updates must give exactly 600 firings with no
    // rounding drift.
    timer.start(
        1.0 / 6, [&](FlxTimer&) { ++fired; }, 0);
    for (int i = 0; i < 6000; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(fired, 600);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(manager.size(), 1u);
    // Cancelling takes effect at once: the size drops before another update runs.
    timer.cancel();
    EXPECT_EQ(manager.size(), 0u);
    for (int i = 0; i < 600; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(fired, 600);
    EXPECT_FALSE(timer.active);
}

TEST(Timer, AFinishedTimerLeavesTheManagerAndCanBeStartedAgain) {
    FlxTimerManager manager;
    FlxTimer timer(&manager);
    int fired = 0;
    // Without a loop argument the timer fires once and then finishes.
    timer.start(0.5, [&](FlxTimer& t) {
        ++fired;
        EXPECT_EQ(&t, &timer);
    });
    for (int i = 0; i < 30; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer.finished);
    EXPECT_EQ(manager.size(), 0u);
    // Reset starts the finished timer again with its earlier time and callback, so 30 more updates
    // bring the second firing.
    timer.reset();
    for (int i = 0; i < 30; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(fired, 2);
}

// Firing follows the order of starting: destroyer, victim, canceller, self. On update 30 the first
// removes the canceller before its turn, the victim fires, and self then cancels both itself and
// the victim. On updates 60, 90 and 120 just the destroyer fires, resetting a pointer that is
// already null.
TEST(Timer, CallbacksMayCancelOrDestroyOtherTimersAndThemselves) {
    FlxTimerManager manager;
    auto victim = std::make_unique<FlxTimer>(&manager);
    auto canceller = std::make_unique<FlxTimer>(&manager);
    auto destroyer = std::make_unique<FlxTimer>(&manager);
    FlxTimer self(&manager);
    int victimFired = 0;
    int cancellerFired = 0;
    int selfFired = 0;
    // All due on the same update; the earlier ones act on the later ones.
    destroyer->start(
        0.5, [&](FlxTimer&) { canceller.reset(); }, 0);
    victim->start(
        0.5, [&](FlxTimer&) { ++victimFired; }, 0);
    canceller->start(
        0.5, [&](FlxTimer&) { ++cancellerFired; }, 0);
    self.start(
        0.5,
        [&](FlxTimer& t) {
            ++selfFired;
            t.cancel();
            victim->cancel();
        },
        0);
    for (int i = 0; i < 120; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(cancellerFired, 0) << "destroyed before its turn";
    EXPECT_EQ(victimFired, 1) << "fired once, then cancelled by a later callback";
    EXPECT_EQ(selfFired, 1);
    EXPECT_EQ(manager.size(), 1u) << "only the destroyer is left";

    // A callback destroying its own timer.
    auto lonely = std::make_unique<FlxTimer>(&manager);
    int lonelyFired = 0;
    lonely->start(
        DT,
        [&](FlxTimer&) {
            // Counted before the reset, so the callback does nothing more once its own timer is
            // gone.
            ++lonelyFired;
            lonely.reset();
        },
        0);
    manager.update(DT);
    // A second update would reveal another firing of the destroyed endless timer.
    manager.update(DT);
    EXPECT_EQ(lonelyFired, 1);
    EXPECT_EQ(manager.size(), 1u);
}

TEST(Timer, ARunningTimerThatIsDestroyedUnregistersItself) {
    FlxTimerManager manager;
    {
        FlxTimer a(&manager);
        // The empty callback is enough here, since registration alone is under test.
        a.start(1, {}, 0);
        EXPECT_EQ(manager.size(), 1u);
    }
    EXPECT_EQ(manager.size(), 0u);
    manager.update(DT);  // must not touch the destroyed timer
}

TEST(Timer, TimersStartedByACallbackWaitForTheNextUpdate) {
    FlxTimerManager manager;
    FlxTimer first(&manager);
    FlxTimer second(&manager);
    int secondFired = 0;
    // The inner period is far shorter than one step, so the second timer would fire in the same
    // update if it were allowed to join it.
    first.start(DT, [&](FlxTimer&) { second.start(0.0001, [&](FlxTimer&) { ++secondFired; }); });
    manager.update(DT);
    EXPECT_EQ(secondFired, 0);
    manager.update(DT);
    EXPECT_EQ(secondFired, 1);
}

TEST(Timer, ACallbackRestartingItsTimerStartsAFreshCount) {
    FlxTimerManager manager;
    FlxTimer t(&manager);
    std::vector<int> when;
    // Doubles as the loop counter below, letting the callback record the update it runs in.
    int update = 0;
    t.start(0.5, [&](FlxTimer& self) {
        when.push_back(update);
        // The restart happens while the old run is completing and must survive that. The new 60
        // updates count from the firing: 30, 90, 150, with 210 beyond the loop's end.
        self.start(1.0, self.onComplete, 1);
    });
    for (update = 1; update <= 200; ++update) {
        manager.update(DT);
    }
    EXPECT_EQ(when, (std::vector<int>{30, 90, 150}));
}

TEST(Timer, ClearCancelsEverything) {
    FlxTimerManager manager;
    FlxTimer a(&manager), b(&manager);
    int fired = 0;
    a.start(
        DT, [&](FlxTimer&) { ++fired; }, 0);
    b.start(
        DT, [&](FlxTimer&) { ++fired; }, 0);
    // Both timers would be due on the very next update, so a count of 0 proves the clearing.
    manager.clear();
    manager.update(DT);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_FALSE(a.active);
}

TEST(Timer, ByDefaultTimersRunOnTheGlobalManager) {
    FlxTimer t;
    int fired = 0;
    // The global manager is shared, so sizes are compared with this starting value instead of with
    // zero.
    const size_t before = flixel::FlxG::timers.size();
    t.start(DT, [&](FlxTimer&) { ++fired; });
    EXPECT_EQ(flixel::FlxG::timers.size(), before + 1);
    flixel::FlxG::timers.update(DT);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(flixel::FlxG::timers.size(), before);
}

TEST(Timer, ZeroPeriodFiresOncePerUpdateWithoutSpinning) {
    FlxTimerManager manager;
    FlxTimer t(&manager);
    int fired = 0;
    // A zero period is due again as soon as it fires; catching up on missed firings would never
    // end, so one firing per update is the limit.
    t.start(
        0, [&](FlxTimer&) { ++fired; }, 0);
    for (int i = 0; i < 10; ++i) {
        manager.update(DT);
    }
    EXPECT_EQ(fired, 10);
}

}  // namespace
