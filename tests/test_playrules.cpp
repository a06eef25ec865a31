/*
 * Calls the PlayRules functions directly on single entities and checks the fields they change. No
 * frame is stepped, so nothing falls or separates between setup and check, and a velocity read
 * afterwards is exactly what the rule left. Tests with two outcomes move a piece, change its scale
 * or fill a group, then call the rule again. Group membership matters throughout, since it decides
 * which guards, arrows and ladders a rule sees.
 */
#include <gtest/gtest.h>

#include <string>

#include "flixel/FlxG.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/sound/FlxSound.h"
#include "game/entities/Arrow.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/WinPointer.h"
#include "game/rules/PlayRules.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using velmoor::Arrow;
using velmoor::Door;
using velmoor::Enemy;
using velmoor::Player;

namespace {

// The rules one call at a time, on real pieces made here (no map, no play state).
class PlayRulesTest : public EntityFixture {
  protected:
    // The arrow has no bow, which is enough here because the tests set its motion and flags
    // themselves and never fire it.
    Arrow* arrow(double vx, double vy) {
        auto* a = FlxG::make<Arrow>(nullptr);
        a->velocity.set(vx, vy);
        return a;
    }
};

TEST_F(PlayRulesTest, ADoorIsShutWithinAFifthOfItsWidthToEitherSide) {
    auto* door = FlxG::make<Door>(0, 0);
    // The bound is inclusive and applies to the size of the scale, so 0.2 and -0.2 are both shut
    // while 0.2000001 is already open.
    for (const auto& [scale, shut] :
         {std::pair{0.2, true}, std::pair{-0.2, true}, std::pair{0.0, true},
          std::pair{0.2000001, false}, std::pair{-0.21, false}, std::pair{1.2, false}}) {
        door->scale.x = scale;
        EXPECT_EQ(door->isShut(), shut) << scale;
    }
}

struct DoorCase {
    const char* name;
    double doorScale;
    bool arrowDead;
    // The arrow starts at (300, 60) in each case. A shut door leaves five sixths of that, (250,
    // 50), and gains a thousandth of the slowed horizontal speed: 250 / 1000 = 0.25.
    double vx, vy, doorSpeed;  // after the rule
};

class ArrowAtDoor : public PlayRulesTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(ArrowAtDoor, IsSlowedAndPushesOnlyWhenShut) {
    const DoorCase& k = GetParam();
    auto* door = FlxG::make<Door>(0, 0);
    door->scale.x = k.doorScale;
    Arrow* a = arrow(300, 60);
    a->dead = k.arrowDead;
    PlayRules::arrowMeetsDoor(*a, *door);
    EXPECT_DOUBLE_EQ(a->velocity.x, k.vx);
    EXPECT_DOUBLE_EQ(a->velocity.y, k.vy);
    EXPECT_DOUBLE_EQ(door->doorSpeed, k.doorSpeed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrowAtDoor,
                         ::testing::Values(DoorCase{"Shut", 0.2, false, 250, 50, 0.25},
                                           DoorCase{"ShutMirrored", -0.2, false, 250, 50, 0.25},
                                           DoorCase{"Open", 0.21, false, 300, 60, 0},
                                           DoorCase{"SwungBack", -0.5, false, 300, 60, 0},
                                           DoorCase{"StoppedArrow", 0.2, true, 300, 60, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayRulesTest, AWalkerPushesADoorWithHisSpeedUnlessItIsSwungFarOpen) {
    auto* door = FlxG::make<Door>(0, 0);
    auto* walker = FlxG::make<Player>(0, 0);
    walker->velocity.x = -200;
    PlayRules::walkerPushesDoor(*walker, *door);
    EXPECT_DOUBLE_EQ(door->doorSpeed, -0.2);
    // The earlier -0.2 must survive the second call, which shows that an ignored push leaves the
    // door's speed alone instead of clearing it.
    door->scale.x = 0.6;
    walker->velocity.x = 100;
    PlayRules::walkerPushesDoor(*walker, *door);
    EXPECT_DOUBLE_EQ(door->doorSpeed, -0.2) << "far open: the push is ignored";
}

struct GuardShot {
    const char* name;
    double health, vx, vy;
    bool alreadyHit;
    // Damage is the length of the velocity: (300, 400) has speed 500, so 100 health becomes -400
    // with no clamp at zero, and vx turns to -30.
    double healthAfter, vxAfter;
    bool stillFighting;
};

class ArrowAtGuard : public PlayRulesTest, public ::testing::WithParamInterface<GuardShot> {};

TEST_P(ArrowAtGuard, HurtsOnceByItsSpeedAndBouncesAtATenth) {
    const GuardShot& k = GetParam();
    auto* guards = FlxG::make<flixel::FlxGroup>();
    auto* e = FlxG::make<Enemy>(FlxG::make<Player>(0, 0), 0, 0);
    // He must be in the group beforehand, because a beaten guard is marked by being taken out of
    // it.
    guards->add(e);
    e->health = k.health;
    Arrow* a = arrow(k.vx, k.vy);
    a->hasHit = k.alreadyHit;
    PlayRules::arrowMeetsGuard(*a, *e, *guards);
    EXPECT_DOUBLE_EQ(e->health, k.healthAfter);
    EXPECT_DOUBLE_EQ(a->velocity.x, k.vxAfter);
    EXPECT_EQ(guards->contains(e), k.stillFighting);
    // The flag ends up set whether this shot or an earlier one hit; only an arrow with a zero
    // component may leave it clear.
    EXPECT_TRUE(a->hasHit || k.vx == 0 || k.vy == 0);
}

// Health of exactly zero counts as beaten, as 500 - 500 shows. An arrow moving along one axis only
// does no harm and keeps its speed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowAtGuard,
    ::testing::Values(GuardShot{"Beaten", 100, 300, 400, false, -400, -30, false},
                      GuardShot{"Survives", 1000, 300, 400, false, 500, -30, true},
                      GuardShot{"ExactlyBeaten", 500, 300, 400, false, 0, -30, false},
                      GuardShot{"AlreadyHit", 100, 300, 400, true, 100, 300, true},
                      GuardShot{"Level", 100, 300, 0, false, 100, 300, true},
                      GuardShot{"Upright", 100, 0, 300, false, 100, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayRulesTest, TheCrownIsTakenByTouchAndTheHorseWinsOnlyAfterIt) {
    auto* crown = FlxG::make<velmoor::Crown>(300, 100);
    auto* spawn = FlxG::make<velmoor::Spawn>(100, 100, 32, 44);
    auto* p = FlxG::make<Player>(105, 110);
    auto* pointer = FlxG::make<velmoor::WinPointer>(spawn, p);
    // He already stands in the spawn zone, at (105, 110) within x 100 to 132 and y 100 to 144, so
    // only the missing crown holds back the win.
    PlayRules::reachHorse(*p, *spawn, *crown);
    PlayRules::touchCrown(*crown, *p, *pointer);
    EXPECT_FALSE(p->hasWon) << "at the horse without the crown";
    EXPECT_FALSE(crown->isTaken());
    EXPECT_FALSE(pointer->visible);
    p->setPosition(305, 110);
    PlayRules::touchCrown(*crown, *p, *pointer);
    EXPECT_TRUE(crown->isTaken());
    EXPECT_TRUE(pointer->visible);
    PlayRules::reachHorse(*p, *spawn, *crown);
    EXPECT_FALSE(p->hasWon) << "away from the horse";
    p->setPosition(105, 110);
    PlayRules::reachHorse(*p, *spawn, *crown);
    EXPECT_TRUE(p->hasWon);
}

TEST_F(PlayRulesTest, AGuardsTouchKillsAndStopsTheMusicButABeatenGuardDoesNot) {
    FlxG::sound.playMusic("assets/sounds/music.mp3", 0.1);
    auto* guards = FlxG::make<flixel::FlxGroup>();
    auto* p = FlxG::make<Player>(100, 100);
    auto* e = FlxG::make<Enemy>(p);
    e->setPosition(105, 100);
    // The guard overlaps him but is not in the group yet, which is the same situation as a beaten
    // guard lying on the archer.
    PlayRules::guardsTouch(*p, guards);
    EXPECT_FALSE(p->dead) << "a guard out of the fight";
    EXPECT_TRUE(FlxG::sound.music->playing());
    guards->add(e);
    PlayRules::guardsTouch(*p, guards);
    EXPECT_TRUE(p->dead);
    EXPECT_FALSE(FlxG::sound.music->playing());
}

TEST_F(PlayRulesTest, TheFirstArrowOnTheCrankLetsTheBridgeDownOnce) {
    auto* crank = FlxG::make<velmoor::Crank>(100, 100);
    auto* bridge = FlxG::make<velmoor::Drawbridge>(200, 50, 16, 96);
    auto* arrows = FlxG::make<flixel::FlxTypedGroup<Arrow>>();
    Arrow* a = arrows->add(arrow(300, 40));
    a->setPosition(300, 300);
    PlayRules::arrowsTurnCrank(*crank, arrows, *bridge);
    EXPECT_FALSE(crank->getActivated()) << "no arrow on it";
    a->setPosition(102, 105);
    // No frame passes between the two calls, so the copied list holds the sounds of both. The
    // second call finds the crank activated and must add no bridge sound.
    const auto sounds = [&] {
        PlayRules::arrowsTurnCrank(*crank, arrows, *bridge);
        PlayRules::arrowsTurnCrank(*crank, arrows, *bridge);
        return FlxG::sound.startedThisFrame;
    }();
    EXPECT_TRUE(crank->getActivated());
    EXPECT_EQ(crank->animation.name(), "spin");
    int bridgeSounds = 0;
    for (const auto& s : sounds) {
        bridgeSounds += s.path == "assets/sounds/bridge.mp3" ? 1 : 0;
    }
    EXPECT_EQ(bridgeSounds, 1);
}

TEST_F(PlayRulesTest, TheLadderRuleTellsHimWhichLadderHeTouches) {
    auto* p = FlxG::make<Player>(100, 100);
    auto* ladders = FlxG::make<flixel::FlxTypedGroup<velmoor::Ladder>>();
    ladders->add(FlxG::make<velmoor::Ladder>(300, 40, 16, 80));
    PlayRules::touchLadders(*p, ladders);
    EXPECT_FALSE(p->isOnLadder);
    // This ladder spans x 96 to 112 and y 60 to 140, so he touches it and not the first one; the x
    // and top reported must be this one's.
    ladders->add(FlxG::make<velmoor::Ladder>(96, 60, 16, 80));
    PlayRules::touchLadders(*p, ladders);
    EXPECT_TRUE(p->isOnLadder);
    EXPECT_DOUBLE_EQ(p->ladderX, 96);
    EXPECT_DOUBLE_EQ(p->ladderTop, 60);
}

}  // namespace
