/*
 * Checks how the bow charges, aims and fires, then how its arrows fly, stick, leave the world and
 * sound. The bow tests run frames through the fixture's harness: mouse input is set, a step lets
 * the bow see it, and the pool shows what was fired. Most arrow tests call fire directly, so that
 * position and speed can be compared with hand-worked figures at 60 steps a second. Angles are in
 * degrees clockwise from straight up, except for an arrow in flight, whose angle counts from the
 * right. Screen y grows downwards, so a rising arrow has negative vertical speed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "game/entities/Arrow.h"
#include "game/entities/Bow.h"
#include "game/run/Controls.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using velmoor::Arrow;
using velmoor::Bow;
using velmoor::Controls;

namespace {

const std::string RELEASE = "assets/sounds/bow_release.mp3";
const std::string HIT = "assets/sounds/arrow_hit.mp3";
constexpr double DEG = 180 / std::numbers::pi;

class BowTest : public EntityFixture {
  protected:
    // The game's bow, placed as a holder at (hx, hy) would place it.
    Bow* addBow(double hx = 300, double hy = 200) {
        // A full charge of 600 in one second makes 10 per frame, which keeps the expected charges
        // whole; a shot needs more than 100.
        auto* bow = FlxG::make<Bow>(600, 1, 100);
        // Constructing a bow adds its arrow pool to the state but not the bow, which would get no
        // updates without this call.
        state->add(bow);
        bow->setPosition(hx, hy);
        return bow;
    }
    // The aim and the arrow's starting point are both measured from this centre, not from the
    // corner that setPosition moves.
    static double cx(const Bow* b) { return b->x + b->width * 0.5; }
    static double cy(const Bow* b) { return b->y + b->height * 0.5; }
    static int arrowsIn(const Bow* b) { return b->getArrows()->length(); }
    // Press now and hold for `frames` updates in all (the press frame included), then release.
    void holdAndRelease(int frames) {
        // With 30 frames, the press frame charges nothing, the next 29 add 290 and the release
        // frame adds 10, so the arrow leaves at 300.
        harness->mouseDown();
        harness->step(frames);
        harness->mouseUp();
        harness->step();
    }
};

TEST_F(BowTest, ConstructionAddsAnEmptyPoolOfFiftyToTheState) {
    auto* bow = FlxG::make<Bow>();
    EXPECT_DOUBLE_EQ(bow->maxPower, 100);
    EXPECT_DOUBLE_EQ(bow->chargeTime, 1);
    EXPECT_DOUBLE_EQ(bow->minPower, 20);
    EXPECT_DOUBLE_EQ(bow->power, 0);
    EXPECT_FALSE(bow->charging);
    ASSERT_NE(bow->getArrows(), nullptr);
    EXPECT_EQ(bow->getArrows(), bow->arrowContainer);
    EXPECT_EQ(bow->getArrows()->maxSize, 50);
    EXPECT_EQ(bow->getArrows()->length(), 0);
    EXPECT_TRUE(state->contains(bow->getArrows()));
    EXPECT_FALSE(state->contains(bow)) << "the holder adds the bow itself";
}

TEST_F(BowTest, IsHeldThreeRightAndTwoDownFromTheHoldersCorner) {
    auto* bow = FlxG::make<Bow>();
    bow->setPosition(100, 50);
    EXPECT_DOUBLE_EQ(bow->x, 103);
    EXPECT_DOUBLE_EQ(bow->y, 52);
    bow->setPosition();
    EXPECT_DOUBLE_EQ(bow->x, 3);
    EXPECT_DOUBLE_EQ(bow->y, 2);
}

TEST_F(BowTest, AimsAtTheMouseWithZeroStraightUp) {
    struct Case {
        double dx, dy, angle;
    };
    Bow* bow = addBow();
    // The angle is the direction from centre to mouse, counted from the right, plus 90, and it is
    // not wrapped to 0..360. Straight left is 180 + 90 = 270, while up-left is -135 + 90 = -45, so
    // the value jumps by a full turn across the left side.
    for (const Case& k : {Case{0, -100, 0}, Case{100, 0, 90}, Case{0, 100, 180}, Case{-100, 0, 270},
                          Case{50, -50, 45}, Case{-30, -30, -45}}) {
        harness->mouseMove(cx(bow) + k.dx, cy(bow) + k.dy);
        harness->step();
        EXPECT_NEAR(bow->angle, k.angle, 1e-9) << k.dx << "," << k.dy;
    }
}

TEST_F(BowTest, GamepadAimingUsesTheStickAngleAndKeepsTheLastOneWithout) {
    Bow* bow = addBow();
    harness->mouseMove(cx(bow) + 100, cy(bow));
    harness->step();
    ASSERT_NEAR(bow->angle, 90, 1e-9);
    Controls::usingGamepad = true;
    // An empty aimAngle means the stick gives no direction; the bow must then hold the 90 it took
    // from the mouse.
    Controls::aimAngle.reset();
    harness->mouseMove(cx(bow), cy(bow) - 100);  // ignored while the pad is in use
    harness->step();
    EXPECT_NEAR(bow->angle, 90, 1e-9);
    // The stick angle counts from the right, so 90 is added to it: -90 becomes 0 here, and 400
    // becomes 490 below.
    Controls::aimAngle = -90.0;  // stick straight up
    harness->step();
    EXPECT_NEAR(bow->angle, 0, 1e-9);
    Controls::aimAngle = 400.0;  // never wrapped
    harness->step();
    EXPECT_NEAR(bow->angle, 490, 1e-9);
}

TEST_F(BowTest, ChargeGrowsFromTheFrameAfterThePressAndCaps) {
    Bow* bow = addBow();
    harness->mouseDown();
    harness->step();
    EXPECT_TRUE(bow->charging);
    EXPECT_DOUBLE_EQ(bow->power, 0) << "the press frame only arms the charge";
    // Frame 30 expects 300 and frame 60 reaches 600; the last ten frames prove that the charge
    // stays at the cap.
    for (int frame = 1; frame <= 70; ++frame) {
        harness->step();
        const double expected = std::min(600.0, frame * (1.0 / 60) / 1 * 600);
        EXPECT_NEAR(bow->power, expected, 1e-9) << frame;
    }
    EXPECT_DOUBLE_EQ(bow->power, 600);
    EXPECT_EQ(bow->getPower(), 100);
}

TEST_F(BowTest, ChargeFollowsElapsedOverChargeTimeTimesMaxPower) {
    struct Case {
        double maxPower, chargeTime, elapsed, from, want;
    };
    // The second case adds 0.5 / 2 * 100 = 25 to the 10 already there. The third would reach 50 +
    // 80 = 130 and the fourth 595 + 60 = 655, so both end at their maxPower.
    for (const Case& k : {Case{600, 1, 0.5, 0, 300}, Case{100, 2, 0.5, 10, 35},
                          Case{100, 0.25, 0.2, 50, 100}, Case{600, 1, 0.1, 595, 600}}) {
        auto* bow = FlxG::make<Bow>(k.maxPower, k.chargeTime, 0);
        bow->power = k.from;
        bow->charge(k.elapsed);
        EXPECT_NEAR(bow->power, k.want, 1e-9) << k.maxPower << " " << k.chargeTime;
    }
}

TEST_F(BowTest, AReleaseFiresOnlyAboveTheMinimumAndAlwaysResets) {
    struct Case {
        int frames;  // held, press frame included; the release frame charges once more
        double powerAtRelease;
        int arrows;
    };
    // 10 px/s of charge per frame: released after 10 frames the charge is exactly 100.
    for (const Case& k :
         {Case{1, 10, 0}, Case{5, 50, 0}, Case{10, 100, 0}, Case{11, 110, 1}, Case{100, 600, 1}}) {
        restart(1);
        Bow* bow = addBow();
        harness->mouseMove(cx(bow) + 100, cy(bow));
        harness->mouseDown();
        harness->step(k.frames);
        harness->mouseUp();
        bow->minPower = 100;
        harness->step();
        // The limit is strict. Ten frames held give nine charges of 10 plus the one on release,
        // exactly 100, and nothing flies; an eleventh makes 110 and fires. A hundred frames stop
        // at 600.
        EXPECT_EQ(arrowsIn(bow), k.arrows) << k.frames;
        EXPECT_DOUBLE_EQ(bow->power, 0) << k.frames;
        EXPECT_FALSE(bow->charging) << k.frames;
        if (k.arrows == 1) {
            const Arrow* a = bow->getArrows()->members[0];
            EXPECT_NEAR(std::hypot(a->velocity.x, a->velocity.y), k.powerAtRelease, 1e-6);
        }
    }
}

TEST_F(BowTest, AReleaseWithoutAPressFiresNothing) {
    Bow* bow = addBow();
    harness->mouseDown();
    // An inactive bow is not updated, so charging stays false and the later release has no charge
    // to end.
    bow->active = false;  // this bow does not see the press
    harness->step();
    bow->active = true;
    harness->mouseUp();
    harness->step();
    EXPECT_EQ(arrowsIn(bow), 0);
    EXPECT_FALSE(bow->charging);
}

TEST_F(BowTest, GetPowerRoundsHalfUp) {
    struct Case {
        double power;
        int percent;
    };
    auto* bow = FlxG::make<Bow>(600, 1, 100);
    // The percentage is power / 600 * 100. At 15 it is 2.5 and rounds to 3, at 14.94 it is 2.49
    // and gives 2; likewise 597 is 99.5 and already shows as 100.
    for (const Case& k : {Case{0, 0}, Case{15, 3}, Case{14.94, 2}, Case{3, 1}, Case{2.99, 0},
                          Case{597, 100}, Case{596.94, 99}, Case{600, 100}, Case{300, 50}}) {
        bow->power = k.power;
        EXPECT_EQ(bow->getPower(), k.percent) << k.power;
    }
}

TEST_F(BowTest, FiresFromItsCentreAlongItsAngleAtTheChargedSpeed) {
    Bow* bow = addBow();
    harness->mouseMove(cx(bow), cy(bow) + 100);  // straight down: angle 180
    holdAndRelease(30);
    ASSERT_EQ(arrowsIn(bow), 1);
    const Arrow* a = bow->getArrows()->members[0];
    EXPECT_EQ(a->parent, bow);
    EXPECT_DOUBLE_EQ(a->x, cx(bow));
    EXPECT_DOUBLE_EQ(a->y, cy(bow));
    // The speed is still exactly the charge, with no fall added: the pool joined the state before
    // the bow, so it had its update before this arrow was fired.
    EXPECT_NEAR(a->velocity.y, 300, 1e-9);
    EXPECT_NEAR(a->velocity.x, 0, 1e-9);
    EXPECT_DOUBLE_EQ(a->mass, 8);
}

TEST_F(BowTest, TheFiftyFirstArrowReusesTheFirstEvenInFlight) {
    Bow* bow = addBow(300, 10);
    harness->mouseMove(cx(bow), cy(bow) - 100);  // straight up: arrows stay in the world a while
    for (int shot = 1; shot <= 50; ++shot) {
        harness->mouseDown();
        harness->step();
        // Setting the charge by hand saves a second of holding per shot. The release frame charges
        // once more, but the cap keeps it at 600.
        bow->power = 600;
        harness->mouseUp();
        harness->step();
    }
    ASSERT_EQ(arrowsIn(bow), 50);
    Arrow* first = bow->getArrows()->members[0];
    Arrow* second = bow->getArrows()->members[1];
    ASSERT_TRUE(first->exists);
    // Rising at 600 and losing 8 each frame, the first arrow climbs for 75 frames to about 380 px
    // above the bow. The fifty shots take two frames each, so it is still far above when this is
    // checked.
    EXPECT_LT(first->y, cy(bow) - 100) << "the first arrow is still flying";

    harness->mouseDown();
    harness->step();
    bow->power = 600;
    harness->mouseUp();
    harness->step();
    EXPECT_EQ(arrowsIn(bow), 50);
    EXPECT_DOUBLE_EQ(first->x, cx(bow));
    EXPECT_DOUBLE_EQ(first->y, cy(bow));
    // The full pool hands back its first member and leaves the others in place, so the second
    // arrow must still be away from the bow.
    EXPECT_NE(second->y, cy(bow));
}

class ArrowTest : public EntityFixture {
  protected:
    // The parent is the object the arrow's sounds are heard from: its distance sets their volume,
    // as the last test shows.
    Arrow* addArrow(flixel::FlxObject* parent = nullptr) {
        auto* a = FlxG::make<Arrow>(parent);
        state->add(a);
        return a;
    }
};

TEST_F(ArrowTest, TheBoxLeavesOutTheFeathersAndTheTip) {
    // Loaded just for the picture's full size, so that the box is checked as a trim of the image
    // and not as fixed numbers.
    auto* picture = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/arrow.png");
    auto* bow = FlxG::make<flixel::FlxObject>();
    Arrow* a = addArrow(bow);
    EXPECT_EQ(a->parent, bow);
    EXPECT_DOUBLE_EQ(a->width, picture->width - 13);
    EXPECT_DOUBLE_EQ(a->height, picture->height - 2);
    // Of the 13 columns trimmed, 7 lie left of the box and 6 right of it; of the 2 rows, one is
    // above and one below.
    EXPECT_DOUBLE_EQ(a->offset.x, 7);
    EXPECT_DOUBLE_EQ(a->offset.y, 1);
    EXPECT_TRUE(a->solid());
    EXPECT_EQ(a->allowCollisions, flixel::FlxDirection::ANY);
    EXPECT_FALSE(a->dead);
    EXPECT_FALSE(a->hasHit);
}

TEST_F(ArrowTest, FireSetsVelocityFromAngleAndPower) {
    struct Case {
        double angle, power, vx, vy;
    };
    // This is the sine and cosine of 45 degrees. Speed is power * sin(angle) across and -power *
    // cos(angle) down, so 200 at 45 degrees gives about 141.4 and -141.4.
    const double s = std::sqrt(0.5);
    for (const Case& k :
         {Case{0, 100, 0, -100}, Case{90, 100, 100, 0}, Case{180, 250, 0, 250},
          Case{270, 40, -40, 0}, Case{45, 200, 200 * s, -200 * s}, Case{135, 10, 10 * s, 10 * s}}) {
        Arrow* a = addArrow();
        a->fire(20, 30, k.angle, k.power, 8);
        EXPECT_DOUBLE_EQ(a->x, 20);
        EXPECT_DOUBLE_EQ(a->y, 30);
        EXPECT_DOUBLE_EQ(a->angle, k.angle);
        EXPECT_DOUBLE_EQ(a->mass, 8);
        EXPECT_NEAR(a->velocity.x, k.vx, 1e-9) << k.angle;
        EXPECT_NEAR(a->velocity.y, k.vy, 1e-9) << k.angle;
        // A zero component is the sign of a hit, so a fresh shot may not have one. Along the axes
        // a tiny rounding remainder is enough, far below the 1e-9 tolerance.
        EXPECT_NE(a->velocity.x, 0) << k.angle;
        EXPECT_NE(a->velocity.y, 0) << k.angle;
    }
}

TEST_F(ArrowTest, AnExactlyZeroComponentBecomesOneHundredth) {
    struct Case {
        double angle, power, vx, vy;
    };
    // At -90 the sine is exactly 0; with no power both components are.
    for (const Case& k :
         {Case{-90, 100, -100, 0.01}, Case{0, 0, 0.01, 0.01}, Case{90, 0, 0.01, 0.01}}) {
        Arrow* a = addArrow();
        a->fire(0, 0, k.angle, k.power, 1);
        EXPECT_DOUBLE_EQ(a->velocity.x, k.vx) << k.angle;
        EXPECT_DOUBLE_EQ(a->velocity.y, k.vy) << k.angle;
    }
    Arrow* a = addArrow();
    a->fire(300, 100, -90, 100, 8);
    harness->step();
    EXPECT_FALSE(a->dead) << "it flies rather than sticking at once";
}

TEST_F(ArrowTest, FireResetsARecycledArrow) {
    Arrow* a = addArrow();
    // A stuck arrow leaves these flags set, and the pool may hand the same object out again, so
    // fire has to clear both.
    a->dead = true;
    a->hasHit = true;
    a->fire(10, 10, 90, 100, 8);
    EXPECT_FALSE(a->dead);
    EXPECT_FALSE(a->hasHit);
}

TEST_F(ArrowTest, FallsByItsMassEveryFrameWithTheNoseAlongTheFlight) {
    Arrow* a = addArrow();
    a->fire(100, 300, 60, 300, 8);
    double vx = a->velocity.x;
    double vy = a->velocity.y;
    for (int i = 0; i < 40; ++i) {
        // Each frame moves the arrow by the speed it had before the step and then adds the mass to
        // the fall. The first frame moves y by -150 / 60 = -2.5 and leaves the speed at -142.
        const double x = a->x;
        const double y = a->y;
        harness->step();
        EXPECT_NEAR(a->x - x, vx / 60, 1e-9) << i;
        EXPECT_NEAR(a->y - y, vy / 60, 1e-9) << i;
        vy += 8;
        EXPECT_NEAR(a->velocity.y, vy, 1e-9) << i;
        EXPECT_DOUBLE_EQ(a->velocity.x, vx) << i;
        // The first update replaces the firing angle of 60 with the direction of flight counted
        // from the right, about -28.7 for a speed of (259.8, -142).
        EXPECT_NEAR(a->angle, std::atan2(vy, vx) * DEG, 1e-9) << i;
    }
    EXPECT_GT(a->angle, 0) << "by now it is coming down";
}

TEST_F(ArrowTest, StopsForGoodWhenAComponentBecomesZero) {
    // One stopped component is enough to end the flight: axis 0 stands for a wall on the right,
    // axis 1 for the ground. The update must then clear the other component too.
    for (int axis = 0; axis < 2; ++axis) {
        restart(1);
        Arrow* a = addArrow();
        a->fire(100, 100, 45, 300, 8);
        harness->step(3);
        // What the collision step does: a component stopped against a side it touches.
        (axis == 0 ? a->velocity.x : a->velocity.y) = 0;
        a->touching = axis == 0 ? flixel::FlxDirection::RIGHT : flixel::FlxDirection::DOWN;
        const double angle = a->angle;
        auto sounds = stepCollectingSounds();
        EXPECT_TRUE(a->dead) << axis;
        EXPECT_DOUBLE_EQ(a->velocity.x, 0) << axis;
        EXPECT_DOUBLE_EQ(a->velocity.y, 0) << axis;
        EXPECT_EQ(count(sounds, HIT), 1) << axis;
        sounds = stepCollectingSounds(30);
        EXPECT_EQ(count(sounds, HIT), 0) << axis;
        EXPECT_DOUBLE_EQ(a->angle, angle) << "a stuck arrow does not turn";
        const double restX = a->x;
        const double restY = a->y;
        // Neither the remaining speed nor the mass may move the arrow once it is stuck.
        harness->step(10);
        EXPECT_DOUBLE_EQ(a->x, restX);
        EXPECT_DOUBLE_EQ(a->y, restY);
        EXPECT_TRUE(a->exists) << "stuck arrows stay";
    }
}

TEST_F(ArrowTest, SticksInAWallItFliesInto) {
    Arrow* a = addArrow();
    auto* wall = FlxG::make<flixel::FlxObject>(400, 0, 32, 480);
    // An immovable wall gives no ground, so its face stays at 400 and the arrow takes the whole
    // correction.
    wall->immovable = true;
    state->add(wall);
    // The collision sets the arrow's horizontal speed to zero, which the arrow's own update then
    // takes as a hit.
    state->beforeMembers = [a, wall] { FlxG::collide(a, wall); };
    a->fire(300, 100, 90, 400, 8);
    int frames = 0;
    // At 400 / 60, about 6.7 px a frame, the wall is less than 15 frames away; the limit ends the
    // loop if the arrow never sticks.
    while (!a->dead && frames < 60) {
        harness->step();
        ++frames;
    }
    ASSERT_TRUE(a->dead);
    EXPECT_NEAR(a->x + a->width, 400, 0.5) << "stopped at the wall's face";
    const double x = a->x;
    const double y = a->y;
    harness->step(20);
    EXPECT_DOUBLE_EQ(a->x, x);
    EXPECT_DOUBLE_EQ(a->y, y);
}

TEST_F(ArrowTest, LeavingLeftRightOrBottomKillsButTheTopDoesNot) {
    struct Case {
        const char* name;
        double x, y;
        bool killed;
    };
    FlxG::worldBounds = flixel::FlxRect(0, 0, 640, 480);
    const double w = FlxG::make<Arrow>(nullptr)->width;
    // The left side counts from the arrow's right end: at -w - 1 the whole box is outside, at -w +
    // 1 one pixel is still in. On the right and at the bottom its x and y are compared with 640
    // and 480.
    for (const Case& k : {Case{"left", -w - 1, 200, true}, Case{"left edge", -w + 1, 200, false},
                          Case{"right", 641, 200, true}, Case{"right edge", 639, 200, false},
                          Case{"bottom", 300, 481, true}, Case{"top", 300, -500, false}}) {
        Arrow* a = addArrow();
        a->fire(k.x, k.y, 90, 0.6, 0);  // crawls right by 1/100 px per frame
        harness->step();
        EXPECT_EQ(!a->exists, k.killed) << k.name;
        if (!k.killed) {
            EXPECT_FALSE(a->dead) << k.name;
        }
    }
}

TEST_F(ArrowTest, AnArrowShotOverTheTopComesBack) {
    FlxG::worldBounds = flixel::FlxRect(0, 0, 640, 480);
    Arrow* a = addArrow();
    // Ten degrees off vertical gives about 104 across and -591 up. The arrow passes y = 400 on its
    // way down after some 179 frames, near x = 611, still inside the right edge at 640.
    a->fire(300, 50, 10, 600, 8);
    double highest = a->y;
    for (int i = 0; i < 300 && a->exists; ++i) {
        harness->step();
        highest = std::min(highest, a->y);
        // Stopping here keeps the arrow above the bottom edge at 480, past which it would be
        // removed and the check on exists would fail.
        if (a->y > 400) {
            break;
        }
    }
    EXPECT_LT(highest, 0) << "it did leave over the top";
    EXPECT_TRUE(a->exists);
    EXPECT_GT(a->y, 0);
}

TEST_F(ArrowTest, SoundsAreHeardFromTheBowWithinTheirRadius) {
    struct Case {
        double distance;
        bool releaseHeard, hitHeard;
    };
    // The release carries 400 px, the hit 800 px.
    for (const Case& k : {Case{0, true, true}, Case{200, true, true}, Case{500, false, true},
                          Case{900, false, false}}) {
        restart(1);
        auto* listener = FlxG::make<flixel::FlxObject>(100 + k.distance, 100);
        Arrow* a = addArrow(listener);
        FlxG::sound.startedThisFrame.clear();
        a->fire(100, 100, 45, 300, 8);
        ASSERT_EQ(count(FlxG::sound.startedThisFrame, RELEASE), 1);
        const double releaseVolume = FlxG::sound.startedThisFrame[0].volume;
        EXPECT_EQ(releaseVolume > 0, k.releaseHeard) << k.distance;
        // Volume falls in a straight line to zero at 400 px: 200 px away gives 0.5, and 500 px
        // would give -0.25, held at 0.
        EXPECT_NEAR(releaseVolume, std::max(0.0, 1 - k.distance / 400), 1e-9);

        harness->step();
        // The frame just flown has moved the arrow, so it is put back to make the distance to the
        // listener k.distance again. Zero speed, the touched side and a matching last.x then
        // imitate an arrow halted by a wall.
        a->x = 100;
        a->y = 100;
        a->velocity.x = 0;
        a->touching = flixel::FlxDirection::RIGHT;
        a->last.x = 100;
        const auto sounds = stepCollectingSounds();
        ASSERT_EQ(count(sounds, HIT), 1) << k.distance;
        EXPECT_EQ(sounds.back().volume > 0, k.hitHeard) << k.distance;
    }
}

}  // namespace
