#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/tile/FlxTilemap.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxKey;

namespace {

// Every ladder of every shipped level, climbed in the real play state with the keys a player
// presses: up to the top, a rest there, and a step off to one side. The ladders come from the
// loaded map, so a new or moved ladder is tested as it is.

struct Way {
    const char* name;
    FlxKey key;
    double sign;  // which way x goes
};

constexpr Way WAYS[] = {{"to the left (A)", FlxKey::A, -1}, {"to the right (D)", FlxKey::D, 1}};

// How far below a floor's top the archer's feet may be in a trace of standing on it: one frame of
// gravity, which the next collision takes back.
constexpr double STANDING = 0.1;

class ShippedLadders : public ::testing::TestWithParam<int> {
  protected:
    void start() {
        const int level = GetParam();
        harness.reset();  // one game at a time
        harness = std::make_unique<GameHarness>(
            [level]() -> std::unique_ptr<flixel::FlxState> {
                return std::make_unique<PlayState>(level);
            },
            1);
        harness->step();
        play = harness->state<PlayState>();
        ASSERT_NE(play, nullptr);
        tobb = play->tobb;
        // The guards are out of the way: this is about the ladders, not about being caught.
        for (flixel::FlxBasic* guard : play->characters->members) {
            if (guard != nullptr) {
                guard->kill();
            }
        }
    }

    std::vector<const velmoor::Ladder*> ladders() const {
        std::vector<const velmoor::Ladder*> out;
        for (const velmoor::Ladder* ladder : play->ladders->members) {
            if (ladder != nullptr) {
                out.push_back(ladder);
            }
        }
        return out;
    }

    double feet() const { return tobb->y + tobb->height; }

    // The top of the floor a ladder leads to: the first solid tile beside its shaft, from the
    // row its box begins in down.
    double floorAtTop(const velmoor::Ladder& ladder) const {
        const flixel::FlxTilemap* map = play->levelCollide;
        const int col = static_cast<int>(std::floor(ladder.x / 16.0)) - 1;
        for (int row = static_cast<int>(std::floor(ladder.y / 16.0)); row < map->heightInTiles;
             ++row) {
            if (map->isSolidTile(col, row)) {
                return 16.0 * row;
            }
        }
        ADD_FAILURE() << "no floor beside the ladder at x " << ladder.x;
        return ladder.y;
    }

    // Whether the collide layer holds a solid tile right under his feet, within his width.
    bool floorUnderFeet() const {
        const flixel::FlxTilemap* map = play->levelCollide;
        const int row = static_cast<int>(std::floor((feet() + STANDING) / 16.0));
        const int c0 = static_cast<int>(std::floor(tobb->x / 16.0));
        const int c1 = static_cast<int>(std::floor((tobb->x + tobb->width - 0.001) / 16.0));
        for (int c = c0; c <= c1; ++c) {
            if (map->isSolidTile(c, row)) {
                return true;
            }
        }
        return false;
    }

    // One ladder of a freshly started level (nothing of an earlier climb carries over), with the
    // floors at its top and its foot.
    struct Climb {
        const velmoor::Ladder* ladder;
        double top;
        double bottom;
    };
    Climb fresh(size_t i) {
        start();
        const velmoor::Ladder* ladder = ladders().at(i);
        return Climb{ladder, floorAtTop(*ladder), ladder->y + ladder->height};
    }

    std::string where(size_t i, const char* what) const {
        const velmoor::Ladder* ladder = ladders().at(i);
        std::ostringstream out;
        out << "level " << GetParam() << ", ladder " << i << " at (" << ladder->x << ", "
            << ladder->y << "), " << ladder->height << " high, " << what;
        return out.str();
    }

    std::unique_ptr<GameHarness> harness;
    PlayState* play = nullptr;
    velmoor::Player* tobb = nullptr;
};

TEST_P(ShippedLadders, EveryLadderIsClimbedToItsFloorAndLeftOnBothSides) {
    start();
    const size_t count = ladders().size();
    ASSERT_GT(count, 0u) << "every shipped level has a ladder";
    for (size_t i = 0; i < count; ++i) {
        for (const Way& way : WAYS) {
            const auto [ladder, top, bottom] = fresh(i);
            SCOPED_TRACE(where(i, way.name));

            // Standing at its foot, on the floor below.
            tobb->setPosition(ladder->x, bottom - tobb->height);
            harness->step(5);
            ASSERT_NEAR(feet(), bottom, STANDING) << "he stands at the ladder's foot";

            // Up: he climbs until his feet are level with the floor above, never higher.
            harness->keyDown(FlxKey::W);
            const int climbFrames = static_cast<int>(ladder->height) * 2 + 60;
            for (int f = 0; f < climbFrames; ++f) {
                harness->step();
                ASSERT_GE(feet(), top) << "above the floor he climbs to, frame " << f;
                ASSERT_EQ(tobb->x, ladder->x) << "he climbs on the ladder's line";
            }
            EXPECT_NEAR(feet(), top, STANDING) << "the climb ends level with the floor above";

            // Letting go at the top: he stays there, neither floating nor sliding back.
            harness->keyUp(FlxKey::W);
            for (int f = 0; f < 60; ++f) {
                harness->step();
                ASSERT_GE(feet(), top) << "floats after letting go, frame " << f;
                ASSERT_LE(feet(), top + STANDING) << "slides back down, frame " << f;
            }

            // A step to the side puts him on the floor, walking, at the same height.
            harness->keyDown(way.key);
            for (int f = 0; f < 40; ++f) {
                harness->step();
                ASSERT_GE(feet(), top) << "rises while stepping off, frame " << f;
                ASSERT_LE(feet(), top + STANDING) << "drops while stepping off, frame " << f;
            }
            harness->keyUp(way.key);
            harness->step(20);
            EXPECT_GE(way.sign * (tobb->x - ladder->x), 16) << "he has left the shaft";
            EXPECT_NEAR(feet(), top, STANDING) << "he stands at the floor's height";
            EXPECT_TRUE(floorUnderFeet()) << "a floor tile is under him";
            EXPECT_FALSE(tobb->dead);
        }
    }
}

TEST_P(ShippedLadders, FromTheTopHeClimbsBackDownToTheFoot) {
    start();
    for (size_t i = 0; i < ladders().size(); ++i) {
        const auto [ladder, top, bottom] = fresh(i);
        SCOPED_TRACE(where(i, "climbing down"));
        // Standing over the shaft at the top, as after a climb.
        tobb->setPosition(ladder->x, top - tobb->height);
        harness->step(30);
        ASSERT_NEAR(feet(), top, STANDING) << "the top of the shaft holds him";
        harness->keyDown(FlxKey::S);
        const int frames = static_cast<int>(ladder->height) * 2 + 60;
        for (int f = 0; f < frames; ++f) {
            harness->step();
            // Held down at the foot, each frame's step of 1 px meets the floor, which the next
            // frame's collision takes back.
            ASSERT_LE(feet(), bottom + 1 + STANDING) << "through the floor below, frame " << f;
        }
        harness->keyUp(FlxKey::S);
        harness->step(10);
        EXPECT_NEAR(feet(), bottom, STANDING) << "down at the foot";
        EXPECT_TRUE(floorUnderFeet());
    }
}

TEST_P(ShippedLadders, StandingOnTheFloorBesideTheShaftHeClimbsDown) {
    start();
    for (size_t i = 0; i < ladders().size(); ++i) {
        for (const Way& way : WAYS) {
            const auto [ladder, top, bottom] = fresh(i);
            SCOPED_TRACE(where(i, way.name));
            // On the floor, half over the shaft's edge: where walking up to a ladder stops him.
            tobb->setPosition(ladder->x + way.sign * 7, top - tobb->height);
            harness->step(10);
            ASSERT_NEAR(feet(), top, STANDING) << "he stands on the floor by the shaft";
            harness->keyDown(FlxKey::S);
            harness->step(40);
            EXPECT_EQ(tobb->x, ladder->x) << "pressing down puts him on the ladder";
            EXPECT_GT(feet(), top + 30) << "and he climbs down";
            EXPECT_TRUE(tobb->isOnLadder);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLadders, ::testing::Values(1, 2, 3));

}  // namespace
