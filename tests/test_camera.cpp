// The camera: scroll bounds, following a target, shaking, and world/screen conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/math/FlxRandom.h"

using flixel::FlxCamera;
using flixel::FlxCameraFollowStyle;
using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxPoint;

namespace {

// One update at 60 a second. The frame counts in the shake tests rest on it: 0.4 s is 24 updates.
constexpr double DT = 1.0 / 60.0;

struct ClampCase {
    // NAN leaves a side without a limit, which is also how a new camera starts.
    double minX, maxX, minY, maxY;  // bounds
    double sx, sy;                  // scroll asked for
    double ex, ey;                  // scroll expected
};

class CameraClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(CameraClamp, ScrollStaysInsideTheBounds) {
    const ClampCase c = GetParam();
    FlxCamera cam(0, 0, 640, 480);
    cam.setScrollBounds(c.minX, c.maxX, c.minY, c.maxY);
    // Written straight to the field, outside the bounds in some cases; the update that follows is
    // what pulls it back.
    cam.scroll.set(c.sx, c.sy);
    cam.update(DT);
    EXPECT_EQ(cam.scroll, FlxPoint(c.ex, c.ey));
}

// Scroll is the view's top-left corner, so its upper limit is the bound less the view: 2000 - 640
// = 1360 and 1000 - 480 = 520. With bounds smaller than the view, 500 - 640 = -140 falls below the
// minimum of 100, and the minimum wins.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CameraClamp,
    ::testing::Values(ClampCase{0, 2000, 0, 1000, 100, 100, 100, 100},     // inside
                      ClampCase{0, 2000, 0, 1000, -50, -1, 0, 0},          // before the start
                      ClampCase{0, 2000, 0, 1000, 1900, 900, 1360, 520},   // past the end
                      ClampCase{100, 500, 50, 300, 300, 200, 100, 50},     // smaller than the view
                      ClampCase{100, 500, 50, 300, -900, -900, 100, 50},   // ... from either side
                      ClampCase{-320, 320, -240, 240, 7, -9, -320, -240},  // exactly the view
                      ClampCase{NAN, NAN, NAN, NAN, -5000, 7000, -5000, 7000}));  // unlimited

TEST(Camera, BoundsRectWithUpdateWorldSetsTheWorld) {
    FlxCamera cam(0, 0, 640, 480);
    // worldBounds is global, so it is put back at the end; otherwise later tests would run with
    // this test's world.
    const flixel::FlxRect saved = FlxG::worldBounds;
    cam.setScrollBoundsRect(16, 32, 1000, 800, true);
    EXPECT_EQ(FlxG::worldBounds, flixel::FlxRect(16, 32, 1000, 800));
    cam.setScrollBoundsRect(0, 0, 10, 10, false);
    EXPECT_EQ(FlxG::worldBounds, flixel::FlxRect(16, 32, 1000, 800));
    FlxG::worldBounds = saved;
}

TEST(Camera, PlatformerFollowKeepsTheTargetInViewWithinTheBounds) {
    FlxCamera cam(0, 0, 640, 480);
    cam.setScrollBounds(0, 3000, 0, 1200);
    FlxObject target(50, 50, 14, 30);
    // A lerp of 1 closes the whole gap in one update. The checks below need that, since they run
    // in the same frame as a teleport.
    cam.follow(&target, FlxCameraFollowStyle::PLATFORMER, 1);
    // A zone with no width, or one as wide as the view, would leave the dead zone checks below
    // with little to prove.
    ASSERT_GT(cam.deadzone.width, 0);
    ASSERT_LT(cam.deadzone.width, 640);
    // A generator of its own with a fixed seed: the path is the same on each run and FlxG::random
    // is left alone.
    flixel::FlxRandom random(9);
    double vx = 0;
    double vy = 0;
    for (int f = 0; f < 3000; ++f) {
        // A wandering target with the odd teleport.
        vx = std::clamp(vx + random.floating(-40, 40), -400.0, 400.0);
        vy = std::clamp(vy + random.floating(-40, 40), -400.0, 400.0);
        target.x = std::clamp(target.x + vx * DT, 0.0, 3000.0 - target.width);
        target.y = std::clamp(target.y + vy * DT, 0.0, 1200.0 - target.height);
        // Happens at frames 499, 999 and so on up to 2999. The ranges keep the 14 x 30 target
        // inside the world: 2980 + 14 = 2994 and 1170 + 30 = 1200.
        if (f % 500 == 499) {
            target.x = random.floating(0, 2980);
            target.y = random.floating(0, 1170);
        }
        cam.update(DT);
        ASSERT_GE(target.x, cam.scroll.x) << f;
        ASSERT_LE(target.x + target.width, cam.scroll.x + 640) << f;
        ASSERT_GE(target.y, cam.scroll.y) << f;
        ASSERT_LE(target.y + target.height, cam.scroll.y + 480) << f;
        ASSERT_GE(cam.scroll.x, 0) << f;
        ASSERT_LE(cam.scroll.x, 3000 - 640) << f;
        ASSERT_GE(cam.scroll.y, 0) << f;
        ASSERT_LE(cam.scroll.y, 1200 - 480) << f;
        // Away from the bounds the target sits inside the dead zone.
        const bool nearEdge = cam.scroll.x == 0 || cam.scroll.x == 3000 - 640 ||
                              cam.scroll.y == 0 || cam.scroll.y == 1200 - 480;
        // At a bound the clamp outranks the dead zone, so the target may leave the zone there. A
        // clamp on either axis skips both.
        if (!nearEdge) {
            const double sx = target.x - cam.scroll.x;
            const double sy = target.y - cam.scroll.y;
            // The slack of 1e-9 absorbs rounding, because scroll is worked out from the target's
            // position and then subtracted again.
            ASSERT_GE(sx, cam.deadzone.x - 1e-9) << f;
            ASSERT_LE(sx + target.width, cam.deadzone.x + cam.deadzone.width + 1e-9) << f;
            ASSERT_GE(sy, cam.deadzone.y - 1e-9) << f;
            ASSERT_LE(sy + target.height, cam.deadzone.y + cam.deadzone.height + 1e-9) << f;
        }
    }
}

TEST(Camera, InsideTheDeadZoneTheViewStaysStill) {
    FlxCamera cam(0, 0, 640, 480);
    FlxObject target(0, 0, 14, 30);
    cam.follow(&target, FlxCameraFollowStyle::PLATFORMER, 1);
    cam.scroll.set(1000, 1000);
    // Two pixels in from the zone's left and top edges, so neither axis has a reason to move.
    target.x = 1000 + cam.deadzone.x + 2;
    target.y = 1000 + cam.deadzone.y + 2;
    cam.update(DT);
    EXPECT_EQ(cam.scroll, FlxPoint(1000, 1000));
    // One step right of the zone's right edge: the view moves exactly that step (lerp 1).
    target.x = 1000 + cam.deadzone.x + cam.deadzone.width - target.width + 5;
    // The target's right edge is now 5 past the zone's, so x goes from 1000 to 1005; y is still
    // inside the zone and stays, as the axes move independently.
    cam.update(DT);
    EXPECT_DOUBLE_EQ(cam.scroll.x, 1005);
    EXPECT_DOUBLE_EQ(cam.scroll.y, 1000);
}

TEST(Camera, LerpSmoothsAndSnapToTargetDoesNot) {
    FlxCamera cam(0, 0, 640, 480);
    FlxObject target(5000, 0, 10, 10);
    cam.follow(&target, FlxCameraFollowStyle::LOCKON, 0.5);
    // The scroll at which the target's left edge meets the left edge of the zone.
    const double goal = 5000 - cam.deadzone.x;
    cam.update(DT);
    // From a scroll of 0, one update at this rate covers half the distance with a lerp of 0.5.
    EXPECT_DOUBLE_EQ(cam.scroll.x, goal / 2);
    cam.snapToTarget();
    EXPECT_DOUBLE_EQ(cam.scroll.x, goal);
    // The snap must not leave its own full-speed setting behind, or later following would no
    // longer be smooth.
    EXPECT_DOUBLE_EQ(cam.followLerp, 0.5);
}

TEST(Camera, EveryStyleKeepsItsTargetInsideTheView) {
    const FlxCameraFollowStyle styles[] = {
        FlxCameraFollowStyle::LOCKON,           FlxCameraFollowStyle::PLATFORMER,
        FlxCameraFollowStyle::TOPDOWN,          FlxCameraFollowStyle::TOPDOWN_TIGHT,
        FlxCameraFollowStyle::SCREEN_BY_SCREEN, FlxCameraFollowStyle::NO_DEAD_ZONE};
    const double sizes[][2] = {{14, 30}, {200, 300}};  // a figure, and one larger than the zone
    for (FlxCameraFollowStyle style : styles) {
        for (const auto& size : sizes) {
            // A new camera for each style and size, so no scroll is carried over from the previous
            // pair.
            FlxCamera cam(0, 0, 640, 480);
            FlxObject target(0, 0, size[0], size[1]);
            cam.follow(&target, style, 1);
            // Jumps of more than a screen, some to negative positions; with no bounds set, the
            // scroll has to follow below zero.
            const double path[][2] = {{900, 700}, {950, 650}, {100, 2000}, {-500, -40}, {3000, 5}};
            for (const auto& p : path) {
                target.x = p[0];
                target.y = p[1];
                cam.update(DT);
                if (style == FlxCameraFollowStyle::SCREEN_BY_SCREEN) {
                    // Whole screens: the screen holding the target's centre.
                    const FlxPoint mid = target.getMidpoint();
                    // The range is half open: a centre at exactly 640 already belongs to the next
                    // screen.
                    EXPECT_GE(mid.x, cam.scroll.x);
                    EXPECT_LT(mid.x, cam.scroll.x + 640);
                    EXPECT_GE(mid.y, cam.scroll.y);
                    EXPECT_LT(mid.y, cam.scroll.y + 480);
                    // Holds for negative screens too: a centre at -493 gives a scroll of -640,
                    // whose remainder is a negative zero, and that equals 0.
                    EXPECT_EQ(std::fmod(cam.scroll.x, 640), 0);
                    continue;
                }
                EXPECT_GE(target.x, cam.scroll.x - 1e-9) << static_cast<int>(style);
                EXPECT_LE(target.x + target.width, cam.scroll.x + 640 + 1e-9);
                EXPECT_GE(target.y, cam.scroll.y - 1e-9) << static_cast<int>(style);
                EXPECT_LE(target.y + target.height, cam.scroll.y + 480 + 1e-9);
            }
        }
    }
}

TEST(Camera, ShakeStaysWithinItsIntensityAndEndsOnTime) {
    FlxCamera cam(0, 0, 640, 480);
    int completed = 0;
    cam.shake(0.01, 0.4, [&] { ++completed; });
    int frames = 0;
    bool moved = false;
    // The cap of 1000 turns a shake that never ends into a failed frame count instead of a hang.
    while (cam.isShaking() && frames < 1000) {
        cam.update(DT);
        ++frames;
        // Intensity is a fraction of the view's size: at most 6.4 pixels across and 4.8 down.
        ASSERT_LE(std::abs(cam.shakeOffset().x), 0.01 * 640);
        ASSERT_LE(std::abs(cam.shakeOffset().y), 0.01 * 480);
        moved = moved || cam.shakeOffset().x != 0;
    }
    EXPECT_TRUE(moved);
    // 0.4 s at 60 updates a second, counting the update that ends the shake and clears the offset.
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(cam.shakeOffset(), FlxPoint(0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(cam.scroll, FlxPoint(0, 0)) << "shaking never moves the scroll";
}

TEST(Camera, AForcedShakeReplacesARunningOneAndAnUnforcedOneDoesNot) {
    FlxCamera cam(0, 0, 640, 480);
    cam.shake(0.05, 0.2);
    // Six updates are 0.1 s, so the first shake is only half done when the second one arrives.
    for (int i = 0; i < 6; ++i) {
        cam.update(DT);
    }
    cam.shake(0.01, 0.4);  // forced by default: a fresh 0.4 s
    int frames = 0;
    while (cam.isShaking()) {
        cam.update(DT);
        ++frames;
        // Also shows that the new intensity took over: at 0.05 the offset could reach 32 pixels,
        // now no more than 6.4.
        ASSERT_LE(std::abs(cam.shakeOffset().x), 0.01 * 640);
    }
    EXPECT_EQ(frames, 24);
    cam.shake(0.01, 0.4);
    // Had it been accepted, the count below would be 300 updates instead of 24.
    cam.shake(0.5, 5, {}, false);  // refused: one is running
    frames = 0;
    while (cam.isShaking()) {
        cam.update(DT);
        ++frames;
    }
    EXPECT_EQ(frames, 24);
}

TEST(Camera, ShakeOnOneAxisLeavesTheOtherStill) {
    FlxCamera cam(0, 0, 640, 480);
    cam.shake(0.1, 1, {}, true, flixel::FlxAxes::Y);
    // 30 updates are half of the shake's one second, so it is still running at each check.
    for (int i = 0; i < 30; ++i) {
        cam.update(DT);
        ASSERT_EQ(cam.shakeOffset().x, 0.0);
    }
}

TEST(Camera, ShakingNeverDrawsFromTheGameRandomSequence) {
    FlxG::random.setSeed(42);
    std::vector<uint64_t> undisturbed;
    for (int i = 0; i < 5; ++i) {
        undisturbed.push_back(FlxG::random.next());
    }
    FlxG::random.setSeed(42);
    FlxCamera cam(0, 0, 640, 480);
    cam.shake(0.05, 1);
    std::vector<uint64_t> shaken;
    for (int i = 0; i < 5; ++i) {
        cam.update(DT);
        // Draws alternate with updates, so a single number taken from this generator by the shake
        // would shift the ones after it and the lists would differ.
        shaken.push_back(FlxG::random.next());
    }
    EXPECT_EQ(shaken, undisturbed);
}

TEST(Camera, WorldAndScreenConvertBothWays) {
    FlxCamera cam(0, 0, 640, 480);
    cam.scroll.set(300, 120);
    EXPECT_EQ(cam.worldToScreen(350, 200), FlxPoint(50, 80));
    // The last argument scales the scroll on each axis: 350 - 300 * 0.5 = 200 and 200 - 120 * 1 =
    // 80. A factor of 0, as in the next check, ignores the scroll.
    EXPECT_EQ(cam.worldToScreen(350, 200, FlxPoint(0.5, 1)), FlxPoint(200, 80));
    EXPECT_EQ(cam.worldToScreen(350, 200, FlxPoint(0, 0)), FlxPoint(350, 200));
    EXPECT_EQ(cam.screenToWorld(50, 80), FlxPoint(350, 200));
    FlxCamera offsetView(10, 20, 320, 240);
    offsetView.scroll.set(5, 5);
    const FlxPoint s = offsetView.worldToScreen(100, 100);
    // The camera's own place on the screen is added after the scroll is taken off: 100 - 5 + 10 =
    // 105 and 100 - 5 + 20 = 115.
    EXPECT_EQ(s, FlxPoint(105, 115));
    EXPECT_EQ(offsetView.screenToWorld(s.x, s.y), FlxPoint(100, 100));
}

TEST(Camera, DefaultsToTheGameSize) {
    FlxCamera cam;
    EXPECT_EQ(cam.width, FlxG::width);
    EXPECT_EQ(cam.height, FlxG::height);
    // NaN is unequal even to itself, so an equality check could not do this.
    EXPECT_TRUE(std::isnan(cam.minScrollX));
}

}  // namespace
