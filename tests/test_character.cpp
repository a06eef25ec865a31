/*
 * Checks how a character moves, jumps and carries an arm, frame by frame. An update damps the
 * horizontal speed, applies the motion and then, in the Walker used here, calls move(), so a speed
 * set in move() takes effect in the next frame. Tests of movement add a Walker to the fixture's
 * state and step the harness; tests of a single call, such as jump() or pickupArm(), use a bare
 * Character and read the result at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "game/entities/Arm.h"
#include "game/entities/Character.h"
#include "game/entities/Sword.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using velmoor::Arm;
using velmoor::Character;

namespace {

// One harness update in seconds; the distances expected per frame rest on it.
constexpr double DT = 1.0 / 60;
// What one frame of gravity does to a body starting the frame at rest.
constexpr double GRAVITY_DRIFT = Character::GRAVITY * DT * DT / 2;

// A character steered like the real ones: base update, then its own move at the end.
class Walker : public Character {
  public:
    Walker(double atX, double atY) : Character(atX, atY) { setSize(14, 30); }
    bool pushing = false;
    double push = 200;
    int moves = 0;

    void update(double elapsed) override {
        // The order matters: the base update moves the body with the speed left by the previous
        // frame, and move() then clamps the new position and sets the speed for the next one.
        Character::update(elapsed);
        move(elapsed);
    }
    void move(double elapsed) override {
        ++moves;
        if (pushing) {
            velocity.x = push;
        }
        Character::move(elapsed);
    }
};

class CharacterTest : public EntityFixture {
  protected:
    Walker* addWalker(double x, double y) {
        auto* w = FlxG::make<Walker>(x, y);
        state->add(w);
        return w;
    }
};

TEST_F(CharacterTest, ConstructionGivesGravityAndNothingElse) {
    auto* c = FlxG::make<Character>(12.5, 40);
    EXPECT_DOUBLE_EQ(c->x, 12.5);
    EXPECT_DOUBLE_EQ(c->y, 40);
    EXPECT_DOUBLE_EQ(c->acceleration.y, 627.2);
    EXPECT_DOUBLE_EQ(c->acceleration.x, 0);
    EXPECT_DOUBLE_EQ(c->drag.x, 0);
    EXPECT_FALSE(c->jumping);
    EXPECT_FALSE(c->ignoreGravity);
    EXPECT_EQ(c->getArm(), nullptr);
}

TEST_F(CharacterTest, SteadyPushOf200TravelsOneHundredPixelsPerSecond) {
    Walker* w = addWalker(100, 100);
    w->pushing = true;
    harness->step();  // the first move sets the speed after this frame's motion step
    const double start = w->x;
    EXPECT_DOUBLE_EQ(start, 100);
    // Each update halves the 200 set by the previous move() before it moves the body, so a frame
    // covers 100 / 60, about 1.667 px.
    for (int i = 1; i <= 60; ++i) {
        const double before = w->x;
        harness->step();
        EXPECT_NEAR(w->x - before, 100 * DT, 1e-9) << "frame " << i;
    }
    EXPECT_NEAR(w->x - start, 100, 1e-9);
}

TEST_F(CharacterTest, AfterReleaseTheVelocityHalvesEveryFrameWithoutReachingZero) {
    Walker* w = addWalker(100, 100);
    w->pushing = true;
    harness->step(5);
    w->pushing = false;
    double expected = 200;
    for (int i = 1; i <= 40; ++i) {
        const double before = w->x;
        expected /= 2;
        harness->step();
        // Halving only lowers a double's exponent, so the comparison can be exact. After 40 frames
        // 200 / 2^40, about 1.8e-10, is left.
        EXPECT_DOUBLE_EQ(w->velocity.x, expected) << "frame " << i;
        EXPECT_NEAR(w->x - before, expected * DT, 1e-9) << "frame " << i;
    }
    EXPECT_NE(w->velocity.x, 0);
}

TEST_F(CharacterTest, DampingHalvesLeftwardSpeedAndLeavesZeroAlone) {
    Walker* w = addWalker(300, 100);
    w->velocity.x = -64;
    harness->step();
    EXPECT_DOUBLE_EQ(w->velocity.x, -32);
    w->velocity.x = 0;
    harness->step();
    EXPECT_DOUBLE_EQ(w->velocity.x, 0);
    // The comparison above takes -0.0 for 0, so the sign is looked at separately.
    EXPECT_FALSE(std::signbit(w->velocity.x));
}

TEST_F(CharacterTest, JumpLiftsFourPixelsAndSetsTheSpeed) {
    auto* c = FlxG::make<Character>(50, 200);
    // Up is negative y. The lift is applied inside the call, 200 - 4 = 196, without waiting for an
    // update.
    c->jump(250);
    EXPECT_DOUBLE_EQ(c->y, 196);
    EXPECT_DOUBLE_EQ(c->velocity.y, -250);
    EXPECT_TRUE(c->jumping);
}

TEST_F(CharacterTest, JumpIsRefusedWhileJumpingOrIgnoringGravity) {
    struct Case {
        const char* name;
        bool jumping;
        bool ignoreGravity;
    };
    for (const Case& k : {Case{"jumping", true, false}, Case{"on a ladder", false, true},
                          Case{"both", true, true}}) {
        auto* c = FlxG::make<Character>(50, 200);
        c->jumping = k.jumping;
        c->ignoreGravity = k.ignoreGravity;
        // An accepted jump would overwrite this with -250, so 17 afterwards shows that the call
        // changed nothing.
        c->velocity.y = 17;
        c->jump(250);
        EXPECT_DOUBLE_EQ(c->y, 200) << k.name;
        EXPECT_DOUBLE_EQ(c->velocity.y, 17) << k.name;
        EXPECT_EQ(c->jumping, k.jumping) << k.name;
    }
}

TEST_F(CharacterTest, JumpingClearsOnlyOnAFrameThatStartsAtRestVertically) {
    Walker* w = addWalker(50, 200);
    w->jump(250);
    harness->step();
    EXPECT_TRUE(w->jumping);  // still rising
    w->velocity.y = 0;        // what landing does
    harness->step();
    EXPECT_FALSE(w->jumping);
}

TEST_F(CharacterTest, HeadBumpLetsASecondJumpStartInMidAir) {
    // The ceiling's underside is at 40 + 20 = 60. From 70 the jump lifts the walker to 66, still
    // clear of it, so the contact comes from the motion and not from the lift.
    Walker* w = addWalker(100, 70);
    auto* ceiling = FlxG::make<flixel::FlxObject>(60, 40, 100, 20);
    ceiling->immovable = true;
    state->add(ceiling);
    state->beforeMembers = [w, ceiling] { FlxG::collide(w, ceiling); };
    w->acceleration.y = 0;  // hold still until the jump, nothing below to stand on
    harness->step();
    w->acceleration.y = Character::GRAVITY;
    w->jump(250);
    ASSERT_TRUE(w->jumping);

    // The separation zeroes the vertical speed at the ceiling; that frame's update then ends
    // the jump, with no floor anywhere below.
    int frames = 0;
    // The collision runs ahead of the members, so the speed is zeroed early in an update and that
    // same update clears the jump. The cap of 30 ends the loop if the ceiling is missed.
    while (w->jumping && frames < 30) {
        harness->step();
        ++frames;
    }
    ASSERT_FALSE(w->jumping) << "the jump never reached the ceiling";
    EXPECT_GT(frames, 1);
    EXPECT_NEAR(w->y, 60, 1) << "stopped at the ceiling's underside";
    EXPECT_LT(w->y, 70);
    const double y = w->y;
    w->jump(250);
    EXPECT_TRUE(w->jumping);
    EXPECT_DOUBLE_EQ(w->velocity.y, -250);
    EXPECT_DOUBLE_EQ(w->y, y - 4);
}

TEST_F(CharacterTest, IgnoringGravityCancelsFallingButStillDriftsOneFrameOfGravity) {
    Walker* w = addWalker(100, 100);
    w->ignoreGravity = true;
    w->velocity.y = 300;
    for (int i = 0; i < 5; ++i) {
        const double before = w->y;
        harness->step();
        // The speed is zeroed before each motion step, so the 300 has no effect, but gravity still
        // acts within the step: 627.2 / 7200, about 0.087 px. It does not build up from frame to
        // frame.
        EXPECT_NEAR(w->y - before, GRAVITY_DRIFT, 1e-9) << "frame " << i;
    }
}

TEST_F(CharacterTest, MoveClampsNegativeCoordinatesOnly) {
    struct Case {
        double x, y, wantX, wantY;
    };
    // Each axis is clamped by itself, and 700, 500 passes unchanged: move() sets no upper bound.
    for (const Case& k : {Case{-5, 10, 0, 10}, Case{10, -3, 10, 0}, Case{-1, -1, 0, 0},
                          Case{700, 500, 700, 500}, Case{0, 0, 0, 0}}) {
        auto* c = FlxG::make<Character>(k.x, k.y);
        c->move(DT);
        EXPECT_DOUBLE_EQ(c->x, k.wantX) << k.x << "," << k.y;
        EXPECT_DOUBLE_EQ(c->y, k.wantY) << k.x << "," << k.y;
    }
}

TEST_F(CharacterTest, MoveBringsTheArmToTheCornerWithTheArmsOwnOffset) {
    auto* c = FlxG::make<Character>(-20, 33);
    auto* arm = FlxG::make<Arm>();
    c->pickupArm(arm);
    c->move(DT);
    EXPECT_DOUBLE_EQ(arm->x, 0);  // placed after the clamp
    EXPECT_DOUBLE_EQ(arm->y, 33);

    auto* sword = FlxG::make<velmoor::Sword>();
    c->pickupArm(sword);
    c->x = 40;
    c->move(DT);
    // The sword sits 5 px right of the corner and 8 px above it: 40 + 5 = 45 and 33 - 8 = 25. An
    // arm still carried would have followed to x 40.
    EXPECT_DOUBLE_EQ(sword->x, 45);
    EXPECT_DOUBLE_EQ(sword->y, 25);
    EXPECT_DOUBLE_EQ(arm->x, 0) << "the dropped arm is no longer carried";
}

TEST_F(CharacterTest, PickupArmSwapsTheArmInTheStateWithoutKillingTheOldOne) {
    auto* c = FlxG::make<Character>(10, 10);
    auto* first = FlxG::make<Arm>();
    auto* second = FlxG::make<Arm>();
    c->pickupArm(first);
    EXPECT_EQ(c->getArm(), first);
    EXPECT_TRUE(state->contains(first));
    c->pickupArm(second);
    EXPECT_EQ(c->getArm(), second);
    EXPECT_FALSE(state->contains(first));
    EXPECT_TRUE(state->contains(second));
    EXPECT_TRUE(first->exists);
    EXPECT_TRUE(first->alive);

    // The dropped arm stops being updated: moving it by velocity shows whether it still runs.
    first->velocity.x = 60;
    second->velocity.x = 60;
    // The character was not added to the state, so no move() puts the arms back during this step.
    // At 60 px/s one update is 1 px.
    harness->step();
    EXPECT_DOUBLE_EQ(first->x, 0);
    EXPECT_NEAR(second->x, 1, 1e-9);
}

TEST_F(CharacterTest, ArmDefaultsToTheSwordPictureAndSitsExactlyAtTheCorner) {
    auto* arm = FlxG::make<Arm>();
    EXPECT_DOUBLE_EQ(arm->x, 0);
    EXPECT_DOUBLE_EQ(arm->y, 0);
    auto* sword = FlxG::make<velmoor::Sword>();
    EXPECT_DOUBLE_EQ(arm->width, sword->width);
    EXPECT_DOUBLE_EQ(arm->height, sword->height);
    arm->setPosition(3, 4);
    EXPECT_DOUBLE_EQ(arm->x, 3);
    EXPECT_DOUBLE_EQ(arm->y, 4);
    arm->setPosition();
    EXPECT_DOUBLE_EQ(arm->x, 0);
    EXPECT_DOUBLE_EQ(arm->y, 0);
}

}  // namespace
