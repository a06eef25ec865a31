/*
 * Checks how a guard notices the player, chases, takes damage and dies, and how the sword it holds
 * follows along. Most guard tests build a player and a guard, step the game frame by frame through
 * the fixture, and move the player by hand in between, so the distance and side the guard reacts
 * to are set by the test. The guard steers the sword: its chase direction shows up in the sword's
 * spin, and its death ends the sword too. The closing tests drive a sword alone to pin down its
 * spin and its offset from the holder.
 */
#include <gtest/gtest.h>

#include <string>

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"
#include "game/entities/Sword.h"
#include "support/AnimationTable.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using velmoor::Enemy;
using velmoor::Player;
using velmoor::Sword;

namespace {

const std::string HEY = "assets/sounds/enemy_hey.mp3";

class EnemyTest : public EntityFixture {
  protected:
    // The player is not added to the state, so it stays exactly where the test puts it.
    Player* makePlayer(double x, double y) { return FlxG::make<Player>(x, y); }

    // As the level loader does it: the guard joins the state, then picks up a new sword.
    Enemy* makeGuard(Player* player, double x, double y, Sword** sword = nullptr) {
        // The y passed in is not where the guard ends up: construction takes 40 off, so tests
        // passing 240 get a guard at y 200, level with a player at 200.
        auto* g = FlxG::make<Enemy>(player, x, y);
        state->add(g);
        auto* s = FlxG::make<Sword>();
        g->pickupArm(s);
        if (sword != nullptr) {
            *sword = s;
        }
        return g;
    }
    // A guard standing still in the air: no floor in these tests, so gravity is switched off.
    Enemy* makeStandingGuard(Player* player, double x, double y, Sword** sword = nullptr) {
        Enemy* g = makeGuard(player, x, y, sword);
        // Must follow construction, which sets 627.2. A falling guard would change its distance to
        // the player on every step and upset the cases close to the limit.
        g->acceleration.y = 0;
        return g;
    }
};

TEST_F(EnemyTest, ConstructionPlacesTheGuardFortyPixelsUpWithTenHealth) {
    Player* p = makePlayer(0, 0);
    auto* g = FlxG::make<Enemy>(p, 120, 300);
    EXPECT_DOUBLE_EQ(g->x, 120);
    EXPECT_DOUBLE_EQ(g->y, 260);
    EXPECT_DOUBLE_EQ(g->health, 10);
    EXPECT_FALSE(g->detected);
    EXPECT_EQ(g->tobbPointer, p);
    EXPECT_DOUBLE_EQ(g->width, 14);
    EXPECT_DOUBLE_EQ(g->height, 30);
    EXPECT_EQ(g->animation.name(), "idle");
    EXPECT_DOUBLE_EQ(g->acceleration.y, 627.2);
    ASSERT_NE(g->heySound, nullptr);
    EXPECT_FALSE(g->heySound->playing());
    EXPECT_EQ(g->heySound->path(), HEY);
    EXPECT_FALSE(g->heySound->looped);
    expectAnimations(*g, {{"walk", {0, 1, 2, 3}, 10, true}, {"idle", {4, 5, 6, 7}, 5, true}});
}

// Both guard and player sit around (200, 200), so dx and dy are the exact offset. 30,40 gives
// exactly 50 and is not noticed, while 29.9,40 gives about 49.94 and is. The pair also shows that
// the straight-line distance counts, not each axis alone.
TEST_F(EnemyTest, DetectionNeedsADistanceStrictlyBelowFifty) {
    struct Case {
        double dx, dy;
        bool detected;
    };
    for (const Case& k :
         {Case{49.9, 0, true}, Case{50, 0, false}, Case{50.1, 0, false}, Case{-49.9, 0, true},
          Case{30, 40, false}, Case{29.9, 40, true}, Case{0, -49.99, true}, Case{400, 0, false}}) {
        restart(1);
        Player* p = makePlayer(200 + k.dx, 200 + k.dy);
        Enemy* g = makeStandingGuard(p, 200, 240);
        const auto sounds = stepCollectingSounds();
        EXPECT_EQ(g->detected, k.detected) << k.dx << "," << k.dy;
        EXPECT_EQ(count(sounds, HEY), k.detected ? 1 : 0) << k.dx << "," << k.dy;
        EXPECT_EQ(g->heySound->playing(), k.detected) << k.dx << "," << k.dy;
    }
}

TEST_F(EnemyTest, TheShoutPlaysOnceAndTheChaseNeverEnds) {
    Player* p = makePlayer(230, 200);
    Enemy* g = makeStandingGuard(p, 200, 240);
    auto sounds = stepCollectingSounds();
    ASSERT_TRUE(g->detected);
    EXPECT_EQ(count(sounds, HEY), 1);
    // Away and back again, many times: no second shout, and the chase goes on however far.
    for (int round = 0; round < 3; ++round) {
        p->x = g->x + 1000;
        sounds = stepCollectingSounds(30);
        EXPECT_EQ(count(sounds, HEY), 0);
        EXPECT_TRUE(g->detected);
        EXPECT_DOUBLE_EQ(g->velocity.x, 200);
        EXPECT_EQ(g->animation.name(), "walk");
        // Five pixels is well inside the detection range, where a guard that forgot its first
        // shout would shout again.
        p->x = g->x + 5;
        sounds = stepCollectingSounds(5);
        EXPECT_EQ(count(sounds, HEY), 0);
    }
}

// The guards stand 5 and 45 pixels from the player, both under 50, so both shout on the same step
// and only the distance differs.
TEST_F(EnemyTest, TheShoutIsQuieterFromFurtherAway) {
    Player* p = makePlayer(200, 200);
    Enemy* nearGuard = makeStandingGuard(p, 195, 240);
    Enemy* farGuard = makeStandingGuard(p, 155, 240);
    harness->step();
    ASSERT_TRUE(nearGuard->detected);
    ASSERT_TRUE(farGuard->detected);
    const double nearVolume = nearGuard->heySound->getActualVolume();
    const double farVolume = farGuard->heySound->getActualVolume();
    EXPECT_GT(nearVolume, farVolume);
    EXPECT_LT(nearVolume, 1.0);
    EXPECT_GT(farVolume, 0.0);
}

TEST_F(EnemyTest, AGuardHitBeforeNoticingNeverShouts) {
    Player* p = makePlayer(500, 200);
    Sword* sword = nullptr;
    Enemy* g = makeStandingGuard(p, 200, 240, &sword);
    harness->step();
    // The step before ran with the player 300 pixels off, so the guard is still unaware here. The
    // hit takes health from 10 to -110, and only then does the player come within 5 pixels.
    g->getHit(120);
    p->x = 205;
    const auto sounds = stepCollectingSounds(60);
    EXPECT_FALSE(g->detected);
    EXPECT_EQ(count(sounds, HEY), 0);
    EXPECT_FALSE(g->heySound->playing());
    EXPECT_EQ(g->animation.name(), "idle");
    EXPECT_EQ(sword->spinDir, "none");
}

TEST_F(EnemyTest, ChasesTowardThePlayerWithTheSwordSpinningThatWay) {
    Player* p = makePlayer(230, 200);
    Sword* sword = nullptr;
    Enemy* g = makeStandingGuard(p, 200, 240, &sword);
    harness->step();
    ASSERT_TRUE(g->detected);
    EXPECT_DOUBLE_EQ(g->velocity.x, 200);
    EXPECT_GT(g->scale.x, 0);
    EXPECT_EQ(sword->spinDir, "right");
    EXPECT_DOUBLE_EQ(sword->x, g->x + 5);
    EXPECT_DOUBLE_EQ(sword->y, g->y - 8);
    double angle = sword->angle;
    double x = g->x;
    harness->step();
    EXPECT_DOUBLE_EQ(sword->angle, angle + 30);
    // Undamped, 200 pixels a second would be about 3.33 pixels in one frame at 60 a second; the
    // guard moves about 1.67.
    EXPECT_NEAR(g->x - x, 100.0 / 60, 1e-9);  // 200 halved by the damping

    // 300 pixels is far outside the detection range, so the turn also relies on the guard staying
    // alerted.
    p->x = g->x - 300;  // now on the left
    angle = sword->angle;
    harness->step();
    EXPECT_DOUBLE_EQ(g->velocity.x, -200);
    EXPECT_LT(g->scale.x, 0);
    EXPECT_EQ(g->animation.name(), "walk");
    EXPECT_EQ(sword->spinDir, "left");
    EXPECT_DOUBLE_EQ(sword->angle, angle - 30);
}

TEST_F(EnemyTest, LevelWithThePlayerTheGuardIdlesAndItsSwordStops) {
    Player* p = makePlayer(220, 200);
    Sword* sword = nullptr;
    Enemy* g = makeStandingGuard(p, 200, 240, &sword);
    harness->step(3);
    ASSERT_TRUE(g->detected);
    ASSERT_EQ(sword->spinDir, "right");
    // Leftover chase speed would carry the guard off the player's x during the step. For the same
    // reason the player is lined up again before each step below.
    g->velocity.x = 0;
    const double angle = sword->angle;
    for (int i = 0; i < 5; ++i) {
        p->x = g->x;
        harness->step();
        EXPECT_EQ(g->animation.name(), "idle");
        EXPECT_EQ(sword->spinDir, "none");
        EXPECT_DOUBLE_EQ(sword->angle, angle);
        EXPECT_TRUE(g->detected);
    }
}

TEST_F(EnemyTest, ABeatenGuardFallsAndIsKilledOnTheFirstUpdateBelowTheWorld) {
    FlxG::worldBounds = flixel::FlxRect(0, 0, 640, 480);
    Player* p = makePlayer(300, 420);
    Sword* sword = nullptr;
    // Built with gravity left on, since the fall is the point. It starts at y 430, 10 pixels from
    // the player, so it is alerted before the fatal hit.
    Enemy* g = makeGuard(p, 300, 470, &sword);
    harness->step();
    ASSERT_TRUE(g->detected);
    g->getHit(1000);
    double previousY = g->y;
    int frames = 0;
    // The frame limit, ten seconds at 60 a second, ends the loop if the guard is never killed.
    while (g->exists && frames < 600) {
        previousY = g->y;
        harness->step();
        ++frames;
        if (g->exists) {
            ASSERT_LE(g->y, 480) << "still alive below the world";
            EXPECT_EQ(g->animation.name(), "idle");
            EXPECT_EQ(sword->spinDir, "none");
        }
    }
    ASSERT_FALSE(g->exists) << "never killed";
    // Together these two pin the kill to a single step: y was at most 480 before it and beyond 480
    // after it.
    EXPECT_LE(previousY, 480);
    EXPECT_GT(g->y, 480);
    EXPECT_FALSE(sword->exists);
    EXPECT_FALSE(sword->alive);
}

TEST_F(EnemyTest, ABeatenGuardInsideTheWorldStaysAlive) {
    Player* p = makePlayer(300, 100);
    Enemy* g = makeStandingGuard(p, 100, 300);
    // Exactly 10 damage brings health to 0, showing that running out of health does not remove a
    // guard by itself.
    g->getHit(10);
    harness->step(120);
    EXPECT_TRUE(g->exists);
    EXPECT_DOUBLE_EQ(g->health, 0);
}

TEST_F(EnemyTest, GetHitSubtractsTheAbsoluteDamage) {
    struct Case {
        double damage, health;
    };
    // Health starts at 10 and loses the size of the damage whatever its sign, with no floor at
    // zero: -250.5 leaves -240.5.
    for (const Case& k : {Case{5, 5}, Case{-5, 5}, Case{0, 10}, Case{12, -2}, Case{-250.5, -240.5},
                          Case{9.99, 0.01}}) {
        auto* g = FlxG::make<Enemy>(makePlayer(0, 0), 0, 0);
        g->getHit(k.damage);
        // A tolerance is needed because 10 - 9.99 is not exactly 0.01 in floating point.
        EXPECT_NEAR(g->health, k.health, 1e-12) << k.damage;
    }
}

TEST_F(EnemyTest, KillTakesTheSwordDownToo) {
    Sword* sword = nullptr;
    Enemy* g = makeGuard(makePlayer(0, 0), 50, 50, &sword);
    g->kill();
    EXPECT_FALSE(g->exists);
    EXPECT_FALSE(sword->exists);
    // A guard that never picked up a sword has to die cleanly as well.
    auto* bare = FlxG::make<Enemy>(makePlayer(0, 0), 0, 0);
    bare->kill();
    EXPECT_FALSE(bare->exists);
}

class SwordTest : public EntityFixture {};

TEST_F(SwordTest, SpinsThirtyDegreesPerFrameWithoutWrapping) {
    auto* s = FlxG::make<Sword>();
    state->add(s);
    EXPECT_EQ(s->spinDir, "none");
    s->setSpinDir("right");
    harness->step(24);
    // 24 frames of 30 degrees make two full turns, kept as 720 rather than 0; three frames back
    // then give 630.
    EXPECT_DOUBLE_EQ(s->angle, 720);
    s->setSpinDir("left");  // reverses from where it is
    harness->step(3);
    EXPECT_DOUBLE_EQ(s->angle, 630);
}

TEST_F(SwordTest, AnyOtherDirectionLeavesTheAngleAlone) {
    // The match is case-sensitive, so "Right" does not spin the sword.
    for (const char* dir : {"none", "up", "", "Right"}) {
        auto* s = FlxG::make<Sword>();
        state->add(s);
        s->angle = 45;
        s->setSpinDir(dir);
        harness->step(4);
        EXPECT_DOUBLE_EQ(s->angle, 45) << dir;
    }
}

TEST_F(SwordTest, IsHeldFiveRightAndEightUpFromTheCorner) {
    auto* s = FlxG::make<Sword>();
    s->setPosition();
    EXPECT_DOUBLE_EQ(s->x, 5);
    // Screen y grows downward, so eight up is -8.
    EXPECT_DOUBLE_EQ(s->y, -8);
    s->setPosition(100, 50);
    EXPECT_DOUBLE_EQ(s->x, 105);
    EXPECT_DOUBLE_EQ(s->y, 42);
}

}  // namespace
