/*
 * Checks the pieces around winning a level: the crown to take, the throne, the pointer that leads
 * back to the spawn, and the spawn itself, drawn as a horse. Objects come from FlxG::make and act
 * only once they are added to the state and stepped. Taking the crown goes through
 * PlayRules::touchCrown, which joins crown, player and pointer in one call; the pointer tests then
 * check its angle and place against plain trigonometry. Positions are top-left corners while
 * directions run between pivots, so many expected numbers carry half-size corrections.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/math/FlxRandom.h"
#include "game/entities/Character.h"
#include "game/entities/Crown.h"
#include "game/entities/Spawn.h"
#include "game/entities/Throne.h"
#include "game/entities/WinPointer.h"
#include "game/rules/PlayRules.h"
#include "support/AnimationTable.h"
#include "support/EntityFixture.h"
#include "support/RandomRolls.h"

using flixel::FlxG;
using velmoor::Crown;
using velmoor::Spawn;
using velmoor::WinPointer;

namespace {

const std::string CROWN_GET = "assets/sounds/crown_get.mp3";

// Stands in for the player: a 14 x 30 figure whose pivot, like the player's, is its centre.
class Figure : public velmoor::Character {
  public:
    // Vertical acceleration is cleared after the base constructor has run, so nothing pulls the
    // figure down from the height a test gives it.
    Figure(double atX, double atY) : Character(atX, atY) {
        loadGraphic("assets/images/player.png", true, 14, 30);
        acceleration.y = 0;
    }
};

// Adds nothing of its own; the tests work with the state and harness of EntityFixture.
class GoalTest : public EntityFixture {};

TEST_F(GoalTest, TheCrownTwinklesUntilTaken) {
    auto* c = FlxG::make<Crown>(300, 120);
    EXPECT_DOUBLE_EQ(c->x, 300);
    EXPECT_DOUBLE_EQ(c->y, 120);
    EXPECT_DOUBLE_EQ(c->width, 16);
    EXPECT_DOUBLE_EQ(c->height, 32);
    EXPECT_FALSE(c->isTaken());
    EXPECT_EQ(c->animation.name(), "twinkle");
    EXPECT_EQ(c->frame(), 0);
    expectAnimations(*c, {{"twinkle", {0, 1, 2, 3}, 8, true}, {"gone", {4}, 8, false}});
}

TEST_F(GoalTest, TouchingTheCrownTakesItOnceWithItsSoundAtHalfVolume) {
    auto* c = FlxG::make<Crown>(300, 120);
    state->add(c);
    // The figure covers 305 to 319 across and 125 to 155 down, the crown 300 to 316 and 120 to
    // 152, so they overlap from the first frame.
    auto* p = FlxG::make<Figure>(305, 125);
    auto* pointer = FlxG::make<WinPointer>(FlxG::make<Spawn>(0, 0, 14, 30), p);
    state->add(pointer);
    // The play state's rule, run before the members on every frame.
    state->beforeMembers = [&] { PlayRules::touchCrown(*c, *p, *pointer); };
    EXPECT_FALSE(pointer->visible);
    // The overlap lasts through all 90 steps and the rule runs in each, so a single sound shows
    // that a taken crown is not taken again.
    const auto sounds = stepCollectingSounds(90);
    EXPECT_EQ(count(sounds, CROWN_GET), 1);
    // Must stop the test on failure, since the next line reads sounds[0].
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(sounds[0].volume, 0.5);
    EXPECT_TRUE(c->isTaken());
    EXPECT_EQ(c->animation.name(), "gone");
    EXPECT_EQ(c->frame(), 4);
    EXPECT_TRUE(pointer->visible);
    EXPECT_DOUBLE_EQ(c->x, 300) << "the crown stays where it is";
}

TEST_F(GoalTest, TheThroneIsItsPicture) {
    // The expected size is read from the picture itself, so the test holds for a redrawn throne of
    // another size.
    auto* picture = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/throne.png");
    auto* t = FlxG::make<velmoor::Throne>(48, 64);
    EXPECT_DOUBLE_EQ(t->x, 48);
    EXPECT_DOUBLE_EQ(t->y, 64);
    EXPECT_DOUBLE_EQ(t->width, picture->width);
    EXPECT_DOUBLE_EQ(t->height, picture->height);
}

TEST_F(GoalTest, ThePointerIsHiddenAndRunsBackwardsThroughItsFrames) {
    auto* s = FlxG::make<Spawn>(0, 0, 10, 10);
    auto* p = FlxG::make<Figure>(0, 0);
    auto* w = FlxG::make<WinPointer>(s, p);
    EXPECT_EQ(w->spawn, s);
    EXPECT_EQ(w->player, p);
    EXPECT_FALSE(w->visible);
    EXPECT_DOUBLE_EQ(w->width, 11);
    EXPECT_DOUBLE_EQ(w->height, 11);
    EXPECT_DOUBLE_EQ(w->origin.x, 5.5);
    EXPECT_DOUBLE_EQ(w->origin.y, 5.5);
    EXPECT_EQ(w->animation.name(), "go");
    // The animation starts at the first entry of its list, which is frame 5, not frame 0.
    EXPECT_EQ(w->frame(), 5);
    expectAnimations(*w, {{"go", {5, 4, 3, 2, 1, 0}, 8, true}});
    // Enabling twice must leave the pointer visible; a toggle would hide it again.
    w->enable();
    w->enable();
    EXPECT_TRUE(w->visible);
}

TEST_F(GoalTest, ThePointerSitsThirtyPixelsFromThePlayerTowardTheSpawn) {
    struct Case {
        const char* name;
        double dx, dy;  // from the player's pivot to the spawn's pivot
        double angle;
    };
    // Angles are in degrees with y growing downwards, so a spawn above gives -90 and one below
    // gives 90.
    for (const Case& k : {Case{"above", 0, -200, -90}, Case{"right", 150, 0, 0},
                          Case{"below", 0, 80, 90}, Case{"left", -300, 0, 180},
                          Case{"down-right", 40, 40, 45}, Case{"up-left", -10, -10, -135}}) {
        restart(1);
        auto* p = FlxG::make<Figure>(200, 200);
        // The spawn's pivot is the centre of its 44 x 32 picture, not of its box.
        auto* s = FlxG::make<Spawn>(p->x + p->origin.x + k.dx - 22, p->y + p->origin.y + k.dy - 16,
                                    14, 30);
        auto* w = FlxG::make<WinPointer>(s, p);
        state->add(w);
        harness->step();
        EXPECT_NEAR(w->angle, k.angle, 1e-9) << k.name;
        const double r = k.angle * std::acos(-1.0) / 180;
        // The 30 pixels are counted from the player's x and y, not from its pivot. At 45 degrees
        // both coordinates come to about 221.2.
        EXPECT_NEAR(w->x, 200 + std::cos(r) * 30, 1e-9) << k.name;
        EXPECT_NEAR(w->y, 200 + std::sin(r) * 30, 1e-9) << k.name;
        // The distance does not shrink near the spawn: in "up-left" the spawn's pivot is only
        // about 14 pixels away, yet the pointer still sits 30 out.
        EXPECT_NEAR(std::hypot(w->x - p->x, w->y - p->y), 30, 1e-9) << k.name;
        EXPECT_FALSE(w->visible) << "placed even while hidden";
    }
}

TEST_F(GoalTest, ThePointerFollowsAMovingPlayer) {
    // This gives the spawn the pivot (607, 215), the same as a figure at (600, 200) has, so the
    // vertical difference to the player is zero.
    auto* s = FlxG::make<Spawn>(600 - 22 + 7, 200 - 16 + 15, 14, 30);  // straight right
    auto* p = FlxG::make<Figure>(100, 200);
    auto* w = FlxG::make<WinPointer>(s, p);
    state->add(w);
    for (double x : {100.0, 250.0, 400.0}) {
        p->x = x;
        harness->step();
        EXPECT_NEAR(w->angle, 0, 1e-9);
        EXPECT_NEAR(w->x, x + 30, 1e-9);
        EXPECT_NEAR(w->y, 200, 1e-9);
    }
    // The player's pivot is now at 707, beyond the spawn's 607, so the pointer lands at 700 - 30 =
    // 670.
    p->x = 700;  // past the spawn: now it points back left
    harness->step();
    EXPECT_NEAR(w->angle, 180, 1e-9);
    EXPECT_NEAR(w->x, 670, 1e-9);
}

TEST_F(GoalTest, TheSpawnsBoxIsTheMapRectangleNotTheHorse) {
    auto* s = FlxG::make<Spawn>(64, 320, 14, 30);
    EXPECT_DOUBLE_EQ(s->x, 64);
    EXPECT_DOUBLE_EQ(s->y, 320);
    EXPECT_DOUBLE_EQ(s->width, 14);
    EXPECT_DOUBLE_EQ(s->height, 30);
    EXPECT_EQ(s->frameWidth, 44);
    EXPECT_EQ(s->frameHeight, 32);
    EXPECT_DOUBLE_EQ(s->offset.x, 0);
    EXPECT_DOUBLE_EQ(s->offset.y, 0);
    EXPECT_EQ(s->animation.name(), "still");
    EXPECT_EQ(s->frame(), 0);
    expectAnimations(
        *s, {{"eat", {0, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 0}, 3, false}, {"still", {0}, 8, false}});
    EXPECT_DOUBLE_EQ(s->width, 14) << "playing never touches the box";

    // The spawn's box spans 64 to 78 and its picture 64 to 108. The first figure starts at 70 and
    // meets the box; the second starts at 84, over the picture alone.
    auto* inside = FlxG::make<Figure>(70, 330);
    auto* onTheHorseOnly = FlxG::make<Figure>(64 + 20, 320);
    EXPECT_TRUE(FlxG::overlap(s, inside));
    EXPECT_FALSE(FlxG::overlap(s, onTheHorseOnly)) << "inside the picture but outside the box";
}

TEST_F(GoalTest, TheHorseGrazesOnARollOfOneAndIsNotInterrupted) {
    // Two rolls of 1 while the first 4-second graze is still running.
    const RandomRolls rolls = RandomRolls::find(1000, 40, 200);
    ASSERT_NE(rolls.seed, 0u);
    auto* s = FlxG::make<Spawn>(100, 100, 14, 30);
    state->add(s);
    // Seeded after the spawn is made and added, so the sequence of rolls begins with the first
    // step below.
    FlxG::random.setSeed(rolls.seed);
    harness->step(rolls.first);
    EXPECT_EQ(s->animation.name(), "still");
    harness->step();
    ASSERT_EQ(s->animation.name(), "eat");
    EXPECT_EQ(s->animation.curAnim()->frames,
              (std::vector<int>{0, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 0}));
    // Brings the total to rolls.second steps, so the next single step is the one that makes the
    // second roll.
    harness->step(rolls.second - rolls.first - 1);
    const int before = s->animation.curAnim()->curFrame;
    // The graze must have left its first frame by now, or a restart could not be told from going
    // on.
    EXPECT_GT(before, 0);
    harness->step();  // the second roll
    EXPECT_GE(s->animation.curAnim()->curFrame, before) << "a running graze goes on";
    // 12 frames at 3 per second: over 4 s after the first roll, whatever the second did.
    harness->step(240 - (rolls.second - rolls.first) + 2);
    // 242 steps have passed since the first roll, just over the graze's 240. Had the second roll
    // restarted it, it would still be running.
    EXPECT_TRUE(s->animation.finished());
    EXPECT_EQ(s->frame(), 0) << "it ends on the still picture";
}

}  // namespace
