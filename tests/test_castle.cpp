/*
 * Drives the crank, drawbridge, door and ladder through a stepped game state and checks position,
 * animation, drawing and timing against worked figures. A test makes its entities with FlxG::make,
 * adds them to the fixture's state when they have to be updated, and advances time with
 * harness->step(), 60 updates to the second. Rules that belong to the play state, such as a
 * collision or a push on the door, go in state->beforeMembers, which runs ahead of the members in
 * an update. The bridge tests count updates from fall(); the door tests run a small model of the
 * swing beside the real door.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/util/FlxTimer.h"
#include "game/entities/Arrow.h"
#include "game/entities/Character.h"
#include "game/entities/Crank.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Ladder.h"
#include "support/AnimationTable.h"
#include "support/EntityFixture.h"

using flixel::FlxG;
using velmoor::Crank;
using velmoor::Door;
using velmoor::Drawbridge;
using velmoor::Ladder;

namespace {

const std::string BRIDGE = "assets/sounds/bridge.mp3";

// A figure with the characters' physics and nothing else.
class Dummy : public velmoor::Character {
  public:
    Dummy(double atX, double atY) : Character(atX, atY) { setSize(14, 30); }
};

class CastleTest : public EntityFixture {
  protected:
    Drawbridge* addBridge(double x = 200, double y = 100) {
        auto* b = FlxG::make<Drawbridge>(x, y, 16, 96);
        state->add(b);
        return b;
    }
    // Steps until the bridge lies flat; returns the updates taken (0 if it never does).
    int stepUntilFlat(Drawbridge* b, int limit = 300) {
        // An upright bridge from addBridge() is 16 wide and a flat one 96, so the first width
        // other than 16 marks the flattening. A bridge made with another width would end the loop
        // on its first pass.
        for (int i = 1; i <= limit; ++i) {
            harness->step();
            if (b->width != 16) {
                return i;
            }
        }
        return 0;
    }
};

TEST_F(CastleTest, TheCrankRestsOnFrameZeroUntilSpun) {
    auto* c = FlxG::make<Crank>(40, 50);
    EXPECT_DOUBLE_EQ(c->x, 40);
    EXPECT_DOUBLE_EQ(c->y, 50);
    EXPECT_DOUBLE_EQ(c->width, 16);
    EXPECT_DOUBLE_EQ(c->height, 16);
    EXPECT_TRUE(c->solid());
    EXPECT_FALSE(c->getActivated());
    EXPECT_EQ(c->animation.name(), "stay");
    EXPECT_EQ(c->frame(), 0);
    EXPECT_DOUBLE_EQ(c->velocity.x, 0);
    EXPECT_DOUBLE_EQ(c->acceleration.y, 0);
    expectAnimations(
        *c, {{"spin", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 8, false}, {"stay", {0}, 8, false}});
}

TEST_F(CastleTest, TheCrankTurnsThreeTimesOverThenRestsOnFrameThree) {
    auto* c = FlxG::make<Crank>(40, 50);
    state->add(c);
    c->spin();
    EXPECT_TRUE(c->getActivated());
    EXPECT_EQ(c->animation.name(), "spin");
    // The frame is read before the first update, because spin() shows frame 0 at once. Later
    // frames are noted on a change, which loses nothing here as no two neighbours in the sequence
    // are equal.
    std::vector<int> shown{c->frame()};
    // Twelve frames at 8 a second last 1.5 s, or 90 updates, so 150 leave time to see that the
    // crank stays on its last frame.
    for (int i = 0; i < 150; ++i) {
        harness->step();
        if (c->frame() != shown.back()) {
            shown.push_back(c->frame());
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_TRUE(c->animation.finished());
    EXPECT_EQ(c->frame(), 3);
    EXPECT_DOUBLE_EQ(c->x, 40) << "a crank never moves";
}

TEST_F(CastleTest, TheBridgeBoxComesFromItsArgumentsWithThePivotAtItsFoot) {
    auto* b = FlxG::make<Drawbridge>(200, 100, 16, 96);
    EXPECT_DOUBLE_EQ(b->x, 200);
    EXPECT_DOUBLE_EQ(b->y, 100);
    EXPECT_DOUBLE_EQ(b->width, 16);
    EXPECT_DOUBLE_EQ(b->height, 96);
    // The pivot is half the width in from the left, 16 / 2 = 8, and the same distance up from the
    // bottom, 96 - 8 = 88.
    EXPECT_DOUBLE_EQ(b->origin.x, 8);
    EXPECT_DOUBLE_EQ(b->origin.y, 88);
    EXPECT_DOUBLE_EQ(b->offset.x, 0);
    EXPECT_DOUBLE_EQ(b->offset.y, 0);
    EXPECT_DOUBLE_EQ(b->angle, 0);
    EXPECT_TRUE(b->immovable);
    EXPECT_TRUE(b->solid());
    ASSERT_NE(b->fallTimer, nullptr);
    EXPECT_FALSE(b->fallTimer->active);

    auto* placeholder = FlxG::make<Drawbridge>(-100, -100, 0, 0);
    EXPECT_DOUBLE_EQ(placeholder->width, 0);
    EXPECT_DOUBLE_EQ(placeholder->height, 0);
}

TEST_F(CastleTest, TheFallIsEighteenStepsOfFiveDegreesThenTheBoxLiesFlat) {
    Drawbridge* b = addBridge(200, 100);
    harness->step();
    // Called the play state's way, from its rules inside an update: that update is moment zero.
    bool hit = true;
    state->beforeMembers = [&] {
        // The flag lets the hook call fall() in one update; without it each later update would
        // call it again.
        if (hit) {
            hit = false;
            b->fall();
        }
    };
    EXPECT_EQ(count(stepCollectingSounds(), BRIDGE), 1);

    // Starts with the upright angle, so 18 turns make 19 entries and entry i should be -5 * i
    // degrees.
    std::vector<double> angles{b->angle};
    std::vector<int> changedAt;
    int flatAt = 0;
    int bridgeSounds = 0;
    for (int frame = 1; frame <= 200; ++frame) {
        const auto sounds = stepCollectingSounds();
        bridgeSounds += count(sounds, BRIDGE);
        if (b->angle != angles.back()) {
            angles.push_back(b->angle);
            changedAt.push_back(frame);
            // Every step restarts the shake; the box stays upright while it falls.
            EXPECT_TRUE(FlxG::camera->isShaking()) << frame;
            EXPECT_DOUBLE_EQ(b->width, 16) << frame;
            EXPECT_DOUBLE_EQ(b->height, 96) << frame;
        }
        // The box changes one tick after the last turn: the 18th turn comes at update 108, the
        // flat box at 114.
        if (flatAt == 0 && b->width != 16) {
            flatAt = frame;
        }
    }
    EXPECT_EQ(bridgeSounds, 0) << "the bridge sound plays once, at fall()";
    ASSERT_EQ(angles.size(), 19u);
    for (size_t i = 0; i < angles.size(); ++i) {
        EXPECT_DOUBLE_EQ(angles[i], -5.0 * static_cast<double>(i));
    }
    // One step per 0.1 s (6 updates) from the update of fall(), the first one included; the
    // flattening is the 19th tick, 1.9 s on.
    ASSERT_EQ(changedAt.size(), 18u);
    for (size_t i = 0; i < changedAt.size(); ++i) {
        EXPECT_EQ(changedAt[i], 6 * static_cast<int>(i + 1)) << i;
    }
    EXPECT_EQ(flatAt, 114);
    EXPECT_DOUBLE_EQ(b->angle, -90);
    // The flat box keeps the right and bottom edges of the upright one, 216 and 196: x = 216 - 96
    // = 120 and y = 196 - 16 = 180. The pivot, at (208, 188) in the world, is then 8 px from the
    // right end and midway down.
    EXPECT_DOUBLE_EQ(b->x, 120);
    EXPECT_DOUBLE_EQ(b->y, 180);
    EXPECT_DOUBLE_EQ(b->width, 96);
    EXPECT_DOUBLE_EQ(b->height, 16);
    EXPECT_FALSE(b->fallTimer->active) << "the timer is cancelled once flat";
}

TEST_F(CastleTest, TheLastShakeIsTheEighteenthStep) {
    Drawbridge* b = addBridge();
    harness->step();
    b->fall();
    const int flatAt = stepUntilFlat(b);
    ASSERT_GT(flatAt, 0);
    // The 18th step came 0.1 s before the flattening and shakes for 0.4 s: 0.3 s left now.
    harness->step(15);
    // A shake of 0.4 s is 24 updates. Six had passed at the flattening, so 18 were left, and 15
    // more leave 3.
    EXPECT_TRUE(FlxG::camera->isShaking());
    // Twenty updates after the flattening the 18th step's shake is over, while one started by the
    // flattening itself would have 4 updates to go.
    harness->step(5);
    EXPECT_FALSE(FlxG::camera->isShaking()) << "the flattening tick shook the camera too";
}

TEST_F(CastleTest, TheFlatBridgeIsDrawnExactlyWhereTheRotatedOneWas) {
    Drawbridge* b = addBridge(200, 100);
    harness->step();
    b->fall();
    // Ends at the 18th turn, when the picture is at -90 degrees but the box is still the upright
    // one.
    while (b->angle > -90) {
        harness->step();
    }
    const flixel::FlxPoint before = b->getScreenPosition();
    // The shake of the last turn is still running and would shift the picture, so it is ended
    // before each screenshot.
    FlxG::camera->stopFX();
    const platform::Image shotBefore = harness->screenshot();
    ASSERT_GT(stepUntilFlat(b), 0);
    EXPECT_EQ(b->getScreenPosition(), before);
    // The offset undoes the move of the box from (200, 100) to (120, 180): 120 - (-80) = 200 and
    // 180 - 80 = 100, so the picture is drawn from the same place.
    EXPECT_DOUBLE_EQ(b->offset.x, -80);
    EXPECT_DOUBLE_EQ(b->offset.y, 80);
    FlxG::camera->stopFX();
    const platform::Image shotAfter = harness->screenshot();
    ASSERT_FALSE(shotBefore.empty());
    EXPECT_TRUE(shotBefore == shotAfter);
    // Something was drawn at all: the flat bridge covers its new box.
    int lit = 0;
    for (int y = 180; y < 196; ++y) {
        for (int x = 120; x < 216; ++x) {
            lit += (shotAfter.getPixel(x, y) & 0x00FFFFFF) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 96 * 16 / 2);
}

// What the flat bridge does with what it lands on, and walking across it, are played through the
// real play state (test_playfaults); here only the bridge as a solid body while it falls.
TEST_F(CastleTest, TheBridgeBlocksWhileFalling) {
    Drawbridge* b = addBridge(200, 100);
    auto* walker = FlxG::make<Dummy>(150, 160);
    // There is no floor here, so gravity is taken off to keep the walker at y 160 to 190, level
    // with the bridge's 100 to 196.
    walker->acceleration.y = 0;
    state->add(walker);
    state->beforeMembers = [&] {
        // Set anew in each update, because the character's damping halves the speed. At the
        // resulting 60 px/s the walker covers the 36 px to the bridge well within the 60 updates.
        walker->velocity.x = 120;
        FlxG::collide(walker, b);
    };
    harness->step(60);
    EXPECT_NEAR(walker->x + walker->width, 200, 0.5) << "stopped by the upright bridge";
    b->fall();
    harness->step(100);  // still falling: the box is upright until the 19th tick
    ASSERT_DOUBLE_EQ(b->width, 16);
    EXPECT_LE(walker->x + walker->width, 200.5);
    ASSERT_GT(stepUntilFlat(b), 0);
    // The box lands where it would with nobody in the way: the walker that kept colliding with it
    // has not pushed it.
    EXPECT_DOUBLE_EQ(b->x, 120) << "immovable";
    EXPECT_DOUBLE_EQ(b->y, 180);
}

TEST_F(CastleTest, ArrowsStickInTheUprightBridge) {
    Drawbridge* b = addBridge(200, 100);
    auto* a = FlxG::make<velmoor::Arrow>(nullptr);
    state->add(a);
    state->beforeMembers = [&] { FlxG::collide(a, b); };
    a->fire(100, 150, 90, 500, 8);
    harness->step(30);
    EXPECT_TRUE(a->dead);
    EXPECT_LE(a->x + a->width, 200.5);
}

// The swing recurrence, written out independently: s' = s / 1.02, p' = p + s, scale = sin p + 0.2.
struct Swing {
    double speed = 0, position = 0;
    double step() {
        // The position takes the speed from before the decay, so a push of 0.2 moves it by the
        // full 0.2 in its first step; decaying first would give 0.196.
        const double s = speed;
        speed = s / 1.02;
        position += s;
        return std::sin(position) + 0.2;
    }
};

TEST_F(CastleTest, AFreshDoorIsAShutStripScaledFromItsLeftEdge) {
    auto* picture = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/door.png");
    auto* d = FlxG::make<Door>(64, 32);
    EXPECT_DOUBLE_EQ(d->x, 64);
    EXPECT_DOUBLE_EQ(d->y, 32);
    // This is the swing's scale at rest, sin 0 + 0.2, so a shut door still shows a strip.
    EXPECT_DOUBLE_EQ(d->scale.x, 0.2);
    EXPECT_DOUBLE_EQ(d->scale.y, 1);
    EXPECT_DOUBLE_EQ(d->origin.x, 0);
    EXPECT_DOUBLE_EQ(d->origin.y, 0);
    EXPECT_TRUE(d->immovable);
    EXPECT_DOUBLE_EQ(d->doorSpeed, 0);
    EXPECT_DOUBLE_EQ(d->doorPosition, 0);
    EXPECT_DOUBLE_EQ(d->width, picture->width) << "the swing is only drawn";
    EXPECT_DOUBLE_EQ(d->height, picture->height);
}

TEST_F(CastleTest, ASinglePushFollowsTheSwingRecurrence) {
    struct Case {
        double velocity;
        int frames;
    };
    for (const Case& k : {Case{200, 1}, Case{200, 2}, Case{200, 50}, Case{-200, 1}, Case{-200, 3},
                          Case{83.3, 400}, Case{600, 1000}, Case{0, 10}}) {
        restart(1);
        auto* d = FlxG::make<Door>(100, 100);
        state->add(d);
        d->hitDoor(k.velocity);
        EXPECT_DOUBLE_EQ(d->doorSpeed, k.velocity / 1000);
        // A velocity of 200 gives a door speed of 0.2, and the model starts from the same speed at
        // position 0.
        Swing model{k.velocity / 1000, 0};
        for (int i = 0; i < k.frames; ++i) {
            harness->step();
            const double scale = model.step();
            ASSERT_NEAR(d->scale.x, scale, 1e-9) << k.velocity << " frame " << i;
        }
        EXPECT_NEAR(d->doorPosition, model.position, 1e-9);
        EXPECT_NEAR(d->doorSpeed, model.speed, 1e-12);
        EXPECT_DOUBLE_EQ(d->width, FlxG::make<Door>(0, 0)->width);
    }
}

TEST_F(CastleTest, DoorWorkedFigures) {
    auto* d = FlxG::make<Door>(100, 100);
    state->add(d);
    d->hitDoor(200);
    harness->step();
    EXPECT_NEAR(d->scale.x, 0.398669331, 1e-9);  // sin(0.2) + 0.2, just under 0.4
    EXPECT_LT(d->scale.x, 0.4);
    EXPECT_NEAR(d->doorSpeed, 0.2 / 1.02, 1e-12);

    // Left alone, one push adds up to 51 times its speed: the sum of 1.02^-k.
    harness->step(3000);
    // The sum is 1 / (1 - 1 / 1.02) = 51. After 3001 updates the part still to come is far below
    // the tolerance.
    EXPECT_NEAR(d->doorPosition, 0.2 * 51, 1e-9);
    EXPECT_NEAR(d->scale.x, std::sin(10.2) + 0.2, 1e-9);

    auto* back = FlxG::make<Door>(100, 100);
    state->add(back);
    back->hitDoor(-200);
    harness->step();
    EXPECT_LT(back->doorPosition, 0);
    EXPECT_LT(back->scale.x, 0.2);
    // The first step gives sin(-0.2) + 0.2, about 0.001, just short of crossing zero. Three more
    // bring the position to about -0.78 and the scale to about -0.5.
    harness->step(3);
    EXPECT_LT(back->scale.x, 0) << "swung to the other side: drawn mirrored";
}

TEST_F(CastleTest, AWalkerKeepsPushingUntilTheDoorIsFarOpen) {
    auto* d = FlxG::make<Door>(100, 100);
    state->add(d);
    // An accepted push sets the speed to 0.2 again instead of adding to it, so the position goes
    // 0.2, 0.4, 0.6. The third push still counts, because the second step leaves the scale at
    // 0.589, under the limit of 0.6.
    state->beforeMembers = [d] { d->hitDoor(200); };
    const std::vector<double> want = {0.398669331, 0.589418342, 0.764642473};
    for (size_t i = 0; i < want.size(); ++i) {
        harness->step();
        EXPECT_NEAR(d->scale.x, want[i], 1e-9) << i;
    }
    // Now at 0.76: further pushes are ignored and the door swings on by itself.
    Swing model{0.2 / 1.02, 0.6};
    for (int i = 0; i < 20; ++i) {
        harness->step();
        const double scale = model.step();
        EXPECT_NEAR(d->scale.x, scale, 1e-9) << i;
        // The hook's next push would be accepted, which the model does not follow. The scale gets
        // back under 0.6 once the position has passed about 2.73.
        if (std::abs(scale) < 0.6) {
            break;  // pushable again from here on
        }
    }
}

TEST_F(CastleTest, PushesAreIgnoredOnceTheDoorIsSwungFarOpen) {
    struct Case {
        double scale;
        bool accepted;
    };
    for (const Case& k :
         {Case{0.6, false}, Case{-0.6, false}, Case{0.5999, true}, Case{-0.5999, true},
          Case{1.1, false}, Case{-0.8, false}, Case{0, true}, Case{0.2, true}}) {
        auto* d = FlxG::make<Door>(0, 0);
        // A speed unlike the push's tells the outcomes apart: 0.05 means ignored, 0.3 means
        // replaced, and 0.35 would mean added. The limit applies to the scale without its sign,
        // and 0.6 itself is refused.
        d->doorSpeed = 0.05;
        d->scale.x = k.scale;
        d->hitDoor(300);
        EXPECT_DOUBLE_EQ(d->doorSpeed, k.accepted ? 0.3 : 0.05) << k.scale;
    }
}

TEST_F(CastleTest, StandingStillInAPushableDoorStopsTheSwingAtOnce) {
    auto* d = FlxG::make<Door>(0, 0);
    state->add(d);
    d->hitDoor(150);
    harness->step(2);
    ASSERT_LT(std::abs(d->scale.x), 0.6);
    // A push of 0 is accepted like the others and sets the speed to 0, so the position takes no
    // more steps and the door stays partly open instead of swinging shut.
    d->hitDoor(0);
    const double position = d->doorPosition;
    harness->step(10);
    EXPECT_DOUBLE_EQ(d->doorSpeed, 0);
    EXPECT_DOUBLE_EQ(d->doorPosition, position);
}

TEST_F(CastleTest, ALadderIsAnInvisibleBoxThatNeverMoves) {
    auto* l = FlxG::make<Ladder>(32, 48, 16, 160);
    EXPECT_DOUBLE_EQ(l->x, 32);
    EXPECT_DOUBLE_EQ(l->y, 48);
    EXPECT_DOUBLE_EQ(l->width, 16);
    EXPECT_DOUBLE_EQ(l->height, 160);
    EXPECT_EQ(l->graphic(), nullptr);
    EXPECT_DOUBLE_EQ(l->acceleration.y, 0);
    // Even if something did draw it, there is nothing to see.
    state->add(l);
    harness->step(10);
    EXPECT_DOUBLE_EQ(l->y, 48);
    const platform::Image shot = harness->screenshot();
    // Samples the 16 by 160 box every 4 columns and 8 rows. The test adds nothing else to the
    // state, so a lit pixel here would come from the ladder.
    for (int y = 48; y < 208; y += 8) {
        for (int x = 32; x < 48; x += 4) {
            EXPECT_EQ(shot.getPixel(x, y) & 0x00FFFFFF, 0u) << x << "," << y;
        }
    }
}

}  // namespace
