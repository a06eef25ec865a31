// Faults that only show between entities under real play: each is played on a small map through
// the real PlayState and frame loop, with the referee watching every update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Arrow.h"
#include "game/entities/Bow.h"
#include "game/entities/Crank.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"
#include "game/run/Controls.h"
#include "game/run/Referee.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;
using velmoor::Arrow;
using velmoor::Controls;

namespace {

std::string fixture(const std::string& name) {
    return std::string(KORVESSA_FIXTURES) + "/play/" + name;
}

// Y grows downward, so this is the line of the feet: something standing on a surface has its
// bottom at that surface's top y.
double bottom(const flixel::FlxObject* o) {
    return o->y + o->height;
}

// Owns one running game and the referee that watches it. The members are public because the last
// test hands the fixture by reference to its lambdas, which call arrowAt on it.
class PlayFaults : public ::testing::Test {
  public:
    void TearDown() override {
        // The referee was built on the harness's game, so it has to go before the game does.
        // begin() keeps the same order when a test starts several games in a row.
        referee.reset();
        harness.reset();
    }

    // The real game from `first`, with Controls polled and the referee watching.
    void begin(flixel::FlxStateFactory first, uint64_t seed = 1, const GameOptions& options = {}) {
        referee.reset();
        harness.reset();
        harness = std::make_unique<GameHarness>(std::move(first), seed, options);
        referee = std::make_unique<Referee>(harness->game(), seed);
    }

    // PlayState(1) on a fixture map, after its first update.
    PlayState* play(const std::string& map, uint64_t seed = 1) {
        GameOptions options;
        options.mapFile = fixture(map);
        begin([]() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); },
              seed, options);
        // The step creates the state and runs its first update, so the map's objects exist when
        // the pointer is returned. That pointer is good only until the next state switch or the
        // next call of play().
        harness->step();
        return harness->state<PlayState>();
    }

    // Steps until `done` holds, at most `limit` updates; returns the updates taken, or -1.
    template <typename F>
    int stepUntil(F done, int limit) {
        // It steps before it looks, so a condition that already holds still costs one update and
        // returns 1. That keeps 0 out of the results, and callers can test for success with a
        // plain "greater than 0".
        for (int i = 1; i <= limit; ++i) {
            harness->step();
            if (done()) {
                return i;
            }
        }
        return -1;
    }

    // The referee saw nothing wrong so far.
    void expectFair() const {
        // Reports the failure without leaving the test, so the remaining cases of a loop still
        // run.
        if (referee->fault()) {
            ADD_FAILURE() << referee->fault()->line();
        }
    }

    // An arrow from the archer's own pool, centred on (cx, cy), flying at (vx, vy).
    Arrow* arrowAt(PlayState* p, double cx, double cy, double vx, double vy) {
        auto* bow = dynamic_cast<velmoor::Bow*>(p->tobb->getArm());
        EXPECT_NE(bow, nullptr);
        Arrow* a = p->tobb->getArrows()->recycle([bow] { return FlxG::make<Arrow>(bow); });
        // fire() brings the recycled arrow into flight with values of its own; position and
        // velocity are overwritten afterwards, so the order matters. The position is the top left
        // corner, hence half the size is taken off to centre it.
        a->fire(cx, cy, 90, 100, 8);
        a->setPosition(cx - a->width * 0.5, cy - a->height * 0.5);
        a->velocity.set(vx, vy);
        return a;
    }

    // Shoots the crank and waits until the bridge lies flat; returns false if it never does.
    bool lowerTheBridge(PlayState* p) {
        velmoor::Crank* crank = p->gameCrank;
        arrowAt(p, crank->x + 8, crank->y + 8, 300, 40);
        // Time running out gives -1, which the comparison turns into false.
        return stepUntil([p] { return p->gameDrawbridge->isFlat(); }, 200) > 0;
    }

    std::unique_ptr<Harness> harness;
    std::unique_ptr<Referee> referee;
};

// ---- the landing drawbridge -----------------------------------------------------------------

// moat.tmx: ground at y 160, a moat from x 320 to 416 with its floor at y 192, the bridge lying
// flat at (320, 160, 96, 16).
constexpr double GROUND = 160;
// The moat is 32 deep and the flat bridge fills y 160 to 176, which leaves 16 pixels beneath it.
// The archer is 30 tall and cannot stay there, so he has to end up on the deck.
constexpr double MOAT_FLOOR = 192;

// The three places cover a landing beside him and two on top of him. At x 300 he stands on the
// bank, left of the moat's edge at 320; at 340 and 386 he is down in it.
TEST_F(PlayFaults, WhatTheBridgeLandsOnStandsOnItAndTheArcherWalksAcross) {
    struct Case {
        const char* where;
        double archerX, archerY;  // placed here before the crank is shot
    };
    for (const Case& c : {Case{"at the moat's edge", 300, GROUND - 30},
                          Case{"in the moat, under the bridge", 340, MOAT_FLOOR - 30},
                          Case{"on the bridge's foot in the moat", 386, MOAT_FLOOR - 30}}) {
        SCOPED_TRACE(c.where);
        PlayState* p = play("moat.tmx");
        ASSERT_NE(p, nullptr);
        velmoor::Player* archer = p->tobb;
        archer->setPosition(c.archerX, c.archerY);
        // Twenty updates let him settle where he was put; the check after it keeps a badly placed
        // start from being blamed on the bridge.
        harness->step(20);
        ASSERT_NEAR(bottom(archer), c.archerY + 30, 0.5) << "standing before the bridge falls";

        ASSERT_TRUE(lowerTheBridge(p));
        harness->step(60);
        EXPECT_FALSE(archer->dead);
        // In the moat his bottom starts at 162 + 30 = 192, so 160 is expected, the deck. On the
        // bank it is 130 + 30 = 160 already and must not change.
        EXPECT_NEAR(bottom(archer), c.archerY + 30 == MOAT_FLOOR ? GROUND : c.archerY + 30, 0.5)
            << "on the deck or where he stood, never through it";

        // Across the flat bridge to the far bank, on the level of the ground.
        harness->keyDown(FlxKey::D);
        // The result is not checked here because the position test below fails if he got stuck. At
        // 100 pixels a second the 140 pixels from x 300 take about 84 updates, so 400 is ample.
        stepUntil([archer] { return archer->x > 440; }, 400);
        harness->keyUp(FlxKey::D);
        harness->step(30);
        EXPECT_GT(archer->x, 440);
        EXPECT_NEAR(bottom(archer), GROUND, 0.5);
        EXPECT_FALSE(archer->dead);
        expectFair();
    }
}

// moat_roof.tmx: moat.tmx with a roof at y 144 to 160 over x 336 to 400, so there is no room on
// the deck for a figure the bridge lands on there.
TEST_F(PlayFaults, WithNoRoomOnTheDeckTheBridgeSetsHimBesideItOnTheNearerBank) {
    struct Case {
        double archerX;
        double wantX;  // beside the deck, on the nearer bank
    };
    for (const Case& c : {Case{350, 320 - 14}, Case{386, 416}}) {
        SCOPED_TRACE(c.archerX);
        PlayState* p = play("moat_roof.tmx");
        ASSERT_NE(p, nullptr);
        velmoor::Player* archer = p->tobb;
        archer->setPosition(c.archerX, MOAT_FLOOR - 30);
        harness->step(20);
        ASSERT_NEAR(bottom(archer), MOAT_FLOOR, 0.5) << "standing in the moat";
        ASSERT_TRUE(lowerTheBridge(p));
        harness->step(30);
        EXPECT_FALSE(archer->dead);
        EXPECT_DOUBLE_EQ(archer->x, c.wantX);
        EXPECT_NEAR(bottom(archer), GROUND, 0.5) << "on the bank, level with the deck";
        expectFair();
    }
}

TEST_F(PlayFaults, AGuardInTheMoatEndsOnTheDeck) {
    PlayState* p = play("moat.tmx");
    ASSERT_NE(p, nullptr);
    // The cast is unchecked: it relies on the map's first character being a guard, and at() throws
    // if there is none.
    auto* guard = static_cast<velmoor::Enemy*>(p->characters->members.at(0));
    guard->setPosition(360, MOAT_FLOOR - guard->height);
    harness->step(20);
    ASSERT_NEAR(bottom(guard), MOAT_FLOOR, 0.5);
    ASSERT_TRUE(lowerTheBridge(p));
    harness->step(30);
    EXPECT_NEAR(bottom(guard), GROUND, 0.5);
    expectFair();
}

TEST_F(PlayFaults, AnArrowStuckInTheUprightBridgeFallsWhenItLies) {
    PlayState* p = play("moat.tmx");
    ASSERT_NE(p, nullptr);
    velmoor::Drawbridge* bridge = p->gameDrawbridge;
    // At 300 pixels a second the arrow moves 5 pixels an update, so from 6 pixels left of the
    // bridge it strikes within the ten steps that follow.
    Arrow* stuck = arrowAt(p, bridge->x - 6, bridge->y + 20, 300, 1);
    harness->step(10);
    ASSERT_TRUE(stuck->dead) << "stuck in the bridge's face";
    const double stuckY = stuck->y;
    ASSERT_TRUE(lowerTheBridge(p));
    // When the bridge turns away the arrow loses its hold and has to drop until it meets something
    // solid again. The position checks tell this apart from an arrow that kept its dead flag and
    // stayed hanging in the air.
    harness->step(120);
    EXPECT_TRUE(stuck->dead) << "stuck again where it fell";
    EXPECT_GT(stuck->y, stuckY);
    EXPECT_NEAR(bottom(stuck), GROUND, 0.5) << "on the deck of the bridge";
    expectFair();
}

// ---- falling out of the world ---------------------------------------------------------------

TEST_F(PlayFaults, FallingThroughAHoleInTheMapCostsTheLifeAndRestartsTheLevel) {
    PlayState* p = play("hole.tmx");
    ASSERT_NE(p, nullptr);
    velmoor::Player* archer = p->tobb;
    harness->keyDown(FlxKey::D);
    const int died = stepUntil([archer] { return archer->dead; }, 600);
    harness->keyUp(FlxKey::D);
    ASSERT_GT(died, 0) << "he falls for ever";
    const flixel::FlxRect& world = FlxG::worldBounds;
    EXPECT_GT(archer->y, world.y + world.height) << "dead once wholly below the map";
    // Taking back one update of falling gives about where he was a frame earlier, and there he
    // must not yet have been below the edge. At 300 pixels a second that is 5 pixels: dead at 3
    // below means 2 above the edge before. The extra pixel allows for the speed changing during
    // the frame.
    EXPECT_LT(archer->y - archer->velocity.y / 60, world.y + world.height + 1)
        << "and not a frame later";
    // The same restart as giving up the life: three seconds, then the same map again.
    const int restarted = stepUntil(
        [this] {
            // The state is looked up afresh on every step, because the restart replaces it and the
            // archer held above belongs to the old one.
            auto* now = harness->state<PlayState>();
            return now != nullptr && !now->tobb->dead;
        },
        4 * 60);
    // Three seconds are 180 updates. More than 170 rules out an early restart, and the limit of
    // 240 a missing one.
    ASSERT_GT(restarted, 170);
    ASSERT_NE(harness->state<PlayState>(), nullptr);
    EXPECT_EQ(PlayState::mapFile, fixture("hole.tmx"));
    expectFair();
}

// ---- gamepad aim while the camera scrolls ---------------------------------------------------

TEST_F(PlayFaults, TheCameraScrollingUnderTheHiddenPointerLeavesThePadAiming) {
    // The pointer stays at one spot on the screen, but its place in the world shifts as the camera
    // follows the archer. Such a shift must not count as mouse movement, or the aim would jump
    // from the pad to the pointer.
    PlayState* p = play("big.tmx");
    ASSERT_NE(p, nullptr);
    harness->padConnect();
    harness->padAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, -1);  // aim straight up
    harness->step(30);
    ASSERT_TRUE(Controls::usingGamepad);
    harness->padAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, 0);
    // With the right stick back at rest the bow must hold its last aim; the angle is read only
    // now, as the value that has to survive the walk.
    harness->step(10);
    auto* bow = dynamic_cast<velmoor::Bow*>(p->tobb->getArm());
    ASSERT_NE(bow, nullptr);
    const double aimed = bow->angle;
    const double scrollBefore = FlxG::camera->scroll.x;
    harness->padAxis(0, FlxGamepadAnalogAxis::LEFT_X, 1);  // walk right with the left stick
    // Checked on every update, since a switch to the mouse for a single frame would be undone by
    // the next pad input and missed at the end.
    for (int i = 0; i < 240; ++i) {
        harness->step();
        ASSERT_TRUE(Controls::usingGamepad) << "update " << i;
        ASSERT_NEAR(bow->angle, aimed, 1e-9) << "the bow keeps the pad's aim";
        ASSERT_FALSE(FlxG::mouse.visible);
    }
    EXPECT_GT(FlxG::camera->scroll.x, scrollBefore + 50) << "the view did scroll";
    expectFair();
}

// ---- a confirm held into a level ------------------------------------------------------------

TEST_F(PlayFaults, AConfirmHeldFromTheLevelSelectDoesNothingInTheLevelUntilLetGo) {
    struct Case {
        const char* name;
        bool pad;
        FlxKey key;
        FlxGamepadInputID button;
    };
    // The SPACE row presses a key, so its button is not used for input; A merely keeps it out of
    // the START branch at the end.
    for (const Case& c : {Case{"START", true, FlxKey::NONE, FlxGamepadInputID::START},
                          Case{"pad A", true, FlxKey::NONE, FlxGamepadInputID::A},
                          Case{"SPACE", false, FlxKey::SPACE, FlxGamepadInputID::A}}) {
        SCOPED_TRACE(c.name);
        begin(
            []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<LevelSelect>(); });
        if (c.pad) {
            harness->padConnect();
        }
        harness->step(5);
        auto press = [&](bool down) {
            if (c.pad) {
                harness->padButton(0, c.button, down);
            } else if (down) {
                harness->keyDown(c.key);
            } else {
                harness->keyUp(c.key);
            }
        };
        press(true);  // "Enter" on level 1, which has the focus, and held on
        ASSERT_GT(stepUntil([this] { return harness->state<PlayState>() != nullptr; }, 5), 0);
        PlayState* p = harness->state<PlayState>();
        for (int i = 0; i < 60; ++i) {
            harness->step();
            ASSERT_EQ(harness->state<PlayState>(), p) << "the level stays, update " << i;
            // A jump sets exactly this speed, so comparing for equality catches the very update in
            // which one starts.
            ASSERT_NE(p->tobb->velocity.y, -velmoor::Player::JUMP_VELOCITY) << "no jump";
        }
        press(false);
        // The release has to be seen by an update of its own before the next press can count as a
        // new one. After that press two updates are needed, as START switches state only on the
        // following frame.
        harness->step(2);
        press(true);  // pressed again, it counts
        harness->step(2);
        if (c.button == FlxGamepadInputID::START) {
            EXPECT_NE(harness->state<MenuState>(), nullptr) << "START now leaves for the title";
        } else {
            // Only the jump cases may look at p here: after START the level has been replaced and
            // the pointer is no longer good.
            EXPECT_TRUE(p->tobb->jumping) << "the jump input now jumps";
        }
        press(false);
        expectFair();
    }
}

// ---- the first update of a new state --------------------------------------------------------

TEST_F(PlayFaults, LeavingAScrolledLevelTheTitleMenuStartsOnStartGame) {
    PlayState* p = play("big.tmx");
    ASSERT_NE(p, nullptr);
    p->tobb->setPosition(900, 560);
    harness->step(60);
    // A copy, taken before leaving, because the camera's scroll changes with the new state.
    const flixel::FlxPoint scroll = FlxG::camera->scroll;
    ASSERT_GT(scroll.x, 100);
    // A still pointer at a screen spot that is "Instructions" only through the level's scroll.
    const double sx = 320 - scroll.x;
    // Screen position plus scroll gives (320, 430) again, the spot of "Instructions" in the
    // title's unscrolled space. A pointer still converted with the level's scroll would therefore
    // move the focus there.
    const double sy = 430 - scroll.y;
    ASSERT_GE(sx, 0);
    ASSERT_GE(sy, 0);
    harness->mouseMove(sx, sy);
    // The pointer's move is used up in the level, so the menu meets a mouse that is at rest.
    harness->step();
    harness->tap(FlxKey::ESCAPE);
    ASSERT_GT(stepUntil([this] { return harness->state<MenuState>() != nullptr; }, 3), 0);
    EXPECT_EQ(harness->state<MenuState>()->nav()->selected, 0) << "\"Start Game\" has the focus";
    EXPECT_DOUBLE_EQ(FlxG::mouse.x, sx) << "the pointer is in the title's own camera space";
    expectFair();
}

TEST_F(PlayFaults, EnteringAMenuWithThePadNeverShowsTheCursor) {
    PlayState* p = play("arena.tmx");
    ASSERT_NE(p, nullptr);
    harness->padConnect();
    harness->padButton(0, FlxGamepadInputID::X, true);
    // One update with a button down makes the pad the active input before START is pressed, so the
    // menu is entered in pad mode.
    harness->step();
    harness->padButton(0, FlxGamepadInputID::X, false);
    ASSERT_TRUE(Controls::usingGamepad);
    harness->padButton(0, FlxGamepadInputID::START, true);
    ASSERT_GT(stepUntil([this] { return harness->state<MenuState>() != nullptr; }, 3), 0);
    EXPECT_FALSE(FlxG::mouse.visible) << "on the menu's first frame";
    harness->padButton(0, FlxGamepadInputID::START, false);
    harness->step();
    EXPECT_FALSE(FlxG::mouse.visible);
    expectFair();
}

TEST_F(PlayFaults, TheLevelsFirstSoundsBelongToTheFirstUpdate) {
    PlayState* p = play("arena.tmx");
    ASSERT_NE(p, nullptr);
    bool music = false;
    // play() has run just one step, so the list holds what was started while the state was created
    // and during its first update.
    for (const auto& e : FlxG::sound.startedThisFrame) {
        music = music || e.path == "assets/sounds/music.mp3";
    }
    EXPECT_TRUE(music) << "the level music started in create() is heard in update 1";
}

// ---- arrows ---------------------------------------------------------------------------------

TEST_F(PlayFaults, AnArrowShotStraightUpNeverHangsInTheSky) {
    // Charges that are whole multiples of 40 bring the rise to exactly 0 at the top.
    for (double power : {600.0, 400.0, 320.0}) {
        SCOPED_TRACE(power);
        PlayState* p = play("arena.tmx");
        ASSERT_NE(p, nullptr);
        auto* bow = dynamic_cast<velmoor::Bow*>(p->tobb->getArm());
        Arrow* a = p->tobb->getArrows()->recycle([bow] { return FlxG::make<Arrow>(bow); });
        a->fire(170, 120, 0, power, 8);  // clear of the door and the ladder
        // The smallest y seen is the top of the flight. At 600 the rise is 600 * 600 / 960 = 375
        // pixels, with a tolerance of 11; at 320 it is about 107, with a little over 6.
        double top = a->y;
        const int stuck = stepUntil(
            [&] {
                top = std::min(top, a->y);
                return a->dead;
            },
            400);
        // An arrow hanging at its peak would either never be marked dead or be marked there. This
        // catches the first, the floor check below the second.
        ASSERT_GT(stuck, 0);
        // Up by v^2 / 2g with the fall of 8 px/s every frame, less the first frame's fall.
        EXPECT_NEAR(120 - top, power * power / (2 * 8 * 60), power / 60 + 1) << "the whole rise";
        EXPECT_NEAR(bottom(a), 144, 0.5) << "it came down and stuck in the floor";
        expectFair();
    }
}

// ---- jumping ----------------------------------------------------------------------------------

TEST_F(PlayFaults, NoJumpInMidAirAfterWalkingOffALedge) {
    PlayState* p = play("ledge.tmx");
    ASSERT_NE(p, nullptr);
    velmoor::Player* archer = p->tobb;
    harness->step(20);
    ASSERT_NEAR(bottom(archer), 80, 0.5) << "on the shelf";
    harness->keyDown(FlxKey::D);
    // Waiting for a clear falling speed makes sure he has left the shelf before SPACE goes down.
    ASSERT_GT(stepUntil([archer] { return archer->velocity.y > 60; }, 200), 0) << "falling";
    harness->keyUp(FlxKey::D);
    harness->keyDown(FlxKey::SPACE);
    // Half a pixel of slack, as in the other standing checks: feet at 143.5 already count as on
    // the floor at 144.
    const int landed = stepUntil([archer] { return bottom(archer) >= 144 - 0.5; }, 120);
    ASSERT_GT(landed, 0);
    // Held through the landing, the same jump input jumps from the floor.
    const int jumped =
        stepUntil([archer] { return archer->velocity.y == -velmoor::Player::JUMP_VELOCITY; }, 10);
    EXPECT_GT(jumped, 0) << "a jump from rest works";
    EXPECT_LT(archer->y, 144) << "no jump started in the air: he came down to the floor first";
    harness->keyUp(FlxKey::SPACE);
    expectFair();
}

// ---- the referee itself -----------------------------------------------------------------------

TEST_F(PlayFaults, TheRefereeNamesEachBrokenRule) {
    struct Case {
        const char* rule;
        const char* map;
        std::function<void(PlayFaults&, PlayState*)> breakIt;
        int updates;
    };
    const Case cases[] = {
        {"inside something solid", "guard_in_wall.tmx", [](PlayFaults&, PlayState*) {}, 1},
        {"arrow stopped in mid-air", "arena.tmx",
         [](PlayFaults& t, PlayState* p) {
             Arrow* a = t.arrowAt(p, 300, 60, 0, 0);
             a->dead = true;
         },
         1},
        {"living archer outside the world", "hole.tmx",
         [](PlayFaults&, PlayState* p) {
             // Half out of the bottom in the hole, kept hovering there (the side edges hold him).
             p->tobb->setPosition(200, 145);
             p->tobb->velocity.set(0, 0);
             p->tobb->acceleration.y = 0;
         },
         70},
        {"state flow", "arena.tmx", [](PlayFaults&, PlayState*) { FlxG::switchTo<MenuState>(); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        PlayState* p = play(c.map);
        ASSERT_NE(p, nullptr);
        c.breakIt(*this, p);
        harness->step(c.updates);
        ASSERT_TRUE(referee->fault().has_value());
        EXPECT_EQ(referee->fault()->rule, c.rule) << referee->fault()->line();
    }
}

// The player's pause stops the time the rules give: an archer paused outside the world for long
// is no fault; played on, his second runs out as it would have.
TEST_F(PlayFaults, APauseStopsTheRefereesClock) {
    PlayState* p = play("hole.tmx");
    ASSERT_NE(p, nullptr);
    // Half out of the bottom in the hole, kept hovering there (the side edges hold him).
    p->tobb->setPosition(200, 145);
    p->tobb->velocity.set(0, 0);
    p->tobb->acceleration.y = 0;
    harness->step(30);
    harness->tap(FlxKey::P);
    harness->step(300);
    ASSERT_TRUE(p->attempt().paused());
    EXPECT_FALSE(referee->fault().has_value()) << referee->fault()->line();
    harness->tap(FlxKey::P);
    harness->step(40);
    ASSERT_TRUE(referee->fault().has_value());
    EXPECT_EQ(referee->fault()->rule, "living archer outside the world");
}

}  // namespace
