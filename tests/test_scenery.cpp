/*
 * Checks the scenery sprites (mountains, clouds, trees, torches and paintings) by building them
 * through FlxG::make and reading back their fields, animations or rendered pixels. Tests about
 * motion add the object to the fixture's state and advance it with harness->step(). The mountain
 * drawing test instead calls draw itself and compares screenshots. Tests of random behaviour copy
 * or reseed the shared FlxG::random just before the code under test draws from it, so the order
 * and number of draws are part of what they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tile/FlxTilemap.h"
#include "game/entities/Background.h"
#include "game/entities/Cloud.h"
#include "game/entities/Painting.h"
#include "game/entities/Torch.h"
#include "game/entities/Tree.h"
#include "platform/Image.h"
#include "platform/Renderer.h"
#include "support/AnimationTable.h"
#include "support/EntityFixture.h"
#include "support/RandomRolls.h"

using flixel::FlxG;
using velmoor::Background;
using velmoor::Cloud;
using velmoor::Painting;

namespace {

class SceneryTest : public EntityFixture {};

TEST_F(SceneryTest, BackgroundLaysCopiesOneScreenApart) {
    struct Case {
        int width;
        int copies;
    };
    // The count is the width divided by 640, rounded up: 5000 / 640 is 7.8, so 8 copies, and 641
    // already needs a second one. Zero and negative widths give an empty group.
    for (const Case& k : {Case{5000, 8}, Case{0, 0}, Case{-20, 0}, Case{1, 1}, Case{640, 1},
                          Case{641, 2}, Case{1280, 2}}) {
        auto* b = FlxG::make<Background>(k.width);
        ASSERT_EQ(b->length(), k.copies) << k.width;
        for (int i = 0; i < k.copies; ++i) {
            const flixel::FlxSprite* m = b->members[static_cast<size_t>(i)];
            EXPECT_DOUBLE_EQ(m->x, 640.0 * i) << k.width;
            EXPECT_DOUBLE_EQ(m->y, 0);
            EXPECT_DOUBLE_EQ(m->scrollFactor.x, 0.5);
            EXPECT_DOUBLE_EQ(m->scrollFactor.y, 1);
            EXPECT_DOUBLE_EQ(m->width, 640) << "the mountains are one screen wide";
        }
    }
    auto* b = FlxG::make<Background>(5000);
    // The eighth copy has index 7, and 7 * 640 is 4480.
    EXPECT_DOUBLE_EQ(b->members.back()->x, 4480);
}

TEST_F(SceneryTest, TheMountainsScrollAtHalfTheCamerasSpeedSideways) {
    auto* b = FlxG::make<Background>(5000);
    state->add(b);
    FlxG::camera->scroll.set(300, 40);
    const flixel::FlxSprite* second = b->members[1];
    const flixel::FlxPoint p = second->getScreenPosition(FlxG::camera);
    // Sideways the scroll factor is 0.5, so a scroll of 300 moves the copy by 150. Upright the
    // factor is 1, so the whole 40 comes off.
    EXPECT_DOUBLE_EQ(p.x, 640 - 150);
    EXPECT_DOUBLE_EQ(p.y, -40);
}

// A tile layer in front of the mountains: opaque everywhere but a window of empty cells.
flixel::FlxTilemap* wallWithWindow(int windowColumn, int windowRow, int windowColumns,
                                   int windowRows) {
    // The tile picture is registered under a key, and the map below names that key as its graphic,
    // so this has to come before loadMapFromArray.
    FlxG::bitmap.add(platform::Image(16, 16, true, 0xFF556070), false, "scenery-test/wall.png");
    // 60 by 40 tiles of 16 pixels make a wall of 960 by 640, larger than the 640 by 480 view. A
    // case may scroll by up to 320 and 160 before the right or bottom edge comes into view.
    const int w = 60, h = 40;
    std::vector<int> values(static_cast<size_t>(w * h), 1);
    // Nothing clips the window here, so its columns must end by 60 and its rows by 40, or the
    // write below leaves the vector.
    for (int r = windowRow; r < windowRow + windowRows; ++r) {
        for (int c = windowColumn; c < windowColumn + windowColumns; ++c) {
            values[static_cast<size_t>(r * w + c)] = 0;
        }
    }
    auto* map = FlxG::make<flixel::FlxTilemap>();
    map->loadMapFromArray(values, w, h, "scenery-test/wall.png", 16, 16,
                          flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    return map;
}

// Behind an opaque wall the mountains are left out where the wall hides them, and the picture
// stays what it is when they are drawn in full.
TEST_F(SceneryTest, MountainsHiddenBehindAWallAreNotDrawnAndThePictureIsUnchanged) {
    struct Case {
        const char* name;
        int windowColumn, windowRow, windowColumns, windowRows;
        double scrollX, scrollY;
    };
    // At no scroll, a window at column 50, row 35 starts at pixel 800, 560, outside the view. In
    // the last case a scroll of -100 puts the wall's left edge at x = 100, leaving a strip the
    // wall does not cover.
    const Case cases[] = {
        {"no window in view", 50, 35, 2, 2, 0, 0},
        {"a window in view", 10, 20, 6, 5, 0, 0},
        {"a window, scrolled", 20, 24, 4, 4, 170, 60},
        {"the map's left edge in view", 50, 35, 2, 2, -100, 0},
    };
    platform::Renderer* renderer = harness->game().renderer();
    ASSERT_NE(renderer, nullptr);
    for (const Case& c : cases) {
        // Each case needs a new Background: the reference pictures must be taken before
        // drawnInFront is set.
        auto* mountains = FlxG::make<Background>(5000);
        flixel::FlxTilemap* wall =
            wallWithWindow(c.windowColumn, c.windowRow, c.windowColumns, c.windowRows);
        FlxG::camera->scroll.set(c.scrollX, c.scrollY);

        // Opaque black is both the backdrop and the mark for "nothing drawn here" in the pixel
        // counts below.
        renderer->clear(0xFF000000);
        mountains->draw();
        wall->draw();
        const platform::Image full = renderer->readPixels();
        renderer->clear(0xFF000000);
        mountains->draw();
        const platform::Image mountainsAlone = renderer->readPixels();

        // From here on the mountains know about the wall. Everything drawn before this line is the
        // reference.
        mountains->drawnInFront = {wall};
        renderer->clear(0xFF000000);
        mountains->draw();
        const platform::Image behindAlone = renderer->readPixels();
        renderer->clear(0xFF000000);
        mountains->draw();
        wall->draw();
        EXPECT_TRUE(renderer->readPixels() == full) << c.name;

        // What was left out: every pixel the wall hides, and nothing the window shows.
        long shown = 0;
        long drawnAlone = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // A mountain pixel that happened to be black would count as not drawn, but it is
                // missed in both counts alike, so comparing them still holds.
                const bool drawn = behindAlone.getPixel(x, y) != 0xFF000000u;
                drawnAlone += mountainsAlone.getPixel(x, y) != 0xFF000000u ? 1 : 0;
                shown += drawn ? 1 : 0;
            }
        }
        // Screen position of the window's corner. For the scrolled case: 20 * 16 - 170 = 150 and
        // 24 * 16 - 60 = 324, which is in view.
        const double wx = c.windowColumn * 16 - c.scrollX;
        const double wy = c.windowRow * 16 - c.scrollY;
        const bool windowInView =
            wx < 640 && wy < 480 && wx + c.windowColumns * 16 > 0 && wy + c.windowRows * 16 > 0;
        // Only the left and top edges are tested, because the scrolls used never reach the wall's
        // right or bottom edge.
        const bool edgeInView = c.scrollX < 0 || c.scrollY < 0;
        if (!windowInView && !edgeInView) {
            EXPECT_EQ(shown, 0) << c.name << ": all hidden, nothing drawn";
        } else {
            EXPECT_GT(shown, 0) << c.name;
            // Strictly fewer pixels than the mountains drawn in full: this fails if a single gap
            // makes the whole background be drawn again.
            EXPECT_LT(shown, drawnAlone) << c.name << ": only around what shows through";
        }
    }
}

TEST_F(SceneryTest, ACloudSpawnsWithARandomSpeedAndStretch) {
    for (int i = 0; i < 40; ++i) {
        auto* c = FlxG::make<Cloud>();
        EXPECT_DOUBLE_EQ(c->x, 0);
        EXPECT_DOUBLE_EQ(c->y, 0);
        // A copy of the generator foretells the draws without using them up. It is taken after the
        // cloud is built, so a draw in the constructor could not shift it, and it asks in the
        // order spawn must use: speed first, then stretch.
        flixel::FlxRandom predictor = FlxG::random;
        const int speed = predictor.integer(5, 20);
        const int stretch = predictor.integer(5, 20);
        c->spawn(-100, 37);
        EXPECT_DOUBLE_EQ(c->x, -100);
        EXPECT_DOUBLE_EQ(c->y, 37);
        EXPECT_DOUBLE_EQ(c->velocity.x, speed);
        EXPECT_DOUBLE_EQ(c->velocity.y, 0);
        // The stretch is drawn in tenths, so 5 to 20 becomes a scale of 0.5 to 2.0.
        EXPECT_DOUBLE_EQ(c->scale.x, stretch / 10.0);
        EXPECT_DOUBLE_EQ(c->scale.y, 1);
        EXPECT_GE(c->velocity.x, 5);
        EXPECT_LE(c->velocity.x, 20);
        EXPECT_GE(c->scale.x, 0.5);
        EXPECT_LE(c->scale.x, 2.0);
    }
}

TEST_F(SceneryTest, ACloudIsKilledOnTheFirstUpdatePastTheWorldsRightEdge) {
    FlxG::worldBounds = flixel::FlxRect(-10, 0, 500, 480);  // right edge at 490
    auto* c = FlxG::make<Cloud>();
    state->add(c);
    c->spawn(470, 50);
    // Replaces the random speed from spawn, so that the number of frames can be worked out.
    c->velocity.x = 20;
    int frames = 0;
    // The cap of 600 frames ends the loop if the cloud is never killed; the assertion after it
    // then fails.
    while (c->exists && frames < 600) {
        harness->step();
        ++frames;
        if (c->exists) {
            ASSERT_LE(c->x, 490);
        }
    }
    ASSERT_FALSE(c->exists);
    EXPECT_GT(c->x, 490);
    // The kill comes on the first update past the edge, so the overshoot is at most one update's
    // travel, a third of a pixel.
    EXPECT_LE(c->x, 490 + 20.0 / 60);
    EXPECT_EQ(frames, 61);  // 20 px at 1/3 px per update, then one more
}

TEST_F(SceneryTest, ARecycledCloudIsTheDeadOneWithAFreshSpeedAndStretch) {
    auto* clouds = FlxG::make<flixel::FlxTypedGroup<Cloud>>();
    state->add(clouds);
    auto factory = [] { return FlxG::make<Cloud>(); };
    Cloud* first = clouds->recycle(factory);
    first->spawn(-100, 10);
    Cloud* second = clouds->recycle(factory);
    EXPECT_NE(first, second) << "a living cloud is not taken";
    second->spawn(-100, 20);

    // A killed member no longer exists, which is what lets recycle hand it out again instead of
    // calling the factory.
    first->kill();
    int speed = 0;
    int stretch = 0;
    // Look for a draw that differs from the old one, so the check cannot pass by chance.
    for (int tries = 0; tries < 20; ++tries) {
        flixel::FlxRandom predictor = FlxG::random;
        speed = predictor.integer(5, 20);
        stretch = predictor.integer(5, 20);
        if (speed != first->velocity.x && stretch / 10.0 != first->scale.x) {
            break;
        }
        // Moves the shared generator on by one draw, so the next try predicts a different pair.
        // The break above comes before this, leaving the generator exactly where the accepted
        // prediction was made.
        FlxG::random.integer(0, 1);
    }
    Cloud* again = clouds->recycle(factory);
    ASSERT_EQ(again, first);
    EXPECT_TRUE(again->exists);
    again->spawn(-100, 150);
    EXPECT_DOUBLE_EQ(again->velocity.x, speed);
    EXPECT_DOUBLE_EQ(again->scale.x, stretch / 10.0);
    EXPECT_DOUBLE_EQ(again->x, -100);
    EXPECT_DOUBLE_EQ(again->y, 150);
    // Still two members: the dead cloud was reused in place and not appended a second time.
    EXPECT_EQ(clouds->length(), 2);
}

TEST_F(SceneryTest, AboutOneTreeInSixHasABird) {
    int birds = 0;
    for (int i = 0; i < 120; ++i) {
        // The tree picks its animation while it is built, so the copy must be taken before make. A
        // roll of 1 out of 0 to 5 means a bird.
        flixel::FlxRandom predictor = FlxG::random;
        const bool bird = predictor.integer(0, 5) == 1;
        auto* t = FlxG::make<velmoor::Tree>(10, 20);
        EXPECT_EQ(t->animation.name(), bird ? "bird" : "still") << i;
        birds += bird ? 1 : 0;
    }
    // About 120 / 6 = 20 birds are expected. The wide bounds only catch a roll that is nearly
    // never or far too often taken.
    EXPECT_GT(birds, 5);
    EXPECT_LT(birds, 40);
    auto* t = FlxG::make<velmoor::Tree>(10, 20);
    EXPECT_DOUBLE_EQ(t->width, 48);
    EXPECT_DOUBLE_EQ(t->height, 64);
}

TEST_F(SceneryTest, TreeTorchAndPaintingSheets) {
    auto* tree = FlxG::make<velmoor::Tree>(0, 0);
    auto* torch = FlxG::make<velmoor::Torch>(0, 0);
    auto* painting = FlxG::make<Painting>(0, 0);
    EXPECT_EQ(torch->animation.name(), "flame");
    EXPECT_EQ(painting->animation.name(), "normal");
    EXPECT_DOUBLE_EQ(torch->height, 16);
    expectAnimations(*tree, {{"bird", {0, 1, 2, 3}, 8, true}, {"still", {0}, 8, true}});
    expectAnimations(*torch, {{"flame", {0, 1, 2, 3}, 8, true}});
    // The blink runs through pictures 0 to 7, holds 7 for five frames and runs back to 0. That
    // makes 7 + 5 + 7 = 19 frames, played once.
    expectAnimations(
        *painting,
        {{"superBlink", {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1, 0}, 8, false},
         {"normal", {0}, 8, true}});
}

TEST_F(SceneryTest, TreesTorchesAndPaintingsStayPut) {
    auto* tree = FlxG::make<velmoor::Tree>(10, 20);
    auto* torch = FlxG::make<velmoor::Torch>(100, 20);
    auto* painting = FlxG::make<Painting>(200, 20);
    state->add(tree);
    state->add(torch);
    state->add(painting);
    EXPECT_EQ(torch->animation.name(), "flame");
    EXPECT_DOUBLE_EQ(torch->width, 16);
    EXPECT_DOUBLE_EQ(painting->width, 48);
    EXPECT_DOUBLE_EQ(painting->height, 32);
    std::vector<int> torchFrames;
    // At 8 pictures a second each one lasts 7.5 updates. 56 updates cover 7.47 of them, so the
    // eighth is showing and a ninth has not begun.
    for (int i = 0; i < 56; ++i) {  // just under a second
        harness->step();
        // Only changes are recorded, so the list holds the order of pictures and not how long each
        // was shown.
        if (torchFrames.empty() || torchFrames.back() != torch->frame()) {
            torchFrames.push_back(torch->frame());
        }
    }
    EXPECT_EQ(torchFrames, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));  // 8 a second
    EXPECT_DOUBLE_EQ(tree->x, 10);
    EXPECT_DOUBLE_EQ(tree->y, 20);
    EXPECT_DOUBLE_EQ(torch->y, 20);
    EXPECT_DOUBLE_EQ(painting->y, 20);
}

TEST_F(SceneryTest, APaintingBlinksOnARollOfOneAndABlinkRollRestartsIt) {
    // Two rolls of 1 while the first 19-frame blink (2.4 s) is still running.
    const RandomRolls rolls = RandomRolls::find(500, 50, 120);
    ASSERT_NE(rolls.seed, 0u);
    auto* p = FlxG::make<Painting>(0, 0);
    state->add(p);
    EXPECT_EQ(p->animation.name(), "normal");
    // Seeded after the painting is built and added, so that the first draw from this seed belongs
    // to the first update below.
    FlxG::random.setSeed(rolls.seed);
    harness->step(rolls.first);
    EXPECT_EQ(p->animation.name(), "normal");
    harness->step();
    ASSERT_EQ(p->animation.name(), "superBlink");
    EXPECT_EQ(p->animation.curAnim()->frames.size(), 19u);
    EXPECT_EQ(p->animation.curAnim()->curFrame, 0);
    // rolls.first + 1 updates have run so far. This brings the total to rolls.second, so the next
    // single step is the one with the second roll.
    harness->step(rolls.second - rolls.first - 1);
    ASSERT_FALSE(p->animation.finished());
    EXPECT_GT(p->animation.curAnim()->curFrame, 0);
    harness->step();  // the second roll, mid-blink
    EXPECT_EQ(p->animation.curAnim()->curFrame, 0) << "forced: the blink starts over";
    EXPECT_EQ(p->frame(), 0);
    // Without the restart the first blink would be over by now.
    harness->step(100);
    EXPECT_FALSE(p->animation.finished());
    // 19 frames at 8 a second take 2.375 s, or 142.5 updates. Counted from the restart, 100
    // updates fall short of that and 150 go past it.
    harness->step(50);
    EXPECT_TRUE(p->animation.finished());
    EXPECT_EQ(p->frame(), 0) << "it ends on the normal picture";
}

}  // namespace
