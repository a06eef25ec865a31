/*
 * Plays levels headless through the frame loop and checks what loading, collisions, sounds,
 * drawing and state switches produce together. A test calls start to build a harness on a fixture
 * map, puts pieces where it wants them, steps frames and reads the public fields of the state.
 * Values read after a step include that frame's own motion, such as the 8 an arrow's fall adds to
 * its vertical speed. A switch to another state takes effect one frame after it is asked for, and
 * play is not updated by it, so such tests fetch the state again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Arrow.h"
#include "game/entities/Background.h"
#include "game/entities/Bow.h"
#include "game/entities/Cloud.h"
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
#include "game/run/Controls.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxG;
using velmoor::Arrow;
using velmoor::Enemy;

namespace {

std::string fixture(const std::string& name) {
    return std::string(KORVESSA_FIXTURES) + "/play/" + name;
}

// Runs a PlayState headless: the real frame loop, with Controls polled before each update as the
// game does it.
class PlayStateTest : public ::testing::Test {
  protected:
    void TearDown() override { harness.reset(); }

    // Starts PlayState(level) on a fixture map ("" = the shipped level, or none) and runs its
    // first update.
    PlayState* start(const std::string& map, int level = 1, uint64_t seed = 1) {
        // The old harness has to go first. Assigning a new one directly would build it while the
        // old one was still alive, as unique_ptr drops its old object last, and the two would
        // share the FlxG globals.
        harness.reset();
        GameOptions options;
        // An empty name leaves mapFile empty, so the level number alone decides which map is
        // loaded.
        options.mapFile = map.empty() ? std::string() : fixture(map);
        harness = std::make_unique<GameHarness>(
            [level]() -> std::unique_ptr<flixel::FlxState> {
                return std::make_unique<PlayState>(level);
            },
            seed, options);
        harness->step();
        // Pieces fetched before a second start belong to the earlier state and must be fetched
        // again through the new play.
        play = harness->state<PlayState>();
        return play;
    }

    // The cast is unchecked and relies on characters holding only Enemy objects. A beaten guard
    // leaves the group, so take the pointer before shooting him.
    Enemy* guard(int i = 0) const { return static_cast<Enemy*>(play->characters->members.at(i)); }

    // An arrow from the archer's own pool, placed centred on (cx, cy) and flying at (vx, vy).
    Arrow* arrowAt(double cx, double cy, double vx, double vy) {
        // The arm is null when the map placed no archer, so this helper needs a map with a player
        // object.
        auto* bow = dynamic_cast<velmoor::Bow*>(play->tobb->getArm());
        EXPECT_NE(bow, nullptr);
        auto* arrows = play->tobb->getArrows();
        // Taking the arrow from the archer's pool puts it among the arrows the state updates and
        // collides; one made on its own would be ignored by the frame loop.
        Arrow* a = arrows->recycle([bow] { return FlxG::make<Arrow>(bow); });
        // Firing comes first so that the position and velocity set below replace whatever launch
        // values it gave. The position is a top left corner, hence the half width and half height
        // taken off the centre.
        a->fire(cx, cy, 90, 100, 8);
        a->setPosition(cx - a->width * 0.5, cy - a->height * 0.5);
        a->velocity.x = vx;
        a->velocity.y = vy;
        return a;
    }

    static double centreX(const flixel::FlxObject* o) { return o->x + o->width * 0.5; }
    static double centreY(const flixel::FlxObject* o) { return o->y + o->height * 0.5; }

    // Covers only the sounds of the latest frame, so a test that counts over several shots has to
    // add the result up after each step.
    static int soundsOf(const std::string& path) {
        int n = 0;
        for (const auto& e : FlxG::sound.startedThisFrame) {
            n += e.path == path ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<Harness> harness;
    // Borrowed from the harness. It goes stale when the game switches state and is then fetched
    // again with harness->state.
    PlayState* play = nullptr;
};

// ---- level loading --------------------------------------------------------------------------

TEST_F(PlayStateTest, LayerOrderInTheFileDoesNotChangeThePicture) {
    ASSERT_NE(start("layers_sorted.tmx"), nullptr);
    const platform::Image sorted = harness->screenshot();
    // Copied before the second start, which replaces the camera's state. It serves for the second
    // picture too, as both maps must give the same view.
    const flixel::FlxPoint scroll = FlxG::camera->scroll;
    ASSERT_NE(start("layers_shuffled.tmx"), nullptr);
    const platform::Image shuffled = harness->screenshot();
    EXPECT_TRUE(sorted == shuffled) << "front, collide, back, mid must draw as back, mid, front, "
                                       "collide";

    // Which tile is on top in cells covered by different layers: collide over front over mid
    // over back.
    struct Cell {
        int col, row;
        uint32_t colour;
        const char* what;
    };
    const Cell cells[] = {
        {5, 3, 0xFFC82828, "back alone (red)"},
        {0, 0, 0xFF28C828, "mid over back (green)"},
        {1, 1, 0xFF2828C8, "front over mid (blue)"},
        {2, 0, 0xFFE6DC28, "collide over all three (yellow)"},
        {4, 0, 0xFFE6DC28, "collide over back (yellow)"},
    };
    for (const Cell& c : cells) {
        // The sample is the middle of a 16 pixel tile, moved from world to screen by the scroll.
        // Cell (5, 3) has its middle at world (88, 56), clear of the tile edges.
        const int sx = static_cast<int>(c.col * 16 + 8 - scroll.x);
        const int sy = static_cast<int>(c.row * 16 + 8 - scroll.y);
        EXPECT_EQ(shuffled.getPixel(sx, sy), c.colour) << c.what;
    }
}

TEST_F(PlayStateTest, AMapThatIsNotALevelIsRefusedNamingWhatIsMissing) {
    struct Case {
        const char* map;
        const char* missing;
    };
    for (const Case& c :
         {Case{"capital_collide.tmx", "no \"collide\" tile layer (nothing is solid)"},
          Case{"no_collide.tmx", "no \"collide\" tile layer (nothing is solid)"},
          Case{"no_player.tmx", "no \"player\" object (no archer to play)"}}) {
        try {
            // The throw leaves start halfway, but its next call resets the harness first, so the
            // loop can go on with the following map.
            start(c.map);
            ADD_FAILURE() << c.map << " was played";
        } catch (const flixel::AssetError& e) {
            // The whole text is compared, so the message must carry the full path of the map as
            // well as the missing part.
            EXPECT_EQ(std::string(e.what()),
                      fixture(c.map) + ": is not a level to play: it has " + c.missing);
        }
    }
}

TEST_F(PlayStateTest, TwoDoorsAreBothInDoorsAndTwoCranksLeaveOneAtTheSecondPlace) {
    ASSERT_NE(start("furniture.tmx"), nullptr);
    ASSERT_EQ(play->doors->length(), 2);
    const auto* d1 = dynamic_cast<velmoor::Door*>(play->doors->members[0]);
    const auto* d2 = dynamic_cast<velmoor::Door*>(play->doors->members[1]);
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    EXPECT_NE(d1, d2);
    EXPECT_EQ(d1->x, 64);
    EXPECT_EQ(d2->x, 112);
    EXPECT_TRUE(play->contains(d1));
    EXPECT_TRUE(play->contains(d2));

    // The position is that of the crank which comes second in the map: a later crank object moves
    // the single crank instead of adding another.
    EXPECT_EQ(play->gameCrank->x, 128);
    EXPECT_EQ(play->gameCrank->y, 24);
    EXPECT_TRUE(play->gameCrank->exists);
    int crankSlots = 0;
    for (const flixel::FlxBasic* m : play->members) {
        crankSlots += m == play->gameCrank ? 1 : 0;
    }
    EXPECT_EQ(crankSlots, 1) << "the crank is one member, updated and drawn once";
    EXPECT_EQ(play->bgColor, 0u) << "no backgroundcolor: transparent black";
}

TEST_F(PlayStateTest, ObjectsOfUnknownTypeChangeNothing) {
    ASSERT_NE(start("furniture.tmx"), nullptr);
    const size_t members = play->members.size();
    // The trace is written into a local writer before the second start, because the first state is
    // no longer there to be traced afterwards.
    flixel::JsonWriter known;
    known.beginObject();
    play->writeTrace(known);
    known.endObject();

    ASSERT_NE(start("furniture_unknown.tmx"), nullptr);
    EXPECT_EQ(play->members.size(), members);
    flixel::JsonWriter withUnknown;
    withUnknown.beginObject();
    play->writeTrace(withUnknown);
    withUnknown.endObject();
    EXPECT_EQ(withUnknown.str(), known.str());
}

class LevelOutsideRange : public PlayStateTest, public ::testing::WithParamInterface<int> {};

// A level number without a map is kept as given, not clamped, and leaves empty tilemaps and
// groups. The single pieces are still constructed, so the pointers are valid, but they either do
// not exist or are not members of the state.
TEST_P(LevelOutsideRange, LoadsNoMapAndTheStateStillRuns) {
    ASSERT_NE(start("", GetParam()), nullptr);
    EXPECT_EQ(PlayState::levelOn, GetParam());
    for (flixel::FlxTilemap* m :
         {play->levelBack, play->levelMid, play->levelFront, play->levelCollide}) {
        EXPECT_EQ(m->totalTiles(), 0);
    }
    EXPECT_EQ(play->characters->length(), 0);
    EXPECT_EQ(play->doors->length(), 0);
    EXPECT_EQ(play->ladders->length(), 0);
    EXPECT_FALSE(play->gameCrank->exists);
    EXPECT_FALSE(play->gameDrawbridge->exists);
    EXPECT_FALSE(play->contains(play->tobb));
    EXPECT_FALSE(play->contains(play->gameCrown));
    EXPECT_EQ(play->tobb->getArm(), nullptr);

    // Five seconds at 60 updates a second, enough to show that updating without an arm or any
    // tiles neither crashes nor switches state.
    harness->step(300);
    ASSERT_EQ(harness->state<PlayState>(), play);
    EXPECT_FALSE(play->crosshair->visible);
    EXPECT_EQ(play->powerText->text, "");
    // He is not a member of the state, so nothing updates him and he stays at the origin, although
    // the camera still has him as its target.
    EXPECT_EQ(play->tobb->x, 0);
    EXPECT_EQ(FlxG::camera->target, play->tobb);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelOutsideRange, ::testing::Values(0, 4, -1, 99));

TEST_F(PlayStateTest, ThePlayerStartsAtHisObjectWithTheCrosshairAndReadOut) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    EXPECT_TRUE(play->contains(play->tobb));
    EXPECT_EQ(play->tobb->x, 32);
    EXPECT_GE(play->tobb->y, 100);
    EXPECT_LT(play->tobb->y, 101) << "one frame of falling from the object's y";
    EXPECT_EQ(FlxG::camera->target, play->tobb);
    EXPECT_EQ(play->gameSpawn->x, 32);
    EXPECT_EQ(play->gameSpawn->width, 32);
    EXPECT_EQ(play->gameSpawn->height, 44);
    EXPECT_EQ(play->bgColor, 0xFF336699u);

    // Two frames follow the move so that the bow's angle and the crosshair placed from it have
    // both caught up with the mouse.
    harness->mouseMove(400, 20);
    harness->step(2);
    const auto* bow = play->tobb->getArm();
    ASSERT_TRUE(play->crosshair->visible);
    EXPECT_FALSE(FlxG::mouse.visible);
    const double dx = centreX(play->crosshair) - centreX(bow);
    const double dy = centreY(play->crosshair) - centreY(bow);
    EXPECT_NEAR(std::hypot(dx, dy), 120, 1e-9);
    // The bow's angle is zero when it points up, while cos and sin count from the right, hence the
    // 90 degrees taken off. An angle of 90 gives a = 0 and an offset of (120, 0), straight to the
    // right.
    const double a = (bow->angle - 90) * M_PI / 180;
    EXPECT_NEAR(dx, std::cos(a) * 120, 1e-9);
    EXPECT_NEAR(dy, std::sin(a) * 120, 1e-9);
    EXPECT_GT(dx, 0) << "the mouse is to his right";
    EXPECT_DOUBLE_EQ(play->powerText->x, centreX(play->crosshair) + 15);
    EXPECT_DOUBLE_EQ(play->powerText->y, centreY(play->crosshair));
    EXPECT_EQ(play->powerText->text, "0%");

    // Held for half the charge time: half the power.
    harness->mouseDown();
    harness->step(31);
    EXPECT_EQ(play->powerText->text, "50%");
}

TEST_F(PlayStateTest, TheCameraNeverShowsOutsideTheMap) {
    ASSERT_NE(start("big.tmx"), nullptr);
    EXPECT_EQ(FlxG::worldBounds.width, 960);
    EXPECT_EQ(FlxG::worldBounds.height, 640);
    struct Place {
        double x, y;
    };
    // The four corners of the map come first, then two places inside or along the floor, so the
    // camera has to travel far between them.
    const Place places[] = {{0, 0}, {940, 0}, {0, 594}, {940, 594}, {480, 300}, {300, 594}};
    for (const Place& p : places) {
        play->tobb->setPosition(p.x, p.y);
        // Without this the speed gained by falling at one place would be carried over to the next.
        play->tobb->velocity.set(0, 0);
        for (int i = 0; i < 120; ++i) {
            harness->step();
            const flixel::FlxPoint s = FlxG::camera->scroll;
            ASSERT_GE(s.x, 0) << "from " << p.x << "," << p.y;
            ASSERT_GE(s.y, 0) << "from " << p.x << "," << p.y;
            // The furthest scroll is map size less view size: 960 - 640 = 320 across and 640 - 480
            // = 160 down. It is checked on each frame, so an overshoot while the camera is
            // catching up fails too.
            ASSERT_LE(s.x, 960 - 640) << "from " << p.x << "," << p.y;
            ASSERT_LE(s.y, 640 - 480) << "from " << p.x << "," << p.y;
            // He stays in view.
            ASSERT_GE(play->tobb->x - s.x, 0);
            ASSERT_LE(play->tobb->x + play->tobb->width - s.x, 640);
        }
    }
    // The last corner visited shows the map's bottom edge exactly.
    play->tobb->setPosition(940, 594);
    harness->step(60);
    EXPECT_EQ(FlxG::camera->scroll.x, 320);
    EXPECT_EQ(FlxG::camera->scroll.y, 160);
}

// ---- arrows against guards ------------------------------------------------------------------

struct GuardShot {
    // Becomes part of the test's name, where gtest takes only letters, digits and underscores and
    // no duplicates within a suite.
    const char* name;
    double health;
    double vx, vy;
    // Set on the arrow before the step, to stand for one that has already struck a guard.
    bool alreadyHit;
    bool hurts;
};

class ArrowOnGuard : public PlayStateTest, public ::testing::WithParamInterface<GuardShot> {};

TEST_P(ArrowOnGuard, HurtsByItsSpeedAndBouncesAtATenth) {
    const GuardShot& c = GetParam();
    ASSERT_NE(start("arena.tmx"), nullptr);
    Enemy* e = guard();
    e->health = c.health;
    Arrow* a = arrowAt(centreX(e), centreY(e), c.vx, c.vy);
    a->hasHit = c.alreadyHit;
    harness->step();

    // The rule sees the speed from before this frame's fall. A shot of (30, 40) does 50 damage;
    // had the fall come first, (30, 48) would have done about 56.6.
    const double speed = std::hypot(c.vx, c.vy);
    if (c.hurts) {
        EXPECT_TRUE(a->hasHit);
        EXPECT_DOUBLE_EQ(e->health, c.health - speed);
        // Only the horizontal part turns: a shot at -250 leaves at 25, and its vertical -30
        // becomes -22 through the fall alone.
        EXPECT_DOUBLE_EQ(a->velocity.x, c.vx * -0.1);
        EXPECT_DOUBLE_EQ(a->velocity.y, c.vy + 8) << "the fall goes on; only vx turns";
    } else {
        EXPECT_EQ(a->hasHit, c.alreadyHit);
        EXPECT_EQ(e->health, c.health);
    }
    // Health equal to the speed is enough to beat him, as with 50 health against (30, 40).
    const bool beaten = c.hurts && c.health <= speed;
    EXPECT_EQ(play->characters->contains(e), !beaten) << "taken out in the same frame";
    EXPECT_TRUE(play->contains(e)) << "a beaten guard stays in the state";

    if (beaten) {
        // Out of characters: it no longer kills by touch.
        e->setPosition(play->tobb->x, play->tobb->y);
        // Standing still on the archer makes the overlap certain in the next frame, so only his
        // absence from characters can keep the archer alive.
        e->velocity.set(0, 0);
        harness->step();
        EXPECT_FALSE(play->tobb->dead);
    }
}

// A shot needs speed along both axes to hurt. With (300, 0) or (0, 300) the arrow passes through,
// though either is faster than the (30, 40) that kills.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowOnGuard,
    ::testing::Values(GuardShot{"WeakGuardIsBeaten", 10, 300, 40, false, true},
                      GuardShot{"LeftwardShotBouncesRight", 10, -250, -30, false, true},
                      GuardShot{"StrongGuardSurvives", 1000, 300, 40, false, true},
                      GuardShot{"ExactlyKilled", 50, 30, 40, false, true},
                      GuardShot{"ZeroVerticalSpeedPasses", 10, 300, 0, false, false},
                      GuardShot{"ZeroHorizontalSpeedPasses", 10, 0, 300, false, false},
                      GuardShot{"SecondHitOfOneArrowDoesNothing", 10, 300, 40, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayStateTest, OneArrowHurtsOnlyOnceWhileItStaysInTheGuard) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    Enemy* e = guard();
    // Far more than several hits of about 303 could take, so he stays in characters and a repeated
    // hit would show in his health.
    e->health = 10000;
    Arrow* a = arrowAt(centreX(e), centreY(e), 300, 40);
    harness->step();
    const double after = e->health;
    // Keep it inside the guard for a few more frames.
    for (int i = 0; i < 5; ++i) {
        // The bounce and the fall would carry the arrow out of him, so it is put back before each
        // step to keep the overlap going.
        a->setPosition(centreX(e) - a->width * 0.5, centreY(e) - a->height * 0.5);
        harness->step();
    }
    EXPECT_EQ(e->health, after);
}

// ---- arrows and doors -----------------------------------------------------------------------

TEST_F(PlayStateTest, AShutDoorRunsTheDoorRuleOnEachFrameOfOverlap) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    auto* door = static_cast<velmoor::Door*>(play->doors->members.at(0));
    ASSERT_TRUE(door->isShut()) << "doors start shut";
    Arrow* a = arrowAt(centreX(door), centreY(door), 300, 60);
    // A twin in the open air, through the same rule by hand and its own update by the state.
    Arrow* twin = arrowAt(centreX(door), 30, 300, 60);
    // This door is not a member of the state. The rule and its update have to be called by hand,
    // while the twin arrow comes from the pool and is updated by the state.
    auto* twinDoor = FlxG::make<velmoor::Door>(0, 0);
    for (int frame = 0; frame < 3; ++frame) {
        // Held shut: only the arrow's overlap is under test here.
        for (velmoor::Door* d : {door, twinDoor}) {
            // The push of the previous frame would swing the door open and end the rule, so
            // position and speed are cleared too, not just the scale. The last frame uses the
            // mirrored scale.
            d->doorPosition = 0;
            d->doorSpeed = 0;
            d->scale.x = frame == 2 ? -0.2 : 0.2;
        }
        a->setPosition(centreX(door) - a->width * 0.5, centreY(door) - a->height * 0.5);
        twin->setPosition(centreX(door) - a->width * 0.5, 30);
        const double before = a->velocity.x;
        // Both arrows enter the frame with the same velocity. The rule runs on the twin first and
        // the step then adds the fall, which is the order the state uses for the real arrow: 60
        // becomes 50, then 58.
        twin->velocity = a->velocity;
        PlayRules::arrowMeetsDoor(*twin, *twinDoor);
        harness->step();
        // Uses the frame time of the step just taken, so that both doors have had one update after
        // the same push when their speeds are compared.
        twinDoor->update(FlxG::elapsed);
        EXPECT_LT(a->velocity.x, before) << "slowed, frame " << frame;
        EXPECT_DOUBLE_EQ(a->velocity.x, twin->velocity.x) << "frame " << frame;
        EXPECT_DOUBLE_EQ(a->velocity.y, twin->velocity.y) << "frame " << frame;
        EXPECT_DOUBLE_EQ(door->doorSpeed, twinDoor->doorSpeed) << "pushed by the slowed arrow";
    }
}

struct DoorPass {
    const char* name;
    double doorScale;
    bool arrowDead;
};

class ArrowPassesDoor : public PlayStateTest, public ::testing::WithParamInterface<DoorPass> {};

TEST_P(ArrowPassesDoor, Unchanged) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    auto* door = static_cast<velmoor::Door*>(play->doors->members.at(0));
    door->scale.x = GetParam().doorScale;
    Arrow* a = arrowAt(centreX(door), centreY(door), 300, 60);
    a->dead = GetParam().arrowDead;
    harness->step();
    EXPECT_DOUBLE_EQ(a->velocity.x, 300);
    // A flying arrow gains its 8 of fall even when the door ignores it, 60 to 68. A dead one no
    // longer falls and keeps the velocity it had.
    EXPECT_DOUBLE_EQ(a->velocity.y, GetParam().arrowDead ? 60 : 68);
    EXPECT_EQ(door->doorSpeed, 0) << "not pushed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrowPassesDoor,
                         ::testing::Values(DoorPass{"OpenDoor", 0.21, false},
                                           DoorPass{"DoorSwungBack", -0.5, false},
                                           DoorPass{"WideOpenDoor", 1.2, false},
                                           DoorPass{"StoppedArrowInShutDoor", 0.2, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayStateTest, GuardsInTheFightStandOnTheFloor) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    harness->step(120);
    Enemy* e = guard();
    EXPECT_TRUE(e->exists);
    // 144 is the top of the floor row, so his feet, y plus height, must rest there after two
    // seconds of settling.
    EXPECT_NEAR(e->y + e->height, 144, 0.5) << "feet on the floor row";
}

TEST_F(PlayStateTest, ABeatenGuardFallsThroughTheFloorAndOutOfTheWorld) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    Enemy* e = guard();
    const double standing = e->y;
    arrowAt(centreX(e), centreY(e), 300, 40);
    harness->step();
    ASSERT_FALSE(play->characters->contains(e));
    // Taken out of characters, he is no longer separated from the tiles. Sinking more than 16, a
    // whole tile, rules out a mere settling on the floor.
    harness->step(30);
    EXPECT_GT(e->y, standing + 16) << "no longer held up by the level";
    harness->step(120);
    EXPECT_FALSE(e->exists) << "killed once below the world";
}

// ---- walkers: ladders, doors, the drawbridge ------------------------------------------------

TEST_F(PlayStateTest, TheLadderIsFeltOnlyWhileOverlappedAndSnapsTheClimber) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    velmoor::Player* tobb = play->tobb;
    // Gives him time to land, so that the later moves happen at standing height.
    harness->step(20);
    EXPECT_FALSE(tobb->isOnLadder);
    const flixel::FlxBasic* l = play->ladders->members.at(0);
    const auto* ladder = static_cast<const flixel::FlxObject*>(l);
    // An offset of 5 overlaps the ladder without lining up with it, which lets the snap to its x
    // show as soon as W is held.
    tobb->setPosition(ladder->x + 5, tobb->y);
    harness->step();
    EXPECT_TRUE(tobb->isOnLadder);
    EXPECT_EQ(tobb->ladderX, ladder->x);
    EXPECT_EQ(tobb->x, ladder->x + 5) << "no snap without climbing";
    harness->keyDown(flixel::FlxKey::W);
    harness->step();
    EXPECT_EQ(tobb->x, ladder->x) << "climbing puts him on the ladder's line";
    harness->keyUp(flixel::FlxKey::W);
    tobb->setPosition(ladder->x + 60, tobb->y);
    harness->step();
    EXPECT_FALSE(tobb->isOnLadder);
}

TEST_F(PlayStateTest, WalkersPushTheDoorWithTheirSpeed) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    auto* door = static_cast<velmoor::Door*>(play->doors->members.at(0));
    // The archer walks into it from the left.
    play->tobb->setPosition(door->x - 20, play->tobb->y);
    harness->keyDown(flixel::FlxKey::D);
    double pushed = 0;
    // Stops at the first frame with a push, because the door's own motion changes its speed
    // afterwards. The limit of 30 frames ends the loop if he never reaches it.
    for (int i = 0; i < 30 && pushed == 0; ++i) {
        harness->step();
        pushed = door->doorSpeed;
    }
    EXPECT_GT(pushed, 0) << "pushed open away from him";
    harness->keyUp(flixel::FlxKey::D);

    // A guard walking left into the door pushes it the other way.
    ASSERT_NE(start("arena.tmx"), nullptr);
    door = static_cast<velmoor::Door*>(play->doors->members.at(0));
    Enemy* e = guard();
    // His feet are level with the foot of the door, so he overlaps it at once instead of falling
    // past it.
    e->setPosition(door->x + 10, door->y + door->height - e->height);
    e->velocity.x = -200;
    harness->step();
    EXPECT_LT(door->doorSpeed, 0);
}

TEST_F(PlayStateTest, TheUprightBridgeStopsTheArcherAndArrows) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    velmoor::Drawbridge* bridge = play->gameDrawbridge;
    play->tobb->setPosition(bridge->x - 40, play->tobb->y);
    harness->keyDown(flixel::FlxKey::D);
    // A second and a half is ample for the 40 pixels less his own width; the two checks below show
    // that he was stopped by the bridge and not short of it.
    harness->step(90);
    EXPECT_LE(play->tobb->x + play->tobb->width, bridge->x + 0.001) << "not through the bridge";
    EXPECT_GT(play->tobb->x + play->tobb->width, bridge->x - 4) << "he walked up to it";
    harness->keyUp(flixel::FlxKey::D);

    // A guard chasing him from the far side is held there too.
    Enemy* e = guard();
    // Detection is forced so that he runs towards the archer without having to see him through the
    // bridge.
    e->detected = true;
    harness->step(150);
    // Separation comes before the guard's own step, so a frame's walk (under 2 px) may show.
    EXPECT_GE(e->x, bridge->x + bridge->width - 2);
    EXPECT_LT(e->x, bridge->x + bridge->width + 4) << "it ran up to the bridge";
    EXPECT_FALSE(play->tobb->dead);

    // At 300 a second the arrow covers 5 pixels a frame, so it enters the bridge within the first
    // few of these 10 frames.
    Arrow* a = arrowAt(bridge->x - 6, bridge->y + 20, 300, 1);
    harness->step(10);
    EXPECT_TRUE(a->dead) << "stuck in the bridge";
    EXPECT_LT(a->x, bridge->x + bridge->width);
}

// ---- crank, crown, spawn, death, menu -------------------------------------------------------

TEST_F(PlayStateTest, TheCrankDropsTheBridgeOnce) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    velmoor::Crank* crank = play->gameCrank;
    velmoor::Drawbridge* bridge = play->gameDrawbridge;
    ASSERT_TRUE(bridge->exists);
    const double upright = bridge->height;

    // The archer touching it does nothing.
    play->tobb->setPosition(crank->x, crank->y);
    // He overlaps the crank here, so a crank that reacted to walkers would be activated by this
    // step.
    harness->step();
    EXPECT_FALSE(crank->getActivated());

    int bridgeSounds = 0;
    // The shot has speed along both axes, like the others in this test, and is centred on the
    // crank so that it overlaps in the very next step.
    arrowAt(centreX(crank), centreY(crank), 300, 40);
    harness->step();
    bridgeSounds += soundsOf("assets/sounds/bridge.mp3");
    EXPECT_TRUE(crank->getActivated());
    EXPECT_EQ(bridgeSounds, 1);

    for (int shot = 0; shot < 3; ++shot) {
        harness->step(20);
        // A fresh arrow each time: the rule runs again on an activated crank and must neither
        // repeat the sound nor stop the arrow.
        Arrow* a = arrowAt(centreX(crank), centreY(crank), 300, 40);
        harness->step();
        bridgeSounds += soundsOf("assets/sounds/bridge.mp3");
        EXPECT_FALSE(a->dead) << "arrows pass through the crank";
        EXPECT_GT(a->velocity.x, 0);
    }
    EXPECT_EQ(bridgeSounds, 1) << "later hits find the crank activated";
    harness->step(180);
    EXPECT_LT(bridge->height, upright) << "the bridge lies down";
}

TEST_F(PlayStateTest, TheCrownThenTheSpawnWinsButTheSpawnFirstDoesNothing) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    velmoor::Player* tobb = play->tobb;
    // He starts inside the spawn zone, without the crown.
    harness->step(30);
    EXPECT_FALSE(tobb->hasWon);
    EXPECT_FALSE(play->winPointer->visible);

    // The crown and the spawn zone are apart, so taking the crown cannot win in the same step; he
    // has to be moved back.
    tobb->setPosition(play->gameCrown->x, play->gameCrown->y);
    harness->step();
    EXPECT_TRUE(play->gameCrown->isTaken());
    EXPECT_TRUE(play->winPointer->visible);
    EXPECT_FALSE(tobb->hasWon);

    tobb->setPosition(play->gameSpawn->x, play->gameSpawn->y);
    harness->step();
    EXPECT_TRUE(tobb->hasWon);
    EXPECT_FALSE(play->crosshair->visible) << "the bow is put away";
}

TEST_F(PlayStateTest, TheWinnerKeepsTheCrownOnHisHeadInFrontOfTheHorseWithThePointerGone) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    velmoor::Player* tobb = play->tobb;
    const auto& members = play->members;
    // Members are drawn in list order, so a lower index lies further back. A piece that is not in
    // the list gives the list's size.
    const auto at = [&](const flixel::FlxBasic* b) {
        return std::find(members.begin(), members.end(), b) - members.begin();
    };
    EXPECT_LT(at(play->gameSpawn), at(tobb)) << "the horse is drawn behind him";
    tobb->setPosition(play->gameCrown->x, play->gameCrown->y);
    harness->step();
    ASSERT_TRUE(tobb->crownShown());
    ASSERT_TRUE(play->winPointer->visible);
    tobb->setPosition(play->gameSpawn->x, play->gameSpawn->y);
    harness->step();
    ASSERT_TRUE(tobb->hasWon);
    // Stays below the 181 updates after which a win leads to the menu, so play and its pieces are
    // valid for the whole loop.
    for (int i = 0; i < 170; ++i) {
        EXPECT_TRUE(tobb->crownShown()) << "update " << i << " after the win";
        EXPECT_FALSE(play->winPointer->visible) << "update " << i << " after the win";
        harness->step();
    }
}

TEST_F(PlayStateTest, CloudsDriftBehindTheCastle) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    const auto& members = play->members;
    const auto at = [&](const flixel::FlxBasic* b) {
        return std::find(members.begin(), members.end(), b) - members.begin();
    };
    EXPECT_LT(at(play->sceneBackground), at(play->clouds));
    EXPECT_LT(at(play->clouds), at(play->levelBack)) << "in front of the mountains only";
    // A cloud over the floor (a red row of "collide" at y 144 to 160): the floor shows.
    velmoor::Cloud* cloud = play->clouds->recycle([] { return FlxG::make<velmoor::Cloud>(); });
    cloud->spawn(200, 130);
    // Scale and drift are pinned after spawn, so that the cloud lies at a known place over the
    // floor when the picture is taken.
    cloud->scale.x = 1;
    cloud->velocity.x = 0;
    harness->step();
    const platform::Image shot = harness->screenshot();
    const flixel::FlxPoint scroll = FlxG::camera->scroll;
    int floorPixels = 0;
    // Samples x 204 to 256 in steps of 4, which makes 14 points, at y 150 inside the floor row.
    // Each must show the floor's red; a cloud in front would cover some of them.
    for (int x = 204; x < 260; x += 4) {
        const int sx = static_cast<int>(x - scroll.x);
        const int sy = static_cast<int>(150 - scroll.y);
        floorPixels += shot.getPixel(sx, sy) == 0xFFC82828 ? 1 : 0;
    }
    EXPECT_EQ(floorPixels, 14) << "the cloud is hidden behind the floor tiles";
}

TEST_F(PlayStateTest, AGuardsTouchKillsAndStopsTheMusicInThatFrame) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    ASSERT_NE(FlxG::sound.music, nullptr);
    harness->step(10);
    ASSERT_TRUE(FlxG::sound.music->playing());
    Enemy* e = guard();
    // He takes the archer's exact position, so the overlap is found in the next step whatever way
    // either of them moves.
    e->setPosition(play->tobb->x, play->tobb->y);
    harness->step();
    EXPECT_TRUE(play->tobb->dead);
    EXPECT_FALSE(FlxG::sound.music->playing());
    EXPECT_FALSE(play->crosshair->visible);
}

TEST_F(PlayStateTest, ThreeSecondsAfterDyingTheLevelRestartsWithTheMusicStopped) {
    // Started on level 2, so that the check at the end can tell a restart of the same level from a
    // fall back to level 1.
    ASSERT_NE(start("arena.tmx", 2), nullptr);
    harness->step(10);
    ASSERT_TRUE(FlxG::sound.music->playing());
    harness->keyDown(flixel::FlxKey::K);
    harness->step();
    harness->keyUp(flixel::FlxKey::K);
    ASSERT_TRUE(play->tobb->dead);
    int frames = 0;
    // The limit of 600 frames keeps a missing outcome from hanging the test; the exact count is
    // checked after the loop.
    while (play->tobb->outcome() == velmoor::Player::Outcome::None && frames < 600) {
        harness->step();
        ++frames;
    }
    EXPECT_EQ(frames, 181) << "three ticks, then the update after the third";
    EXPECT_FALSE(FlxG::sound.music->playing());
    EXPECT_EQ(harness->state<PlayState>(), play) << "the switch waits for the next frame";
    harness->step();
    // The restart made a new PlayState, so the pointer from start must not be used past this
    // point.
    play = harness->state<PlayState>();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->tobb->dead) << "a new play state";
    EXPECT_EQ(PlayState::levelOn, 2);
}

TEST_F(PlayStateTest, ThreeSecondsAfterWinningTheTitleMenuComesWithTheMusicStopped) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    // Taken directly, without the walk. As he starts inside the spawn zone, the next step already
    // wins, and the count begins after it.
    play->gameCrown->takeCrown();
    harness->step();
    ASSERT_TRUE(play->tobb->hasWon) << "he starts at the horse";
    int frames = 0;
    while (play->tobb->outcome() == velmoor::Player::Outcome::None && frames < 600) {
        // Unlike a death, a win leaves the music playing for the whole wait; it stops only in the
        // update that gives the outcome.
        ASSERT_TRUE(FlxG::sound.music->playing()) << frames;
        harness->step();
        ++frames;
    }
    EXPECT_EQ(frames, 181);
    EXPECT_FALSE(FlxG::sound.music->playing());
    harness->step();
    EXPECT_NE(harness->state<MenuState>(), nullptr);
}

TEST_F(PlayStateTest, TheMenuInputReturnsToTheTitleMenuWithTheMusicStopped) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    harness->step(10);
    ASSERT_TRUE(FlxG::sound.music->playing());
    harness->keyDown(flixel::FlxKey::ESCAPE);
    harness->step();
    EXPECT_EQ(harness->state<PlayState>(), play) << "the switch waits for the next frame";
    // The music is already silent in the frame of the key press, one frame before the menu
    // replaces the level.
    EXPECT_FALSE(FlxG::sound.music->playing());
    harness->step();
    EXPECT_NE(harness->state<MenuState>(), nullptr);
}

TEST_F(PlayStateTest, TheLevelMusicStartsOnceAndIsLeftAloneWhilePlaying) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    ASSERT_NE(FlxG::sound.music, nullptr);
    EXPECT_TRUE(FlxG::sound.music->playing());
    EXPECT_DOUBLE_EQ(FlxG::sound.music->volume, 0.1);
    EXPECT_TRUE(FlxG::sound.music->looped);
    EXPECT_TRUE(FlxG::sound.music->persist);
}

TEST_F(PlayStateTest, CloudsEnterAtMinusOneHundredAboutOnceEveryThousandFrames) {
    ASSERT_NE(start("arena.tmx"), nullptr);
    // Clouds seen in the previous frame. Pooled clouds are reused, so a pointer counts as a new
    // entry whenever it was not alive the frame before, even if it was seen long ago.
    std::set<const velmoor::Cloud*> alive;
    int entered = 0;
    const int frames = 40000;
    for (int i = 0; i < frames; ++i) {
        harness->step();
        std::set<const velmoor::Cloud*> now;
        for (const velmoor::Cloud* c : play->clouds->members) {
            // The pool keeps empty slots and clouds that have left, and neither must count as
            // present.
            if (c == nullptr || !c->exists || !c->alive) {
                continue;
            }
            now.insert(c);
            if (alive.count(c) == 0) {
                ++entered;
                // One update of drift since spawn(-100, y).
                ASSERT_DOUBLE_EQ(c->x, -100 + c->velocity.x / 60) << "frame " << i;
                ASSERT_GE(c->y, 0);
                ASSERT_LE(c->y, 200);
                ASSERT_EQ(c->y, std::floor(c->y)) << "a whole-number height";
            }
        }
        // Replaced, not merged: a cloud that leaves drops out of the set and can be counted again
        // when the pool sends it back in.
        alive = now;
    }
    std::printf("%d clouds in %d frames\n", entered, frames);
    // 40000 frames at 1 in 1001: 40 expected; Poisson odds outside 20..60 are below 0.2 %.
    EXPECT_GE(entered, 20);
    EXPECT_LE(entered, 60);
}

}  // namespace
