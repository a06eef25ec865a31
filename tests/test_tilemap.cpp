// Tilemaps: loading, solidity, bodies landing, bumping, sliding and fast bodies against tiles,
// follow(), and drawing only what is in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cmath>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/tile/FlxTilemap.h"
#include "support/SpriteWorld.h"

using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxTilemap;
using flixel::FlxDirection::CEILING;
using flixel::FlxDirection::FLOOR;
using flixel::FlxDirection::LEFT;
using flixel::FlxDirection::RIGHT;

namespace {

// Drives bodies into tile maps and checks where they stop, then checks the pixels and the
// see-through areas those maps produce. The physics tests step a body through frame(), which moves
// it and then collides it, and read speed, position and touch flags afterwards. insideSolid()
// gives a second opinion worked out from the hitbox and the tile cells, not from the collision
// result. The drawing tests register a sheet under a path, load a map that names it, clear the
// renderer, draw and read the pixels back. Camera, renderer and FlxG state are shared, so tests
// that depend on the scroll set it first.
class TilemapTest : public SpriteWorld {
  protected:
    // One frame as the game runs it: the body's own update, then the collision with the map.
    static bool frame(FlxObject& body, FlxTilemap& map) {
        // The order matters: update() carries the body into a tile and collide() then puts it
        // back. Swapped, callers would read a position that had not yet been corrected for this
        // frame's motion.
        body.update(DT);
        return FlxG::collide(&body, &map);
    }
    // Whether the body shares area with any solid tile.
    static bool insideSolid(const FlxObject& body, const FlxTilemap& map) {
        // Scans the whole grid with 16-pixel cells counted from (0, 0) and does not consult map.x
        // or map.y, so it fits only maps of that tile size placed at the origin.
        for (int r = 0; r < map.heightInTiles; ++r) {
            for (int c = 0; c < map.widthInTiles; ++c) {
                const flixel::FlxRect tile(c * 16.0, r * 16.0, 16, 16);
                // Edges that merely meet must not count as overlap. An arrow stopped with its
                // right edge at 160 is flush with a tile that starts at 160, and ArrowTest expects
                // that to be outside.
                if (map.isSolidTile(c, r) && tile.overlaps(body.getHitbox())) {
                    return true;
                }
            }
        }
        return false;
    }
};

// --- landing and head bumps -------------------------------------------------------------------

struct FallCase {
    // x and y are the body's top-left corner at the start. gravity goes into acceleration.y and
    // maxFall into maxVelocity.y, in pixels and seconds.
    double x, y, w, h, gravity, maxFall;
};

// Adds the parameter interface to the existing fixture, so GetParam() and the map helpers are both
// available in one test.
class LandingTest : public TilemapTest, public ::testing::WithParamInterface<FallCase> {};

// Drops one body per FallCase onto a floor under 17 empty rows, 17 * 16 = 272, and then keeps it
// standing there under the same gravity.
TEST_P(LandingTest, LandingStopsExactlyOnTheFloorWithZeroVerticalSpeed) {
    const FallCase c = GetParam();
    auto map = mapFromText({
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................",
        "####################",  // top at y = 272
    });
    FlxObject body(c.x, c.y, c.w, c.h);
    body.acceleration.y = c.gravity;
    body.maxVelocity.y = c.maxFall;
    int frames = 0;
    // The 600-frame cap ends the loop if a body passes through the floor. The assertion after it
    // then reports a failure instead of the test hanging.
    while (!body.isTouching(FLOOR) && frames < 600) {
        frame(body, *map);
        ++frames;
    }
    ASSERT_TRUE(body.isTouching(FLOOR)) << "never landed";
    // Speed is compared exactly because landing has to zero it, not just shrink it. The position
    // check tolerates a few units of rounding, since y is found by subtracting the height from the
    // floor's top.
    EXPECT_EQ(body.velocity.y, 0.0);
    EXPECT_DOUBLE_EQ(body.y + body.height, 272.0);
    // Standing: every following frame lands again, exactly, with no drift.
    for (int i = 0; i < 120; ++i) {
        // Gravity stays on, so each pass gives the body new downward speed that the floor has to
        // cancel again. An error too small to notice in one landing could add up over 120 of them.
        frame(body, *map);
        ASSERT_TRUE(body.isTouching(FLOOR)) << "frame " << i;
        ASSERT_EQ(body.velocity.y, 0.0) << "frame " << i;
        ASSERT_DOUBLE_EQ(body.y + body.height, 272.0) << "frame " << i;
    }
}

// The first three bodies never reach their cap of 10000: a 242-pixel fall at 627.2 ends near 551.
// The last two do. At 5000 the 252-pixel drop would reach about 1587 and is held to 900, and the
// slow body is held to 50.
INSTANTIATE_TEST_SUITE_P(Bodies, LandingTest,
                         ::testing::Values(FallCase{40, 0, 14, 30, 627.2, 10000},     // the archer
                                           FallCase{100, 200, 14, 30, 627.2, 10000},  // short drop
                                           FallCase{33.5, 10, 3, 1, 480, 10000},      // an arrow
                                           FallCase{8, 0, 40, 20, 5000, 900},  // fast and wide
                                           FallCase{300, 150, 16, 16, 627.2, 50}));  // slow

// The body starts standing, 66 + 30 = 96, with 34 pixels of room above its head. A launch at -400
// against 627.2 would rise about 127 pixels, so it is still moving up when it meets the ceiling.
TEST_F(TilemapTest, HeadBumpStopsExactlyAtTheCeilingWithZeroVerticalSpeed) {
    auto map = mapFromText({
        "..........",
        "#########.",  // bottom at y = 32
        "..........", "..........", "..........", "..........",
        "##########",  // floor top at y = 96
    });
    FlxObject body(20, 66, 14, 30);
    body.acceleration.y = 627.2;
    body.velocity.y = -400;
    bool bumped = false;
    for (int i = 0; i < 30 && !bumped; ++i) {
        frame(body, *map);
        // The loop stops in the frame of the bump, before gravity can pull the body away and
        // change the speed and position checked below.
        bumped = body.isTouching(CEILING);
    }
    ASSERT_TRUE(bumped);
    EXPECT_EQ(body.velocity.y, 0.0);
    EXPECT_DOUBLE_EQ(body.y, 32.0);
    // Falls back to the floor afterwards.
    for (int i = 0; i < 120; ++i) {
        // Enough frames for the fall to finish. The body must come back to its starting height, 96
        // - 30 = 66, so the bump leaves no lasting offset.
        frame(body, *map);
    }
    EXPECT_TRUE(body.isTouching(FLOOR));
    EXPECT_DOUBLE_EQ(body.y, 66.0);
}

// --- fast, arrow-sized bodies -----------------------------------------------------------------

struct ShotCase {
    // Becomes the last part of the generated test's name, so it has to be unique and made of
    // letters, digits and underscores.
    const char* name;
    double x, y, vx, vy;
    bool stopsX, stopsY;  // which velocity component the wall zeroes
};

class ArrowTest : public TilemapTest, public ::testing::WithParamInterface<ShotCase> {};

// A 16-pixel wall one tile thick in the middle of a room, and a block for corner shots.
const std::vector<std::string> kRoom = {
    "........................",  // 0
    "........................",  // 1
    "........................",  // 2
    "........................",  // 3
    "........................",  // 4
    "..........#.............",  // 5  wall column 10: x 160..176, rows 5..14
    "..........#.............",  // 6
    "..........#.............",  // 7
    "..........#.............",  // 8
    "..........#.............",  // 9
    "..........#.............",  // 10
    "..........#.............",  // 11
    "..........#.............",  // 12
    "..........#.............",  // 13
    "..........#.............",  // 14
    "........................",  // 15
    "..####################..",  // 16 floor row: y 256..272
    "........................",  // 17
};

// Fires one arrow per ShotCase at the wall or the floor row of kRoom and follows it until the
// expected velocity component is zero, checking for overlap in every frame up to then.
TEST_P(ArrowTest, StopsAtTheWallInsteadOfPassingThrough) {
    const ShotCase c = GetParam();
    auto map = mapFromText(kRoom);
    FlxObject arrow(c.x, c.y, 3, 1);
    arrow.velocity.set(c.vx, c.vy);
    // The side of approach comes from the starting point alone: left of the wall's face at 160,
    // above the floor row's top at 256. It selects which face the arrow has to end against.
    const bool fromLeft = c.x < 160;
    const bool fromAbove = c.y < 256;
    bool stopped = false;
    for (int i = 0; i < 120 && !stopped; ++i) {
        frame(arrow, *map);
        // Checked before the stop test, so an arrow that sinks into a tile for one frame and is
        // pushed out later still fails.
        ASSERT_FALSE(insideSolid(arrow, *map)) << "inside a tile at frame " << i;
        if (c.stopsX) {
            // Only the axis the case expects to be blocked is watched. The other may be zero from
            // the start, as in the straight shots, and would end the loop at once.
            stopped = arrow.velocity.x == 0;
        } else {
            stopped = arrow.velocity.y == 0;
        }
    }
    ASSERT_TRUE(stopped) << "the wall never stopped the arrow";
    if (c.stopsX) {
        EXPECT_EQ(arrow.velocity.x, 0.0);
        // Stopped against the wall's face, on the side it came from.
        if (fromLeft) {
            // The arrow's leading edge is what must touch the face. Coming from the left that is x
            // + 3 = 160, so x is 157; from the right it is x itself, at 160 + 16 = 176.
            EXPECT_DOUBLE_EQ(arrow.x + arrow.width, 160.0);
            EXPECT_TRUE(arrow.isTouching(RIGHT));
        } else {
            EXPECT_DOUBLE_EQ(arrow.x, 176.0);
            EXPECT_TRUE(arrow.isTouching(LEFT));
        }
        // Compares two booleans that must differ. With vy = 424.26 the right side is true, so the
        // final speed must not be zero; with vy = 0 the right side is false, so it must still be
        // zero.
        EXPECT_NE(arrow.velocity.y == 0, c.vy != 0) << "the other axis keeps its speed";
    } else {
        EXPECT_EQ(arrow.velocity.y, 0.0);
        if (fromAbove) {
            EXPECT_DOUBLE_EQ(arrow.y + arrow.height, 256.0);
        } else {
            EXPECT_DOUBLE_EQ(arrow.y, 272.0);
        }
    }
}

// The diagonal shots are placed to meet the wall between y 80 and 240. down_right covers 57 pixels
// across before touching and so arrives near y 157. steep_down drops 75 pixels to the floor while
// moving only about 19 sideways, so it lands well short of the wall.
INSTANTIATE_TEST_SUITE_P(
    Shots, ArrowTest,
    ::testing::Values(ShotCase{"right", 40, 120, 600, 0, true, false},
                      ShotCase{"left", 300, 120, -600, 0, true, false},
                      ShotCase{"down", 60.5, 150, 0, 600, false, true},
                      ShotCase{"up", 60.5, 300, 0, -600, false, true},
                      ShotCase{"down_right", 100, 100, 424.26, 424.26, true, false},
                      ShotCase{"up_right", 100, 200, 424.26, -424.26, true, false},
                      ShotCase{"down_left", 260, 100, -424.26, 424.26, true, false},
                      ShotCase{"up_left", 260, 200, -424.26, -424.26, true, false},
                      ShotCase{"steep_down", 90, 180, 150, 580, false, true}),
    [](const ::testing::TestParamInfo<ShotCase>& p) { return std::string(p.param.name); });

TEST_F(TilemapTest, SeededShotsNeverEndInsideOrBeyondTheTiles) {
    // Many fast small bodies fired at a block and its corners from every side. After every
    // frame none may overlap a solid tile, and the straight path it took that frame may not cut
    // through one either.
    auto map = mapFromText({
        "................",
        "................",
        "................",
        "................",
        "................",
        "......###.......",  // block: x 96..144, y 80..128
        "......###.......",
        "......###.......",
        "................",
        "................",
        "................",
        "................",
    });
    // A fixed seed repeats the same shots on every run, so the shot number in a failure message is
    // enough to find the case again.
    flixel::FlxRandom random(12345);
    // The block's centre: halfway between 96 and 144, and halfway between 80 and 128.
    const double cx = 120;
    const double cy = 104;
    int stopped = 0;
    for (int shot = 0; shot < 400; ++shot) {
        const double a = random.floating(0, 2 * 3.14159265358979);
        // Start 50..70 px from the block's centre (outside it), aimed at a point near it.
        const double dist = random.floating(50, 70);
        // The block's corners lie about 34 pixels from its centre, so a start at least 50 away is
        // clear of it in any direction, even with the body's own 3 x 1 size.
        const double sx = cx + std::cos(a) * dist;
        const double sy = cy + std::sin(a) * dist;
        // The aim wanders up to 30 pixels on each axis while the block reaches only 24 from its
        // centre, so some shots graze a corner or miss.
        const double tx = cx + random.floating(-30, 30);
        const double ty = cy + random.floating(-30, 30);
        const double speed = random.floating(300, 900);
        // Cannot be zero, which the division below relies on: the start is at least 50 from the
        // centre and the target at most about 42.4, so they are at least 7 apart.
        const double len = std::hypot(tx - sx, ty - sy);
        FlxObject body(sx, sy, 3, 1);
        if (insideSolid(body, *map)) {
            continue;
        }
        // Dividing by the length gives a direction of length one, so the body flies at the drawn
        // speed whatever the distance to its target.
        body.velocity.set((tx - sx) / len * speed, (ty - sy) / len * speed);
        for (int i = 0; i < 20; ++i) {
            // Kept so that the path between the two positions can be sampled once the frame is
            // done. The end positions alone would not reveal a body that jumped over a corner.
            const double x0 = body.x;
            const double y0 = body.y;
            frame(body, *map);
            ASSERT_FALSE(insideSolid(body, *map))
                << "shot " << shot << " frame " << i << " at " << body.x << "," << body.y;
            // Samples 63 points strictly between the two ends. The new end was checked just above
            // and the old one in the pass before, or before the first frame.
            for (int k = 1; k < 64; ++k) {
                const double t = k / 64.0;
                // The probe is the body shrunk by a millionth of a pixel on each side. Without
                // that, rounding in the interpolation could push a body sliding flush along a face
                // slightly into the tile and fail the test wrongly.
                FlxObject probe(x0 + (body.x - x0) * t + 1e-6, y0 + (body.y - y0) * t + 1e-6,
                                3 - 2e-6, 1 - 2e-6);
                ASSERT_FALSE(insideSolid(probe, *map))
                    << "shot " << shot << " frame " << i << " cut through a tile from " << x0 << ","
                    << y0 << " to " << body.x << "," << body.y << " v " << body.velocity.x << ","
                    << body.velocity.y;
            }
        }
        // The comparison adds one for a shot that lost either component of its speed, which is the
        // sign that it met the block.
        stopped += body.velocity.x == 0 || body.velocity.y == 0;
    }
    // Keeps the test from passing for the wrong reason: if the shots missed the block, the overlap
    // checks above would prove nothing.
    EXPECT_GT(stopped, 200) << "most shots should have met the block";
}

// --- sliding along floors and walls -----------------------------------------------------------

TEST_F(TilemapTest, SlidingAlongAFloorOfManyTilesNeverSnags) {
    auto map = mapFromText({
        "........................................", "........................................",
        "........................................",
        "########################################",  // top at 48, 40 tiles, 39 seams
    });
    // The floor is 40 * 16 = 640 pixels long, so rightward runs start at x 20 and leftward ones at
    // 580 to leave room ahead. The speeds mix steps that cross a seam now and then with much
    // longer ones.
    for (double speed : {100.0, -100.0, 37.5, 600.0, -600.0}) {
        // y = 18 puts the feet at 18 + 30 = 48, already on the floor's top.
        FlxObject body(speed > 0 ? 20 : 580, 18, 14, 30);
        body.acceleration.y = 627.2;
        frame(body, *map);  // settle on the floor
        for (int i = 0; i < 50; ++i) {
            // Set anew each frame, so a seam that stops the body shows up as a short step in that
            // very frame and does not spoil the ones after it.
            body.velocity.x = speed;
            const double before = body.x;
            frame(body, *map);
            // The whole step has to be covered. The tolerance only absorbs rounding; losing any
            // visible part of the step at a seam fails here.
            ASSERT_NEAR(body.x - before, speed * DT, 1e-9) << "speed " << speed << " frame " << i;
            ASSERT_TRUE(body.isTouching(FLOOR));
            ASSERT_DOUBLE_EQ(body.y, 18.0);
            ASSERT_EQ(body.velocity.y, 0.0);
        }
    }
}

TEST_F(TilemapTest, SlidingDownAWallOfManyTilesNeverSnags) {
    // Thirty rows of wall and one of floor put the floor's top at 30 * 16 = 480, with 29 seams
    // between the wall tiles on the way down.
    std::vector<std::string> rows(30, "....#");
    rows.emplace_back("#####");
    auto map = mapFromText(rows);  // wall face at x = 64, 30 tiles tall
    for (double push : {50.0, 300.0}) {
        // Starts flush with the wall: the right edge is at 50 + 14 = 64.
        FlxObject body(64 - 14, 0, 14, 30);
        body.acceleration.y = 627.2;
        body.maxVelocity.y = 120;
        double lastY = body.y;
        for (int i = 0; i < 400; ++i) {
            // The push drives the body into the wall while it falls, so both axes move in the same
            // frame. The collision has to cancel only the sideways part and must not treat a wall
            // tile's top edge as ground.
            body.velocity.x = push;  // pressing into the wall every frame
            frame(body, *map);
            // Leaves before the checks below, which describe a body that is still falling beside
            // the wall.
            if (body.isTouching(FLOOR)) {
                break;
            }
            // Strictly greater, so even one frame without downward progress counts as being
            // caught.
            ASSERT_GT(body.y, lastY) << "caught on the wall at frame " << i;
            ASSERT_TRUE(body.isTouching(RIGHT)) << "frame " << i;
            ASSERT_DOUBLE_EQ(body.x, 50.0) << "frame " << i;
            ASSERT_EQ(body.velocity.x, 0.0);
            lastY = body.y;
        }
        EXPECT_TRUE(body.isTouching(FLOOR)) << "never reached the floor";
    }
}

// The feet start on the floor, 2 + 30 = 32, and the step rises 16 pixels above it, so the body
// meets its side and must not be lifted onto it. It has 96 - 74 = 22 pixels to walk before
// touching.
TEST_F(TilemapTest, WalkingIntoAStepIsStoppedByItsSide) {
    auto map = mapFromText({
        "..........",
        "......####",  // a step: side at x = 96, top at 16
        "##########",  // floor top at 32
    });
    FlxObject body(60, 2, 14, 30);
    body.acceleration.y = 627.2;
    for (int i = 0; i < 60; ++i) {
        // Walking speed is restored each frame because the step zeroes it. That keeps the body
        // pressed against the side, so the last frame has to report the wall and the floor
        // together.
        body.velocity.x = 100;
        frame(body, *map);
    }
    EXPECT_DOUBLE_EQ(body.x, 96.0 - 14);
    EXPECT_TRUE(body.isTouching(RIGHT));
    EXPECT_TRUE(body.isTouching(FLOOR));
}

TEST_F(TilemapTest, AMapAwayFromTheOriginWithOtherTileSizesCollidesAndDrawsInPlace) {
    // 8 x 12 tiles, the map's corner at (100, 50): floor row 3 has its top at 50 + 36 = 86.
    addImage("sprites-test/odd.png", frameSheet(2, 1, 8, 12, {0xFF00FFFF, 0xFFFF00FF}));
    // The position is set before loading, and the size checks below confirm that width and height
    // count tiles only: 5 * 8 = 40 and 4 * 12 = 48, with no offset added.
    FlxTilemap map;
    map.x = 100;
    map.y = 50;
    map.loadMapFromArray({0, 0, 0, 0, 0,  //
                          0, 0, 0, 0, 2,  //
                          0, 0, 0, 0, 2,  //
                          1, 1, 1, 1, 1},
                         5, 4, "sprites-test/odd.png", 8, 12, flixel::FlxTilemapAutoTiling::OFF, 1,
                         1, 1);
    EXPECT_EQ(map.width, 40);
    EXPECT_EQ(map.height, 48);
    // Starts with its feet at 40 + 10 = 50, the map's top edge, so it falls 36 pixels to the floor
    // while walking towards the column at x 132.
    FlxObject body(104, 40, 6, 10);
    body.acceleration.y = 627.2;
    for (int i = 0; i < 60; ++i) {
        body.velocity.x = 60;
        frame(body, map);
    }
    EXPECT_DOUBLE_EQ(body.y, 86.0 - 10);
    EXPECT_TRUE(body.isTouching(FLOOR));
    EXPECT_DOUBLE_EQ(body.x, 132.0 - 6) << "stopped by the column at x = 100 + 4 * 8";
    EXPECT_TRUE(body.isTouching(RIGHT));
    renderer().clear(0xFF000000);
    map.draw();
    const platform::Image img = renderer().readPixels();
    // The samples sit on exact borders. (100, 86) and (139, 97) are the first and last pixels of
    // the floor row, and (132, 62) is the first of the column. (131, 62) and (99, 90) lie one
    // pixel outside and must stay background.
    EXPECT_EQ(img.getPixel(100, 50 + 36), 0xFF00FFFFu);
    EXPECT_EQ(img.getPixel(139, 50 + 47), 0xFF00FFFFu);
    EXPECT_EQ(img.getPixel(132, 50 + 12), 0xFFFF00FFu);
    EXPECT_EQ(img.getPixel(131, 50 + 12), 0xFF000000u);
    EXPECT_EQ(img.getPixel(99, 50 + 40), 0xFF000000u);
}

// --- overlap, solidity and loading ------------------------------------------------------------

TEST_F(TilemapTest, OverlapWithoutSeparationSeesOnlySolidTiles) {
    auto map = mapFromText({
        "#...",
        "....",
    });
    // hit is the result expected from overlap(). The cases lie on both sides of the tile's edge at
    // 16: starting at 16 shares no area, while starting at 15.5 shares half a pixel.
    struct Case {
        double x, y, w, h;
        bool hit;
    } cases[] = {
        {2, 2, 4, 4, true},     // inside tile (0,0)
        {20, 2, 4, 4, false},   // over an empty tile
        {16, 0, 4, 4, false},   // touching the tile's right edge only
        {15.5, 0, 4, 4, true},  // half a pixel in
        {0, 16, 8, 8, false},   // touching its bottom edge
    };
    for (const Case& c : cases) {
        FlxObject body(c.x, c.y, c.w, c.h);
        const double x0 = body.x;
        EXPECT_EQ(FlxG::overlap(&body, map.get()), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(body.x, x0) << "overlap never moves anything";
    }
}

// The last argument, 3, is the lowest solid value. The row 0, 1, 2, 3, 4, -1 therefore gives solid
// tiles in columns 3 and 4 only.
TEST_F(TilemapTest, CollideIndexDecidesSolidity) {
    addTileSheet("sprites-test/six.png", {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    FlxTilemap map;
    map.loadMapFromArray({0, 1, 2, 3, 4, -1}, 6, 1, "sprites-test/six.png", 16, 16,
                         flixel::FlxTilemapAutoTiling::OFF, 1, 1, 3);
    const bool expected[] = {false, false, false, true, true, false};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(map.isSolidTile(c, 0), expected[c]) << "column " << c;
    }
    // Cells outside the map are answered, not rejected: they are not solid and their value reads
    // as 0.
    EXPECT_FALSE(map.isSolidTile(-1, 0));
    EXPECT_FALSE(map.isSolidTile(6, 0));
    EXPECT_EQ(map.getTile(7, 3), 0);
    // Solidity follows the new value at once. It depends on the number alone: 9 is at least 3, so
    // the tile is solid even though the sheet has only four frames.
    map.setTile(0, 0, 9);
    EXPECT_TRUE(map.isSolidTile(0, 0));
    map.setTile(-5, 99, 9);  // outside: ignored
    EXPECT_EQ(map.width, 96);
    EXPECT_EQ(map.height, 16);
}

// The cases are three values for four cells, a zero width, two negative sizes and no values at
// all. In the negative case -1 * -2 = 2 matches the number of values, so comparing counts alone
// would let it through.
TEST_F(TilemapTest, BadSizesGiveAnEmptyMapThatCollidesWithNothing) {
    addTileSheet("sprites-test/one.png", {0xFFFFFFFF});
    const struct {
        std::vector<int> values;
        int w, h;
    } cases[] = {{{1, 1, 1}, 2, 2}, {{1, 1, 1, 1}, 0, 4}, {{1, 1}, -1, -2}, {{}, 3, 3}};
    for (const auto& c : cases) {
        FlxTilemap map;
        map.loadMapFromArray(c.values, c.w, c.h, "sprites-test/one.png", 16, 16);
        EXPECT_EQ(map.widthInTiles, 0);
        EXPECT_EQ(map.totalTiles(), 0);
        FlxObject body(0, 0, 8, 8);
        body.velocity.y = 100;
        body.update(DT);
        EXPECT_FALSE(FlxG::collide(&body, &map));
        map.draw();  // nothing to draw, nothing to crash
    }
}

TEST_F(TilemapTest, MissingSheetIsAnAssetErrorNamingThePath) {
    FlxTilemap map;
    // Caught by hand because the test looks inside the exception. FAIL() leaves the test at once
    // when the load does not throw.
    try {
        map.loadMapFromArray({1}, 1, 1, "assets/maps/no_such_sheet.png", 16, 16);
        FAIL() << "no error";
    } catch (const flixel::AssetError& e) {
        EXPECT_EQ(e.path(), "assets/maps/no_such_sheet.png");
        EXPECT_NE(std::string(e.what()).find("no_such_sheet.png"), std::string::npos);
    }
}

TEST_F(TilemapTest, FollowSetsTheWorldAndTheCameraLimitsToTheMap) {
    std::vector<std::string> rows(40, std::string(60, '.'));  // 960 x 640
    auto map = mapFromText(rows);
    // With no arguments, follow() sets both the world bounds and the camera's limits from the
    // map's size, 60 * 16 by 40 * 16.
    map->follow();
    EXPECT_EQ(FlxG::worldBounds, flixel::FlxRect(0, 0, 960, 640));
    // The scroll is put outside the limits on purpose, and updateScroll() has to pull it back. The
    // far limit is the map's size less the 640 x 480 view, so 5000 becomes 320 across and 160
    // down.
    camera().scroll.set(-50, -50);
    camera().updateScroll();
    EXPECT_EQ(camera().scroll, flixel::FlxPoint(0, 0));
    camera().scroll.set(5000, 5000);
    camera().updateScroll();
    EXPECT_EQ(camera().scroll, flixel::FlxPoint(960 - 640, 640 - 480));

    // A border of 2 tiles, without touching the world.
    FlxG::worldBounds.set(1, 2, 3, 4);
    // Passing false leaves the world alone, which the odd bounds set just before make visible. The
    // border moves the near limit inwards by 2 * 16 = 32 pixels, so a scroll of 0 is pushed to 32.
    map->follow(nullptr, 2, false);
    EXPECT_EQ(FlxG::worldBounds, flixel::FlxRect(1, 2, 3, 4));
    camera().scroll.set(0, 0);
    camera().updateScroll();
    EXPECT_EQ(camera().scroll, flixel::FlxPoint(32, 32));
}

// --- drawing ----------------------------------------------------------------------------------

TEST_F(TilemapTest, DrawsFramesByValueAndNothingForValuesWithoutAFrame) {
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    addTileSheet("sprites-test/rgb.png", {red, green, blue});
    FlxTilemap map;
    // Values: 1 -> frame 0, 3 -> frame 2, 0 empty, 7 has no frame, -4 below the start index.
    map.loadMapFromArray({1, 3, 0, 7, -4, 2}, 6, 1, "sprites-test/rgb.png", 16, 16,
                         flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    renderer().clear(0xFF000000);
    map.draw();
    const platform::Image img = renderer().readPixels();
    // Samples the middle of each 16-pixel cell: 8, 24, 40 and so on. With a start index of 1 a
    // value shows frame value - 1, so 3 gives blue and 2 gives green, while 0, 7 and -4 leave the
    // cleared black.
    EXPECT_EQ(img.getPixel(8, 8), red);
    EXPECT_EQ(img.getPixel(24, 8), blue);
    EXPECT_EQ(img.getPixel(40, 8), 0xFF000000u);
    EXPECT_EQ(img.getPixel(56, 8), 0xFF000000u);
    EXPECT_EQ(img.getPixel(72, 8), 0xFF000000u);
    EXPECT_EQ(img.getPixel(88, 8), green);
    EXPECT_EQ(img.getPixel(8, 16), 0xFF000000u) << "nothing below the map";
}

// A sheet of four kinds of tile: fully opaque, see-through, with a cut-out hole, and one whose
// every pixel has its own colour (an off-by-one in where a tile is copied from shows in it).
platform::Image mixedSheet() {
    // Starts fully transparent. The four tiles lie side by side, so tile n begins at x = n * 16.
    platform::Image sheet(4 * 16, 16, true, 0);
    sheet.fillRect(0, 0, 16, 16, 0xFF2040C0);
    sheet.fillRect(16, 0, 16, 16, 0x80FF8000);
    sheet.fillRect(32, 0, 16, 16, 0xFF10A010);
    // Has to replace the pixels, not blend over them, to leave a real hole. It covers pixels 4 to
    // 11 of the third tile each way, so a sample at (8, 8) shows what is behind and one at (1, 1)
    // shows the green rim.
    sheet.fillRect(36, 4, 8, 8, 0x00000000);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Red encodes x and green encodes y in steps of 16. The largest is 15 * 16 = 240,
            // which still fits its channel, so no two pixels match.
            sheet.setPixel(48 + x, y,
                           0xFF000000u | static_cast<uint32_t>(x * 16) << 16 |
                               static_cast<uint32_t>(y * 16) << 8 | 0x33u);
        }
    }
    return sheet;
}

// The picture of a map drawn the plain way, one quad per tile in view, over `background`.
platform::Image tileByTile(platform::Renderer& renderer, const platform::Image& sheetImage,
                           const std::vector<int>& values, int w, int h, int ox, int oy,
                           uint32_t background) {
    const auto sheet = renderer.createTexture(sheetImage);
    renderer.clear(background);
    platform::DrawQuad q;
    q.srcW = q.srcH = 16;
    q.dstW = q.dstH = 16;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // The same rule as a map loaded with start index 1: value 1 is frame 0. Value 0 gives
            // -1 and value 9 gives 8, and both are skipped below.
            const int frame = values[static_cast<size_t>(r * w + c)] - 1;
            if (frame < 0 || frame >= 4) {
                continue;
            }
            q.srcX = frame * 16;
            q.srcY = 0;
            // ox is the negated scroll. At a scroll of 123 column 8 lands at -123 + 128 = 5.
            q.dstX = static_cast<float>(ox + c * 16);
            q.dstY = static_cast<float>(oy + r * 16);
            renderer.draw(*sheet, q);
        }
    }
    return renderer.readPixels();
}

// Larger than several chunks, every kind of tile, empty cells and values without a frame, seen
// through camera positions that cut chunks and tiles at odd places.
TEST_F(TilemapTest, AMapDrawsTheSamePictureAsTileByTile) {
    const platform::Image sheet = mixedSheet();
    addImage("sprites-test/mixed.png", sheet);
    const int w = 70, h = 45;
    std::vector<int> values(static_cast<size_t>(w * h));
    uint32_t seed = 99;
    for (int& v : values) {
        // Unsigned arithmetic wraps round by definition, so the fixed seed yields the same map on
        // any platform. The shift below drops the low bits, which repeat quickly in this kind of
        // generator.
        seed = seed * 1664525u + 1013904223u;
        // Mostly opaque runs, some of each other kind.
        const uint32_t roll = (seed >> 10) % 16;
        // Of 16 rolls, 8 give the opaque tile, 2 the see-through one, 2 the one with the hole and
        // 1 the many-coloured one. Another 2 leave the cell empty and 1 gives the value 9, which
        // has no frame.
        v = roll < 8 ? 1 : roll < 10 ? 2 : roll < 12 ? 3 : roll < 13 ? 4 : roll < 15 ? 0 : 9;
    }
    FlxTilemap map;
    map.loadMapFromArray(values, w, h, "sprites-test/mixed.png", 16, 16,
                         flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    const uint32_t background = 0xFF604020;
    const struct {
        double scrollX, scrollY;
    } views[] = {{0, 0}, {123, 77}, {-40, -30}, {700, 300}, {1000, 500}, {255, 255}};
    for (const auto& v : views) {
        // The map is 1120 x 720 pixels. The negative scroll shows background before its near
        // edges, and (700, 300) and (1000, 500) reach past its far ones.
        camera().scroll.set(v.scrollX, v.scrollY);
        renderer().clear(background);
        map.draw();
        // Read back before the expected picture is made, because tileByTile() clears and draws
        // over the same renderer.
        const platform::Image drawn = renderer().readPixels();
        // The scrolls are whole numbers, so the cast loses nothing and both pictures line up to
        // the pixel.
        const int ox = static_cast<int>(-v.scrollX);
        const int oy = static_cast<int>(-v.scrollY);
        const platform::Image expected =
            tileByTile(renderer(), sheet, values, w, h, ox, oy, background);
        ASSERT_TRUE(drawn == expected) << "camera at " << v.scrollX << "," << v.scrollY;
    }
}

TEST_F(TilemapTest, AChangedTileOrSheetShowsInTheNextDraw) {
    addImage("sprites-test/mixed.png", mixedSheet());
    FlxTilemap map;
    std::vector<int> values(40 * 20, 1);
    map.loadMapFromArray(values, 40, 20, "sprites-test/mixed.png", 16, 16,
                         flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    renderer().clear(0xFF000000);
    map.draw();
    EXPECT_EQ(renderer().readPixels().getPixel(8 + 16 * 20, 8 + 16 * 5), 0xFF2040C0u);

    // Changed after the map has been drawn once, so anything kept from that draw has to be brought
    // up to date. Column 21 is sampled as well, to show that the neighbour stays as it was.
    map.setTile(20, 5, 3);  // the tile with the hole: the background shows through it
    renderer().clear(0xFF000000);
    map.draw();
    const platform::Image changed = renderer().readPixels();
    EXPECT_EQ(changed.getPixel(8 + 16 * 20, 8 + 16 * 5), 0xFF000000u);
    EXPECT_EQ(changed.getPixel(1 + 16 * 20, 1 + 16 * 5), 0xFF10A010u);
    EXPECT_EQ(changed.getPixel(8 + 16 * 21, 8 + 16 * 5), 0xFF2040C0u);

    // New pixels for the sheet: the opaque tile becomes see-through.
    flixel::FlxGraphic* graphic = FlxG::bitmap.get("sprites-test/mixed.png");
    ASSERT_NE(graphic, nullptr);
    // Only the first frame's pixels are cleared, in the sheet itself and not through the map.
    // Cells of value 1 must now show the background, while the rim of the value 3 tile keeps its
    // green.
    graphic->mutableBitmap().fillRect(0, 0, 16, 16, 0x00000000);
    renderer().clear(0xFF445566);
    map.draw();
    const platform::Image cleared = renderer().readPixels();
    EXPECT_EQ(cleared.getPixel(8, 8), 0xFF445566u);
    EXPECT_EQ(cleared.getPixel(8 + 16 * 20, 8 + 16 * 5), 0xFF445566u) << "the hole";
    EXPECT_EQ(cleared.getPixel(1 + 16 * 20, 1 + 16 * 5), 0xFF10A010u);
}

// A 50 x 40 layer of the opaque tile, with empty cells where asked.
std::unique_ptr<FlxTilemap> layerWithHoles(const std::vector<std::pair<int, int>>& holes,
                                           bool opaque = true) {
    // With opaque false the meaning flips: the layer is empty and the listed cells are the ones
    // that hold a tile. The sheet must already be registered under its path when this is called.
    std::vector<int> values(50 * 40, opaque ? 1 : 0);
    for (const auto& [c, r] : holes) {
        values[static_cast<size_t>(r * 50 + c)] = opaque ? 0 : 1;
    }
    auto map = std::make_unique<FlxTilemap>();
    map->loadMapFromArray(values, 50, 40, "sprites-test/mixed.png", 16, 16,
                          flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    return map;
}

TEST_F(TilemapTest, SeeThroughBandsHoldEveryCellNoLayerHides) {
    addImage("sprites-test/mixed.png", mixedSheet());
    const flixel::FlxRect view(0, 0, 640, 480);
    std::vector<flixel::FlxRect> bands;
    using Rect = flixel::FlxRect;

    auto solid = layerWithHoles({});
    // The same vector is passed to each call and compared whole, so a call has to replace the old
    // contents, not add to them.
    FlxTilemap::seeThroughBands({solid.get()}, view, bands);
    EXPECT_TRUE(bands.empty()) << "all hidden";

    auto window = layerWithHoles({{3, 5}, {4, 5}, {3, 6}, {4, 6}});
    // The four open cells form one block: columns 3 and 4 start at 48, rows 5 and 6 at 80, each
    // way 2 * 16 = 32 long.
    FlxTilemap::seeThroughBands({window.get()}, view, bands);
    EXPECT_EQ(bands, (std::vector<Rect>{Rect(48, 80, 32, 32)}));

    // A layer in front fills the window's upper row.
    auto front = layerWithHoles({{3, 5}, {4, 5}}, false);
    // A cell counts as hidden when any one layer covers it. With row 5 filled by the front layer
    // only row 6 is left, at y = 96.
    FlxTilemap::seeThroughBands({window.get(), front.get()}, view, bands);
    EXPECT_EQ(bands, (std::vector<Rect>{Rect(48, 96, 32, 16)}));

    // Holes far apart: a band each; more than allowed: the closest ones are joined.
    auto apart = layerWithHoles({{1, 2}, {30, 20}});
    FlxTilemap::seeThroughBands({apart.get()}, view, bands);
    EXPECT_EQ(bands, (std::vector<Rect>{Rect(16, 32, 16, 16), Rect(480, 320, 16, 16)}));
    auto many = layerWithHoles({{1, 1}, {2, 4}, {3, 8}, {4, 9}, {5, 20}, {6, 25}});
    // The holes lie on six different rows but only four bands are allowed, so some must share one.
    // The checks fix the count, the order and the cover, not which holes are joined.
    FlxTilemap::seeThroughBands({many.get()}, view, bands, 4);
    ASSERT_EQ(bands.size(), 4u);
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        EXPECT_LE(bands[i].y + bands[i].height, bands[i + 1].y) << "disjoint, top to bottom";
    }
    for (const std::pair<int, int>& hole :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 4}, {3, 8}, {4, 9}, {5, 20}, {6, 25}}) {
        const int c = hole.first;
        const int r = hole.second;
        // The hole's whole 16-pixel cell has to lie within a single band; being covered partly by
        // two would not do.
        const bool inside = std::any_of(bands.begin(), bands.end(), [c, r](const Rect& b) {
            return b.x <= c * 16 && b.x + b.width >= c * 16 + 16 && b.y <= r * 16 &&
                   b.y + b.height >= r * 16 + 16;
        });
        EXPECT_TRUE(inside) << c << "," << r;
    }

    // Scrolled past the map's left edge: that strip shows whatever the layer holds.
    camera().scroll.set(-32, 0);
    FlxTilemap::seeThroughBands({solid.get()}, view, bands);
    EXPECT_EQ(bands, (std::vector<Rect>{Rect(0, 0, 32, 480)}));
    camera().scroll.set(0, 0);

    // A hidden layer hides nothing.
    solid->visible = false;
    FlxTilemap::seeThroughBands({solid.get()}, view, bands);
    EXPECT_EQ(bands, (std::vector<Rect>{view}));
}

// Bands worked out once and kept between frames follow every change to the layers: each step
// below is read through one kept cache and afresh, and both must agree with what is expected.
TEST_F(TilemapTest, SeeThroughBandsKeptBetweenCallsFollowTheLayersChanges) {
    addImage("sprites-test/mixed.png", mixedSheet());
    const flixel::FlxRect view(0, 0, 640, 480);
    using Rect = flixel::FlxRect;
    auto wall = layerWithHoles({});
    auto front = layerWithHoles({}, false);
    // Holds plain pointers into the maps owned by wall and front, so it must be refilled whenever
    // either of those is replaced.
    std::vector<FlxTilemap*> layers{wall.get(), front.get()};
    flixel::FlxHiddenCells kept;
    std::vector<Rect> bands;
    std::vector<Rect> fresh;
    struct Step {
        const char* name;
        // The changes build on one another and run in the order listed. They capture the locals by
        // reference, so each acts on whichever map wall or front holds at that moment.
        std::function<void()> change;
        std::vector<Rect> expected;
    };
    const Step steps[] = {
        {"all hidden", [] {}, {}},
        {"a window opened in the wall", [&] { wall->setTile(3, 5, 0); }, {Rect(48, 80, 16, 16)}},
        {"the front layer fills it", [&] { front->setTile(3, 5, 1); }, {}},
        {"the front tile taken away again",
         [&] { front->setTile(3, 5, 0); },
         {Rect(48, 80, 16, 16)}},
        {"the wall mended", [&] { wall->setTile(3, 5, 1); }, {}},
        {"the wall's tile made see-through in its sheet",
         [&] {
             FlxG::bitmap.get("sprites-test/mixed.png")->mutableBitmap().fillRect(0, 0, 16, 16, 0);
         },
         {view}},
        {"a new wall of the same size in the old one's place",
         [&] {
             FlxG::bitmap.get("sprites-test/mixed.png")
                 ->mutableBitmap()
                 .fillRect(0, 0, 16, 16, 0xFF2040C0);
             // Assigning destroys the old maps, so layers is refilled before anything reads it.
             // The new wall has the same size but its hole is at (10, 2), and bands kept from the
             // old one would be wrong.
             wall = layerWithHoles({{10, 2}});
             front = layerWithHoles({}, false);
             layers = {wall.get(), front.get()};
         },
         {Rect(160, 32, 16, 16)}},
        {"the wall hidden", [&] { wall->visible = false; }, {view}},
    };
    for (const Step& step : steps) {
        step.change();
        // The first call is handed the kept cells and the second works without them. If only the
        // first differs from the expected bands, the kept state is stale; if both do, the
        // calculation itself is wrong.
        FlxTilemap::seeThroughBands(layers, view, bands, 4, &kept);
        FlxTilemap::seeThroughBands(layers, view, fresh, 4);
        EXPECT_EQ(bands, step.expected) << step.name;
        EXPECT_EQ(fresh, step.expected) << step.name;
    }
}

TEST_F(TilemapTest, DrawsWithTheCameraScrollAndScrollFactor) {
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    addTileSheet("sprites-test/rg.png", {red, green});
    FlxTilemap map;
    std::vector<int> values(100 * 2, 1);
    values[50] = 2;  // column 50 of row 0 is green: world x 800..816
    map.loadMapFromArray(values, 100, 2, "sprites-test/rg.png", 16, 16,
                         flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
    // Factor 1 puts the green tile at 800 - 700 = 100 on the screen, and factor 0.5 at 800 - 350 =
    // 450.
    for (double factor : {1.0, 0.5}) {
        map.scrollFactor.set(factor, 1);
        camera().scroll.set(700, 0);
        renderer().clear(0xFF000000);
        map.draw();
        const platform::Image img = renderer().readPixels();
        const int greenLeft = static_cast<int>(800 - 700 * factor);
        EXPECT_EQ(img.getPixel(greenLeft, 4), green) << factor;
        EXPECT_EQ(img.getPixel(greenLeft + 15, 4), green) << factor;
        // The pixels just outside the tile must be red, which pins both of its edges; a picture
        // shifted by one pixel would fail.
        EXPECT_EQ(img.getPixel(greenLeft - 1, 4), red) << factor;
        EXPECT_EQ(img.getPixel(greenLeft + 16, 4), red) << factor;
    }
}

// An 8 x 8 sheet has no room for a 16-pixel frame, so there is nothing to draw. Solidity comes
// from the values and the tile size given to the load, so the body still stops on the map's top at
// 0 - 4 = -4.
TEST_F(TilemapTest, ASheetSmallerThanATileDrawsNothingAndStillCollides) {
    addImage("sprites-test/tiny.png", platform::Image(8, 8, true, 0xFFFFFFFF));
    FlxTilemap map;
    map.loadMapFromArray({1, 1}, 2, 1, "sprites-test/tiny.png", 16, 16);
    renderer().clear(0xFF000000);
    map.draw();
    EXPECT_EQ(renderer().readPixels().getPixel(4, 4), 0xFF000000u);
    FlxObject body(4, -20, 4, 4);
    body.velocity.y = 600;
    for (int i = 0; i < 10; ++i) {
        frame(body, map);
    }
    EXPECT_DOUBLE_EQ(body.y, -4.0);
}

}  // namespace
