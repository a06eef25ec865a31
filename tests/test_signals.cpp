// Signals: listeners run in the order added; a listener may add another or empty the list while
// the signal is being dispatched.
#include <gtest/gtest.h>

#include <string>

#include "flixel/util/FlxSignal.h"

using flixel::FlxSignal;

namespace {

TEST(Signal, ListenersRunInOrderAndOneAddedMeanwhileWaitsForTheNextDispatch) {
    FlxSignal signal;
    std::string calls;
    signal.add([&] { calls += "a"; });
    signal.add([&] {
        calls += "b";
        // Enough new listeners to make the list grow while this one runs.
        for (int i = 0; i < 100; ++i) {
            signal.add([&] { calls += "n"; });
        }
    });
    signal.dispatch();
    EXPECT_EQ(calls, "ab");
    calls.clear();
    signal.dispatch();
    EXPECT_EQ(calls.substr(0, 2), "ab");
    EXPECT_EQ(calls.size(), 2u + 100u);
    EXPECT_EQ(signal.size(), 2u + 200u);
}

TEST(Signal, EmptiedWhileDispatchingSkipsTheRestAndEndsEmpty) {
    FlxSignal signal;
    int later = 0;
    signal.add([&] { signal.removeAll(); });
    signal.add([&] { ++later; });
    signal.dispatch();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(signal.size(), 0u);
    signal.dispatch();
    EXPECT_EQ(later, 0);
    signal.add([&] { ++later; });
    signal.dispatch();
    EXPECT_EQ(later, 1);
}

}  // namespace
