// Tools (distance, the shared random helper) and the catalogue of data files.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/math/FlxRandom.h"
#include "game/run/AssetPaths.h"
#include "game/run/Tools.h"

using velmoor::Tools;

namespace {

// Checks the distance helper against known triangles, the random helper for its range and its
// source, and the list of asset paths for its size, order and names. The random tests seed the
// generator shared through FlxG first, so their draws repeat from run to run and do not depend on
// which test ran before.
struct DistanceCase {
    double x1, y1, x2, y2, expected;
};

// Lets the test framework print a failing case as its two points and not as raw bytes.
std::ostream& operator<<(std::ostream& os, const DistanceCase& c) {
    return os << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

class DistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, StraightLineEitherWay) {
    const DistanceCase c = GetParam();
    EXPECT_DOUBLE_EQ(Tools::getDistance(c.x1, c.y1, c.x2, c.y2), c.expected);
    EXPECT_DOUBLE_EQ(Tools::getDistance(c.x2, c.y2, c.x1, c.y1), c.expected);
}

// Whole-number results come from right triangles: from (-2, 5) to (10, 0) the sides are 12 and 5,
// giving 13.
INSTANTIATE_TEST_SUITE_P(Points, DistanceTest,
                         ::testing::Values(DistanceCase{0, 0, 3, 4, 5}, DistanceCase{1, 1, 1, 1, 0},
                                           DistanceCase{-2, 5, 10, 0, 13},
                                           DistanceCase{0.5, 0, 0, 0, 0.5},
                                           DistanceCase{100, -40, 100, 10, 50}));

TEST(MyRandom, EqualBoundsGiveThatValue) {
    flixel::FlxG::random.setSeed(7);
    for (int v : {5, 0, -3}) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(Tools::myRandom(v, v), v);
        }
    }
}

TEST(MyRandom, BoundsInEitherOrderCoverTheRange) {
    flixel::FlxG::random.setSeed(11);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        // The bounds are passed high first, and both ends have to count as part of the range.
        const int v = Tools::myRandom(3, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(MyRandom, BothEndsOfAWideRangeAreReachable) {
    flixel::FlxG::random.setSeed(3);
    bool low = false;
    bool high = false;
    // Stops as soon as both ends have been seen. With 1001 possible values, 200000 draws leave
    // ample room for each.
    for (int i = 0; i < 200000 && !(low && high); ++i) {
        const int v = Tools::myRandom(0, 1000);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1000);
        low = low || v == 0;
        high = high || v == 1000;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}

TEST(MyRandom, DrawsFromTheSharedSeededGenerator) {
    flixel::FlxG::random.setSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(Tools::myRandom(0, 100));
    }
    flixel::FlxG::random.setSeed(42);
    std::vector<int> again;
    // The first 30 draws bypass the helper and the last 20 use it. The sequences match only if the
    // helper takes one draw per call from the shared generator, with the same result as integer().
    for (int i = 0; i < 30; ++i) {
        again.push_back(flixel::FlxG::random.integer(0, 100));
    }
    for (int i = 30; i < 50; ++i) {
        again.push_back(Tools::myRandom(0, 100));
    }
    EXPECT_EQ(first, again);
}

TEST(AssetPaths, CatalogueHoldsAll44FilesInOrder) {
    // Asserted, so that front(), back() and the later checks are not reached with a list of
    // another size.
    ASSERT_EQ(AssetPaths::allFiles.size(), 44u);
    EXPECT_STREQ(AssetPaths::allFiles.front(), "assets/images/arrow.png");
    EXPECT_STREQ(AssetPaths::allFiles.back(), "assets/sounds/win.mp3");
    // Compares the text of the paths, not their pointers, so a path listed twice would shrink the
    // set.
    std::set<std::string> unique(AssetPaths::allFiles.begin(), AssetPaths::allFiles.end());
    EXPECT_EQ(unique.size(), 44u);
}

TEST(AssetPaths, ConstantsAreNamedAfterTheirFiles) {
    EXPECT_STREQ(AssetPaths::arrow__png, "assets/images/arrow.png");
    EXPECT_STREQ(AssetPaths::level1_map__tmx, "assets/maps/level1/level1_map.tmx");
    EXPECT_STREQ(AssetPaths::credits__txt, "assets/sounds/credits.txt");
    // Ties constants to fixed positions, so an entry inserted or moved before them is noticed.
    EXPECT_STREQ(AssetPaths::allFiles[24], AssetPaths::level1_map__tmx);
    EXPECT_STREQ(AssetPaths::allFiles[34], AssetPaths::credits__txt);
    EXPECT_STREQ(AssetPaths::allFiles[41], AssetPaths::menu__mp3);
}

}  // namespace
