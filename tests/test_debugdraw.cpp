/*
 * Checks the debug overlay by drawing one small scene offscreen and reading single pixels back.
 * The fixture runs the scene in a harness, then the tests switch the static enabled flag, take a
 * screenshot and compare pixels with the overlay's colours. Two tests without the fixture cover
 * state that belongs to a run: the frame-time graph and the debug option. Both close an inner
 * scope before their last check, because that state must be gone once the run ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxRun.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/input/FlxKey.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/system/FlxDebugDraw.h"
#include "support/Harness.h"

using flixel::FlxDebugDraw;
using flixel::FlxG;

namespace {

// A state with objects of each kind the overlay treats differently, plus one outline of its own.
class DebugScene : public flixel::FlxState {
  public:
    // The objects sit far apart, so each sampled pixel can belong to one outline only. The opaque
    // black background is the value the tests expect wherever nothing is outlined.
    void create() override {
        bgColor = 0xFF000000;
        solid = FlxG::make<flixel::FlxObject>(100, 100, 20, 10);
        add(solid);
        ghost = FlxG::make<flixel::FlxObject>(200, 100, 20, 10);
        // A non-solid object is still outlined, but in OVERLAP_COLOR instead of SOLID_COLOR.
        ghost->setSolid(false);
        add(ghost);
        gone = FlxG::make<flixel::FlxObject>(300, 100, 20, 10);
        gone->exists = false;
        add(gone);
        auto* group = FlxG::make<flixel::FlxGroup>();
        nested = FlxG::make<flixel::FlxObject>(100, 200, 20, 10);
        group->add(nested);
        add(group);
        fixed = FlxG::make<flixel::FlxObject>(400, 300, 20, 10);
        // With a zero scroll factor the box keeps its screen position (400, 300) when the camera
        // scrolls.
        fixed->scrollFactor.set(0, 0);
        add(fixed);
    }
    void drawDebug() const override {
        // The counter is mutable because this hook is const; it shows whether, and how often, a
        // frame called the hook.
        ++hookCalls;
        FlxDebugDraw::outlineWorld(flixel::FlxRect(500, 50, 30, 30), FlxDebugDraw::ZONE_COLOR);
    }
    flixel::FlxObject* solid = nullptr;
    flixel::FlxObject* ghost = nullptr;
    flixel::FlxObject* gone = nullptr;
    flixel::FlxObject* nested = nullptr;
    flixel::FlxObject* fixed = nullptr;
    mutable int hookCalls = 0;
};

class DebugDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h_ = std::make_unique<Harness>([] { return std::make_unique<DebugScene>(); });
        // One step runs before the state is fetched, and the assertion stops a test from using a
        // null scene.
        h_->step();
        scene_ = h_->state<DebugScene>();
        ASSERT_NE(scene_, nullptr);
        FlxG::mouse.visible = false;
    }
    std::unique_ptr<Harness> h_;
    DebugScene* scene_ = nullptr;
};

TEST_F(DebugDrawTest, OffByDefaultAndDrawsNothing) {
    EXPECT_FALSE(FlxDebugDraw::enabled);
    const platform::Image img = h_->screenshot();
    EXPECT_EQ(img.getPixel(100, 100), 0xFF000000u);
    EXPECT_EQ(scene_->hookCalls, 0);
}

TEST_F(DebugDrawTest, OutlinesHitboxesByKind) {
    FlxDebugDraw::enabled = true;
    const platform::Image img = h_->screenshot();
    // Corners and edges of the solid box; its inside stays clear.
    EXPECT_EQ(img.getPixel(100, 100), FlxDebugDraw::SOLID_COLOR);
    // The 20 x 10 box at (100, 100) ends at 100 + 19 and 100 + 9, so the outline lies inside the
    // hitbox.
    EXPECT_EQ(img.getPixel(119, 109), FlxDebugDraw::SOLID_COLOR);
    EXPECT_EQ(img.getPixel(110, 100), FlxDebugDraw::SOLID_COLOR);
    EXPECT_EQ(img.getPixel(110, 105), 0xFF000000u);
    EXPECT_EQ(img.getPixel(200, 100), FlxDebugDraw::OVERLAP_COLOR);
    EXPECT_EQ(img.getPixel(300, 100), 0xFF000000u) << "a non-existing object is not outlined";
    EXPECT_EQ(img.getPixel(100, 200), FlxDebugDraw::SOLID_COLOR) << "nested groups are walked";
    EXPECT_EQ(img.getPixel(500, 50), FlxDebugDraw::ZONE_COLOR) << "the state's own hook";
    EXPECT_EQ(scene_->hookCalls, 1);
}

TEST_F(DebugDrawTest, FollowsEachObjectsScrollSpace) {
    FlxDebugDraw::enabled = true;
    FlxG::camera->scroll.set(50, 20);
    const platform::Image img = h_->screenshot();
    // The scroll is subtracted: 100 - 50 = 50 and 100 - 20 = 80.
    EXPECT_EQ(img.getPixel(50, 80), FlxDebugDraw::SOLID_COLOR);    // world (100, 100)
    EXPECT_EQ(img.getPixel(400, 300), FlxDebugDraw::SOLID_COLOR);  // fixed to the screen
    EXPECT_EQ(img.getPixel(450, 30), FlxDebugDraw::ZONE_COLOR);    // world (500, 50)
}

TEST_F(DebugDrawTest, F3TogglesAndTheGameUpdatesTheSame) {
    const double before = scene_->solid->x;
    h_->tap(flixel::FlxKey::F3);
    h_->step();
    EXPECT_TRUE(FlxDebugDraw::enabled);
    // Two more steps without a new tap must leave the flag alone.
    h_->step(2);
    EXPECT_TRUE(FlxDebugDraw::enabled) << "only the press toggles";
    h_->tap(flixel::FlxKey::F3);
    h_->step();
    EXPECT_FALSE(FlxDebugDraw::enabled);
    EXPECT_EQ(scene_->solid->x, before);
}

TEST(DebugDraw, FrameGraphKeepsTheLastFramesOfItsRun) {
    {
        const flixel::FlxRun::Scope run;
        // Pushes 30 frames more than the graph holds, with values counting up from 0, so the
        // oldest 30 must drop out and the front must be frame 30.
        for (int i = 0; i < FlxDebugDraw::GRAPH_FRAMES + 30; ++i) {
            FlxDebugDraw::recordFrameTime(i / 1000.0);
        }
        FlxDebugDraw::recordFrameTime(-1);  // a clock that went backwards is not a frame
        ASSERT_EQ(FlxDebugDraw::frameTimes().size(),
                  static_cast<size_t>(FlxDebugDraw::GRAPH_FRAMES));
        EXPECT_DOUBLE_EQ(FlxDebugDraw::frameTimes().front(), 30 / 1000.0);
        EXPECT_DOUBLE_EQ(FlxDebugDraw::frameTimes().back(),
                         (FlxDebugDraw::GRAPH_FRAMES + 29) / 1000.0);
    }
    EXPECT_TRUE(FlxDebugDraw::frameTimes().empty()) << "the graph ends with its run";
}

TEST(DebugDraw, OptionTurnsItOnForTheRun) {
    flixel::FlxGameOptions options;
    options.headless = true;
    options.debug = true;
    {
        // The inner scope destroys the game before the flag is read again.
        flixel::FlxGame game(640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ASSERT_TRUE(game.init(options, &error)) << error;
        EXPECT_TRUE(FlxDebugDraw::enabled);
    }
    EXPECT_FALSE(FlxDebugDraw::enabled) << "a finished game leaves it off for the next";
}

}  // namespace
