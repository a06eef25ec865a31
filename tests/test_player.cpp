/*
 * Checks how the player moves, climbs, jumps, dies and wins, one update at a time. A test usually
 * adds a player to the fixture's state, holds keys through the harness, steps, and reads his
 * fields or the sounds started. Rules between objects, such as touching a ladder or standing on a
 * floor, hang on state->beforeMembers and so run before he updates. After a death or a win he only
 * reports an outcome; the tests check that the running state stays the same.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/input/FlxKey.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/sound/FlxSound.h"
#include "game/entities/Bow.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/entities/Sword.h"
#include "game/rules/PlayRules.h"
#include "support/AnimationTable.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using flixel::FlxKey;
using velmoor::Bow;
using velmoor::Ladder;
using velmoor::Player;

namespace {

constexpr double DT = 1.0 / 60;
// The distance a body falls from rest in one frame, g * dt * dt / 2. The climbing tests expect it
// on top of the climb itself, even while ignoreGravity is true, so one frame of climbing up
// changes y by -1 plus this.
constexpr double GRAVITY_DRIFT = velmoor::Character::GRAVITY * DT * DT / 2;
const std::string BELL = "assets/sounds/bell.mp3";
const std::string WIN = "assets/sounds/win.mp3";

class PlayerTest : public EntityFixture {
  protected:
    // Being in the state is what lets harness->step() update him. Tests that look only at
    // construction call FlxG::make directly.
    Player* addPlayer(double x, double y) {
        auto* p = FlxG::make<Player>(x, y);
        state->add(p);
        return p;
    }
    // A ladder under the play state's own rule: every frame, before the members update, the
    // player is told whether he overlaps it, his callback noting its x.
    Ladder* addLadderRules(Player* p, double x, double y, double w, double h) {
        auto* ladders = FlxG::make<flixel::FlxGroup>();
        auto* ladder = FlxG::make<Ladder>(x, y, w, h);
        ladders->add(ladder);
        // The pointers are captured by value because they are locals of this function. The group
        // is not added to the state and is reached only through this hook. The returned ladder can
        // still be moved, and the next step sees its new place.
        state->beforeMembers = [p, ladders] { PlayRules::touchLadders(*p, ladders); };
        return ladder;
    }
    // Steps until the player's counter reaches `target`; returns the number of updates taken.
    int stepUntilCounter(Player* p, int target) {
        int frames = 0;
        // The limit of 600 updates, ten seconds, ends the loop if the counter never gets there.
        // The comparison is "less than" because the counter may pass the target: with two timers
        // running it goes from 2 to 4.
        while (p->counter < target && frames < 600) {
            harness->step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(PlayerTest, ConstructionSetsTheSheetAndStartsIdle) {
    Player* p = FlxG::make<Player>(30, 40);
    EXPECT_DOUBLE_EQ(p->x, 30);
    EXPECT_DOUBLE_EQ(p->y, 40);
    EXPECT_DOUBLE_EQ(p->width, 14);
    EXPECT_DOUBLE_EQ(p->height, 30);
    EXPECT_DOUBLE_EQ(p->offset.x, 0);
    EXPECT_DOUBLE_EQ(p->offset.y, 0);
    EXPECT_EQ(p->animation.name(), "idle");
    // Frame 4 is the first of the idle frames listed below, so the animation is already chosen
    // before any update.
    EXPECT_EQ(p->frame(), 4);
    EXPECT_EQ(p->counter, 0);
    EXPECT_FALSE(p->isOnLadder);
    EXPECT_DOUBLE_EQ(p->ladderX, 0);
    EXPECT_FALSE(p->dead);
    EXPECT_FALSE(p->hasWon);
    EXPECT_EQ(p->getArrows(), nullptr);
    expectAnimations(*p, {{"walk", {0, 1, 2, 3}, 10, true},
                          {"idle", {4, 5, 6, 7}, 5, true},
                          {"climb", {8, 9, 10, 11}, 5, true},
                          {"die", {12, 13, 14, 15, 16}, 5, false}});
}

TEST_F(PlayerTest, BothDirectionsHeldMovesAndFacesLeft) {
    Player* p = addPlayer(300, 100);
    harness->keyDown(FlxKey::D);
    harness->keyDown(FlxKey::A);
    harness->step();
    EXPECT_DOUBLE_EQ(p->velocity.x, -200);
    EXPECT_LT(p->scale.x, 0);
    EXPECT_EQ(p->animation.name(), "walk");
    // D is still down, so letting go of A alone must turn him round.
    harness->keyUp(FlxKey::A);
    harness->step();
    EXPECT_DOUBLE_EQ(p->velocity.x, 200);
    EXPECT_GT(p->scale.x, 0);
    harness->keyUp(FlxKey::D);
    harness->step();
    // One update without input halves the speed, from 200 to 100.
    EXPECT_DOUBLE_EQ(p->velocity.x, 100);  // only the damping now
    EXPECT_EQ(p->animation.name(), "idle");
}

TEST_F(PlayerTest, HoldingADirectionCoversOneHundredPixelsPerSecond) {
    Player* p = addPlayer(100, 100);
    harness->keyDown(FlxKey::D);
    harness->step();
    // Read after the first step, so that the start from rest is not counted. The speed reads 200
    // between steps, yet 60 steps cover 100 pixels.
    const double start = p->x;
    harness->step(60);
    EXPECT_NEAR(p->x - start, 100, 1e-9);
}

TEST_F(PlayerTest, ClimbsOnePixelPerFrameAndUpWinsOverDown) {
    struct Case {
        const char* name;
        bool up, down;
        double perFrame;
    };
    for (const Case& k : {Case{"up", true, false, -1}, Case{"down", false, true, 1},
                          Case{"both", true, true, -1}}) {
        // The keys of the previous case are never released here, so each case needs a fresh start.
        restart(1);
        Player* p = addPlayer(100, 200);
        addLadderRules(p, 100, 0, 16, 400);
        if (k.up) {
            harness->keyDown(FlxKey::W);
        }
        if (k.down) {
            harness->keyDown(FlxKey::S);
        }
        // This step puts him on the ladder and is left out of the measurement. He then moves about
        // ten pixels, far from either end of the 400 pixel ladder.
        harness->step();
        for (int i = 0; i < 10; ++i) {
            const double before = p->y;
            harness->step();
            EXPECT_NEAR(p->y - before, k.perFrame + GRAVITY_DRIFT, 1e-9) << k.name << " " << i;
            EXPECT_EQ(p->animation.name(), "climb") << k.name;
            EXPECT_TRUE(p->ignoreGravity) << k.name;
        }
    }
}

TEST_F(PlayerTest, OnALadderWithoutInputTheClimbAnimationKeepsPlaying) {
    Player* p = addPlayer(100, 200);
    addLadderRules(p, 100, 0, 16, 400);
    harness->keyDown(FlxKey::W);
    harness->step(2);
    harness->keyUp(FlxKey::W);
    harness->step(3);
    EXPECT_EQ(p->animation.name(), "climb");
    const double before = p->y;
    harness->step();
    // With no key held the climb's pixel is gone and only the drift remains.
    EXPECT_NEAR(p->y - before, GRAVITY_DRIFT, 1e-9);
}

TEST_F(PlayerTest, ClimbingSnapsToTheLaddersXInTheSameFrame) {
    struct Case {
        FlxKey key;
        double wantX;
    };
    for (const Case& k : {Case{FlxKey::W, 100}, Case{FlxKey::S, 100}, Case{FlxKey::SPACE, 95},
                          Case{FlxKey::NONE, 95}}) {
        restart(1);
        // At x 95 and 14 wide he reaches to 109, so he overlaps the ladder at 100 while still 5
        // pixels off it. Only the climbing keys close that gap; the ladder's x is noted in every
        // case.
        Player* p = addPlayer(95, 200);
        addLadderRules(p, 100, 0, 16, 400);
        if (k.key != FlxKey::NONE) {
            harness->keyDown(k.key);
        }
        harness->step();
        EXPECT_TRUE(p->isOnLadder);
        EXPECT_DOUBLE_EQ(p->ladderX, 100);
        EXPECT_DOUBLE_EQ(p->x, k.wantX) << static_cast<int>(k.key);
    }
}

TEST_F(PlayerTest, JumpIsRefusedOnALadderAndWorksAgainOnceOff) {
    Player* p = addPlayer(100, 200);
    Ladder* ladder = addLadderRules(p, 100, 0, 16, 400);
    harness->step();  // on the ladder: gravity is now ignored
    // The key stays down to the end of the test, so the jump after leaving the ladder comes from
    // the held key and not from a new press.
    harness->keyDown(FlxKey::SPACE);
    harness->step(3);
    EXPECT_FALSE(p->jumping);
    EXPECT_GT(p->velocity.y, 0);  // one frame of gravity, no jump
    ladder->x = 400;              // the player no longer overlaps it
    const double y = p->y;
    // The ladder rule runs before he updates, so one step both takes him off the ladder and lets
    // him jump.
    harness->step();
    EXPECT_FALSE(p->isOnLadder);
    EXPECT_FALSE(p->ignoreGravity);
    EXPECT_TRUE(p->jumping);
    EXPECT_DOUBLE_EQ(p->velocity.y, -250);
    // The jump's own frame lifts him by 4 pixels, not by 250 / 60 = 4.17; the speed just set does
    // not account for this move.
    EXPECT_NEAR(p->y, y + GRAVITY_DRIFT - 4, 1e-9);
}

TEST_F(PlayerTest, TheSelfDestructInputKillsOnce) {
    Player* p = addPlayer(100, 100);
    harness->keyDown(FlxKey::K);
    auto sounds = stepCollectingSounds(10);
    EXPECT_TRUE(p->dead);
    EXPECT_EQ(p->animation.name(), "die");
    EXPECT_EQ(count(sounds, BELL), 1);
    harness->keyUp(FlxKey::K);
    // A step with the key up makes the next keyDown a new press, which must not ring the bell
    // again.
    harness->step();
    harness->keyDown(FlxKey::K);
    sounds = stepCollectingSounds(10);
    EXPECT_EQ(count(sounds, BELL), 0);
}

TEST_F(PlayerTest, ADeadPlayerNoLongerSteers) {
    Player* p = addPlayer(100, 100);
    p->die();
    harness->keyDown(FlxKey::D);
    harness->keyDown(FlxKey::SPACE);
    harness->step(5);
    EXPECT_DOUBLE_EQ(p->velocity.x, 0);
    EXPECT_FALSE(p->jumping);
    EXPECT_EQ(p->animation.name(), "die");
}

TEST_F(PlayerTest, AWinnerStillSteersAndTheDeadStillFall) {
    Player* winner = addPlayer(100, 100);
    Player* fallen = addPlayer(300, 100);
    // Both have lived through one update before their fates are set, and the fall is measured from
    // after the death.
    harness->step();
    winner->win();
    fallen->die();
    harness->keyDown(FlxKey::D);
    const double y = fallen->y;
    harness->step(10);
    EXPECT_DOUBLE_EQ(winner->velocity.x, 200);
    EXPECT_EQ(winner->animation.name(), "walk");
    EXPECT_DOUBLE_EQ(fallen->velocity.x, 0);
    EXPECT_GT(fallen->y, y) << "gravity still acts on the dead";
}

TEST_F(PlayerTest, DieHidesAndStopsTheBowWinOnlyStopsIt) {
    Player* dying = addPlayer(100, 100);
    auto* bow1 = FlxG::make<Bow>(600, 1, 100);
    dying->pickupArm(bow1);
    Player* winning = addPlayer(300, 100);
    auto* bow2 = FlxG::make<Bow>(600, 1, 100);
    winning->pickupArm(bow2);
    EXPECT_EQ(dying->getArrows(), bow1->getArrows());

    // die() and win() are called without a step, so the list is emptied by hand and then holds the
    // sounds of all four calls.
    FlxG::sound.startedThisFrame.clear();
    dying->die();
    dying->die();
    winning->win();
    winning->win();
    EXPECT_EQ(count(FlxG::sound.startedThisFrame, BELL), 1);
    EXPECT_EQ(count(FlxG::sound.startedThisFrame, WIN), 1);
    EXPECT_FALSE(bow1->visible);
    EXPECT_FALSE(bow1->active);
    EXPECT_TRUE(bow2->visible);
    EXPECT_FALSE(bow2->active);
    EXPECT_TRUE(winning->hasWon);
    EXPECT_FALSE(winning->dead);
}

TEST_F(PlayerTest, GetArrowsIsEmptyForAnArmThatIsNotABow) {
    Player* p = addPlayer(100, 100);
    p->pickupArm(FlxG::make<velmoor::Sword>());
    // The result is null both without an arm and with an arm that has no arrows, so callers must
    // check it.
    EXPECT_EQ(p->getArrows(), nullptr);
}

TEST_F(PlayerTest, ThreeSecondsAfterDyingHeReportsDeadOnEveryUpdateAndSwitchesNothing) {
    Player* p = addPlayer(100, 100);
    // Dying inside an update, the way the game does it: one tick a second from that update.
    harness->keyDown(FlxKey::K);
    harness->step();
    ASSERT_TRUE(p->dead);
    harness->keyUp(FlxKey::K);
    EXPECT_EQ(stepUntilCounter(p, 1), 60);
    // 120 more updates after the first 60 make three ticks in 180 updates.
    EXPECT_EQ(stepUntilCounter(p, 3), 120);
    EXPECT_EQ(p->outcome(), Player::Outcome::None);
    // The counter is compared on the update after the third tick, and again on every one after.
    for (int i = 0; i < 3; ++i) {
        harness->step();
        EXPECT_EQ(p->outcome(), Player::Outcome::Dead) << i;
    }
    EXPECT_NE(harness->state<EntityTestState>(), nullptr) << "the play state decides the switch";
}

TEST_F(PlayerTest, ThreeSecondsAfterWinningHeReportsWonOnceWithHisCountReset) {
    Player* p = addPlayer(100, 100);
    // He stands on a floor: three seconds of falling would take him out of the world.
    auto* floor = FlxG::make<flixel::FlxObject>(0, 130, 640, 16);
    floor->immovable = true;
    state->beforeMembers = [p, floor] { FlxG::collide(p, floor); };
    harness->step();
    p->win();
    EXPECT_EQ(stepUntilCounter(p, 3), 180);
    EXPECT_EQ(p->outcome(), Player::Outcome::None);
    harness->step();
    EXPECT_EQ(p->outcome(), Player::Outcome::Won);
    // Reporting the win sets the count back to 0, which is why the next update reports nothing,
    // whereas a dead player reports on every update.
    EXPECT_EQ(p->counter, 0);
    harness->step();
    EXPECT_EQ(p->outcome(), Player::Outcome::None);
    EXPECT_NE(harness->state<EntityTestState>(), nullptr) << "the play state decides the switch";
}

TEST_F(PlayerTest, DeathAfterAWinReportsDeadAndBothTimersCount) {
    Player* p = addPlayer(100, 100);
    harness->step();
    p->win();
    p->die();
    EXPECT_EQ(p->counter, 0);
    // Both timers tick on the same update: the count is 2 after 60 updates and 4 after 120, so the
    // loop stops without having seen 3 between steps.
    const int frames = stepUntilCounter(p, 3);
    EXPECT_EQ(p->counter, 4) << "two timers, one count each per second";
    EXPECT_EQ(frames, 120);
    harness->step();
    // The count stands at 4, so passing three is enough, and death takes precedence over the
    // earlier win.
    EXPECT_EQ(p->outcome(), Player::Outcome::Dead);
}

TEST_F(PlayerTest, TheGreetingIsChosenByMyRandomZeroToFour) {
    const std::array<std::string, 5> expected = {
        "", "assets/sounds/tobb_saying1.mp3", "assets/sounds/tobb_saying2.mp3",
        "assets/sounds/tobb_saying3.mp3", "assets/sounds/tobb_saying4.mp3"};
    std::array<int, 5> seen{};
    for (int i = 0; i < 250; ++i) {
        // A copy of the generator draws the same next number without advancing the real one. This
        // holds only while the greeting is the first thing the constructor draws.
        flixel::FlxRandom predictor = FlxG::random;
        const int r = predictor.integer(0, 4);
        FlxG::sound.startedThisFrame.clear();
        FlxG::make<Player>(0, 0);
        const auto& started = FlxG::sound.startedThisFrame;
        // A draw of 0 means silence, so the empty first entry of the table is never compared.
        if (r == 0) {
            EXPECT_TRUE(started.empty()) << "construction " << i;
        } else {
            // This must stop the test on failure, because the next lines read started[0].
            ASSERT_EQ(started.size(), 1u) << "construction " << i;
            EXPECT_EQ(started[0].path, expected[r]);
            EXPECT_DOUBLE_EQ(started[0].volume, 1.0);
        }
        ++seen[r];
    }
    for (int r = 0; r < 5; ++r) {
        EXPECT_GT(seen[r], 25) << r;  // about 50 each
        EXPECT_LT(seen[r], 80) << r;
    }
}

}  // namespace
