// The motion step of objects, animation timing and angles between sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/math/FlxAngle.h"

using flixel::FlxAnimationController;
using flixel::FlxObject;
using flixel::FlxSprite;

namespace {

constexpr double DT = 1.0 / 60.0;

// --- the motion step --------------------------------------------------------------------------

class OneFrameOfGravity : public ::testing::TestWithParam<double> {};

// The position moves by the mean of the old and new velocity, not by the new one alone. With g =
// 480 the first frame ends at speed 8 and y = 0.0667, and the second adds 0.1333 + 0.0667 to reach
// 0.2667, just what g*t^2/2 gives for 1/30 s.
TEST_P(OneFrameOfGravity, MovesHalfGTimesDtSquaredFromRest) {
    const double g = GetParam();
    FlxObject body(10, 0, 5, 5);
    body.acceleration.y = g;
    body.update(DT);
    EXPECT_DOUBLE_EQ(body.y, 0.5 * g * DT * DT);
    EXPECT_DOUBLE_EQ(body.velocity.y, g * DT);
    EXPECT_EQ(body.x, 10.0);
    // A second frame adds v*dt + g*dt^2/2 again: positions follow g*t^2/2 exactly.
    body.update(DT);
    EXPECT_DOUBLE_EQ(body.y, 0.5 * g * (2 * DT) * (2 * DT));
}

// The negative value checks that the same rule holds for a body that rises.
INSTANTIATE_TEST_SUITE_P(Gravities, OneFrameOfGravity,
                         ::testing::Values(627.2, 480.0, -300.0, 1e4));

TEST(Motion, ConstantVelocityAndPreviousPosition) {
    FlxObject body(0, 0, 1, 1);
    body.velocity.set(120, -60);
    for (int i = 1; i <= 60; ++i) {
        const double x0 = body.x;
        const double y0 = body.y;
        body.update(DT);
        // After each update, last holds the position from before it, so the path of the frame runs
        // from last to (x, y).
        ASSERT_EQ(body.last, flixel::FlxPoint(x0, y0));
    }
    EXPECT_NEAR(body.x, 120, 1e-9);
    EXPECT_NEAR(body.y, -60, 1e-9);
}

// Drag takes 400/60, about 6.67, off the speed per update, so 100 is used up after about 15. The
// remaining updates check that it rests at exactly 0 and does not turn negative or swing about it.
TEST(Motion, DragSlowsToExactlyZeroWithoutOvershoot) {
    FlxObject body;
    body.velocity.x = 100;
    body.drag.x = 400;
    std::vector<double> speeds;
    for (int i = 0; i < 20; ++i) {
        body.update(DT);
        ASSERT_GE(body.velocity.x, 0.0);
        speeds.push_back(body.velocity.x);
    }
    EXPECT_NEAR(speeds[0], 100 - 400 * DT, 1e-9);
    EXPECT_EQ(body.velocity.x, 0.0);
    // Drag works only while nothing accelerates.
    FlxObject pushed;
    pushed.drag.x = 1000;
    // Drag would take off 16.7 per update and this adds only 1.7, so any speed at all shows that
    // drag was left out.
    pushed.acceleration.x = 100;
    pushed.update(DT);
    EXPECT_GT(pushed.velocity.x, 0.0);
}

TEST(Motion, MaxVelocityLimitsBothDirections) {
    FlxObject body;
    body.maxVelocity.set(50, 80);
    // Adds about 167 per update, so both limits are passed in the first frame, one on the negative
    // side and one on the positive.
    body.acceleration.set(-10000, 10000);
    for (int i = 0; i < 10; ++i) {
        body.update(DT);
    }
    EXPECT_EQ(body.velocity.x, -50.0);
    EXPECT_EQ(body.velocity.y, 80.0);
}

TEST(Motion, AngularVelocityTurnsTheObject) {
    FlxObject body;
    body.angularVelocity = 90;
    for (int i = 0; i < 60; ++i) {
        body.update(DT);
    }
    EXPECT_NEAR(body.angle, 90, 1e-9);
}

TEST(Motion, MovesFalseFreezesPositionButStillTracksContacts) {
    FlxObject body(3, 4, 1, 1);
    body.velocity.set(100, 100);
    body.moves = false;
    // Set by hand in place of a collision. The update moves it to wasTouching and clears touching,
    // and must do so even for an object that does not move.
    body.touching = flixel::FlxDirection::FLOOR;
    body.update(DT);
    EXPECT_EQ(body.x, 3.0);
    EXPECT_EQ(body.y, 4.0);
    EXPECT_EQ(body.touching, flixel::FlxDirection::NONE);
    EXPECT_EQ(body.wasTouching, flixel::FlxDirection::FLOOR);
}

TEST(Motion, SetPositionPlacesWithoutSweeping) {
    FlxObject body(0, 0, 1, 1);
    body.setPosition(500, 200);
    EXPECT_EQ(body.x, 500.0);
    // The old position is moved along too, so a collision check sees no path from (0, 0) to here.
    EXPECT_EQ(body.last, flixel::FlxPoint(500, 200));
}

TEST(Motion, HurtKillsAtZeroHealth) {
    FlxObject body;
    body.health = 10;
    body.hurt(4);
    EXPECT_TRUE(body.alive);
    // 10 - 4 - 6 is exactly 0, which already kills. The object then stops existing as well as
    // living.
    body.hurt(6);
    EXPECT_FALSE(body.alive);
    EXPECT_FALSE(body.exists);
}

TEST(Motion, JustTouchedOnlyOnTheFirstFrameOfContact) {
    FlxObject body;
    body.touching = flixel::FlxDirection::FLOOR;
    EXPECT_TRUE(body.justTouched(flixel::FlxDirection::FLOOR));
    body.update(DT);
    // The update has moved the first contact to wasTouching, so touching again now is a contact
    // carried on, not a new one.
    body.touching = flixel::FlxDirection::FLOOR;
    EXPECT_FALSE(body.justTouched(flixel::FlxDirection::FLOOR));
    EXPECT_TRUE(body.isTouching(flixel::FlxDirection::DOWN));
}

// --- animation --------------------------------------------------------------------------------

// The frame shown after each of n updates.
std::vector<int> frames(FlxAnimationController& a, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        a.update(DT);
        out.push_back(a.frameIndex);
    }
    return out;
}

TEST(Animation, FramesAdvanceOnElapsedTimeWithTheRemainderCarried) {
    FlxAnimationController a;
    a.add("walk", {0, 1, 2, 3}, 10, true);  // 6 updates a frame at 60 fps
    a.play("walk");
    EXPECT_EQ(a.frameIndex, 0);
    std::vector<int> seen = frames(a, 600);
    for (int i = 0; i < 600; ++i) {
        // The sixth update has i = 5 and shows frame 6 / 6 = 1. The 24th is back at frame 0, as 24
        // / 6 = 4 wraps round.
        ASSERT_EQ(seen[static_cast<size_t>(i)], ((i + 1) / 6) % 4) << "update " << i + 1;
    }
    FlxAnimationController b;
    b.add("odd", {5, 6, 7}, 8, true);  // 7.5 updates a frame: 7, 8, 7, 8 ...
    b.play("odd");
    // Frames end after 7.5, 15 and 22.5 updates, so the picture changes in updates 8, 15 and 23. A
    // timer put back to zero at each change would make the second one come at 16.
    seen = frames(b, 30);
    EXPECT_EQ(seen[6], 5);
    EXPECT_EQ(seen[7], 6);
    EXPECT_EQ(seen[13], 6);
    EXPECT_EQ(seen[14], 7);
    EXPECT_EQ(seen[21], 7);
    EXPECT_EQ(seen[22], 5) << "looped back";
}

TEST(Animation, ANonLoopedAnimationRestsOnItsLastFrame) {
    FlxAnimationController a;
    a.add("spin", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 8, false);  // 1.5 s
    a.play("spin");
    // One update short of the end. The last frame is already showing, but the animation only
    // counts as finished once that frame has had its full time.
    frames(a, 89);
    EXPECT_FALSE(a.finished());
    frames(a, 1);  // 90 updates = 1.5 s
    EXPECT_TRUE(a.finished());
    EXPECT_EQ(a.frameIndex, 3);
    frames(a, 300);
    EXPECT_EQ(a.frameIndex, 3);
    EXPECT_EQ(a.name(), "spin");
}

TEST(Animation, PlayingAgainWithoutForceChangesNothingUnlessFinished) {
    FlxAnimationController a;
    a.add("blink", {0, 1, 2, 3, 4}, 10, false);
    a.add("still", {7}, 8, false);
    a.play("blink");
    // 13 updates are two frames of 6 and one update into the third.
    frames(a, 13);  // on frame 2
    EXPECT_EQ(a.frameIndex, 2);
    a.play("blink");
    EXPECT_EQ(a.frameIndex, 2) << "running: unchanged";
    // 1 + 5 updates complete that frame. If play() had reset the timer, frame 2 would still be
    // showing.
    frames(a, 5);
    EXPECT_EQ(a.frameIndex, 3) << "and the timing was not reset";
    a.play("blink", true);
    EXPECT_EQ(a.frameIndex, 0) << "forced: from the first frame";
    frames(a, 60);
    EXPECT_TRUE(a.finished());
    EXPECT_EQ(a.frameIndex, 4);
    a.play("blink");
    EXPECT_EQ(a.frameIndex, 0) << "finished: starts again";
    EXPECT_FALSE(a.finished());
    a.play("still");
    EXPECT_EQ(a.frameIndex, 7);
    a.play("blink", true, false, 3);
    EXPECT_EQ(a.frameIndex, 3) << "forced from a given frame";
    // The running animation also carries on as the current one.
    a.play("unknown");
    EXPECT_EQ(a.name(), "blink") << "unknown names are ignored";
}

TEST(Animation, ReversedPlaysBackwardsAndRestsOnTheFirstFrame) {
    FlxAnimationController a;
    a.add("go", {5, 4, 3, 2, 1, 0}, 8, false);
    // The list is walked from its end, so play starts on the last entry, 0, and finishes on the
    // first, 5. At 7.5 updates a frame, the eighth update shows the entry before the last.
    a.play("go", false, true);
    EXPECT_EQ(a.frameIndex, 0);
    frames(a, 8);
    EXPECT_EQ(a.frameIndex, 1);
    frames(a, 200);
    EXPECT_EQ(a.frameIndex, 5);
    EXPECT_TRUE(a.finished());
}

TEST(Animation, SpriteUpdateAdvancesItsAnimation) {
    FlxSprite s;
    s.animation.add("a", {2, 3}, 60, true);
    s.animation.play("a");
    EXPECT_EQ(s.frame(), 2);
    s.update(DT);
    EXPECT_EQ(s.frame(), 3);
    EXPECT_FALSE(s.animation.exists("b"));
    EXPECT_EQ(FlxAnimationController().name(), "");
}

// The running animation's clock, as its entry reports it, and a frame set by hand while it runs.
TEST(Animation, TheRunningClockIsWhatItsEntryReports) {
    FlxSprite s;
    s.animation.add("walk", {4, 5, 6}, 10, true);  // 6 updates a frame
    s.animation.add("rest", {9}, 10, false);
    s.animation.play("walk");
    for (int i = 0; i < 8; ++i) {
        s.update(DT);
    }
    const flixel::FlxAnimation* walk = s.animation.curAnim();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->curFrame, 1);
    EXPECT_NEAR(walk->timer, 2 * DT, 1e-9) << "two updates into its second frame";
    EXPECT_FALSE(walk->finished);
    // A running animation writes its frame on each update, even when no change is due, so a frame
    // set by hand lasts only until the next one.
    s.animation.frameIndex = 0;
    s.update(DT);
    EXPECT_EQ(s.frame(), 5) << "the running animation shows its own frame again, unchanged";
    s.animation.stop();
    EXPECT_TRUE(s.animation.curAnim()->finished);
    EXPECT_TRUE(s.animation.finished());
    s.animation.frameIndex = 1;
    s.update(DT);
    EXPECT_EQ(s.frame(), 1) << "a stopped animation leaves a frame set by hand";
    s.animation.play("rest");
    EXPECT_EQ(s.animation.curAnim()->name, "rest");
    EXPECT_EQ(s.frame(), 9);
    s.animation.play("walk");
    EXPECT_EQ(s.animation.curAnim()->curFrame, 0) << "played again: from the start";
    EXPECT_EQ(s.animation.curAnim()->timer, 0);
    s.update(DT);
    // The new entry does not take over from the old one, even under the same name. The sprite
    // keeps showing frame 4 through the updates below until play() is called again.
    s.animation.add("walk", {7, 8}, 10, true);  // replaces the running one: nothing plays
    EXPECT_EQ(s.animation.curAnim(), nullptr);
    for (int i = 0; i < 12; ++i) {
        s.update(DT);
    }
    EXPECT_EQ(s.frame(), 4);
    s.animation.play("walk");
    EXPECT_EQ(s.frame(), 7);
}

// --- angles -----------------------------------------------------------------------------------

TEST(Angle, AngleBetweenMeasuresFromOriginToOrigin) {
    // The y axis points down, so a sprite below is at 90 degrees and one above at -90.
    struct Case {
        double bx, by, degrees;
    } cases[] = {{10, 0, 0}, {0, 10, 90}, {-10, 0, 180}, {0, -10, -90}, {10, 10, 45}, {-5, 5, 135}};
    for (const Case& c : cases) {
        FlxSprite a(100, 100), b(100 + c.bx, 100 + c.by);
        // Equal origins shift both ends of the line alike and cancel out, leaving the offset
        // between the sprites.
        a.origin.set(7, 15);
        b.origin.set(7, 15);
        EXPECT_NEAR(flixel::FlxAngle::angleBetween(a, b, true), c.degrees, 1e-9);
        EXPECT_NEAR(flixel::FlxAngle::angleBetween(a, b), c.degrees * flixel::FlxAngle::TO_RAD,
                    1e-12);
    }
    // Different origins count: the line runs between the two pivots.
    FlxSprite a(0, 0), b(0, 0);
    a.origin.set(0, 0);
    // Both sprites are at the same place, so only the pivots differ: b's is 20 lower, which gives
    // straight down.
    b.origin.set(0, 20);
    EXPECT_NEAR(flixel::FlxAngle::angleBetween(a, b, true), 90, 1e-9);
}

}  // namespace
