// What the player sees of the rules: the guard's "!" when he spots the archer, the crown on the
// archer's head while he carries it, and the caption after a win or a death. Each is checked in
// the pictures the real play state draws, at the updates where it must come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxKey.h"
#include "flixel/system/FlxAssets.h"
#include "game/entities/Crown.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "platform/Image.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxKey;

namespace {

constexpr uint32_t SHOUT_MARK_COLOR = velmoor::Enemy::SHOUT_MARK_COLOR;
constexpr uint32_t CAPTION_COLOR = PlayState::CAPTION_COLOR;
// One second of updates: how long the mark stays.
constexpr int ONE_SECOND = 60;

// A screen rectangle, in whole pixels.
struct Box {
    int left, top, right, bottom;  // right and bottom excluded
};

// Pixels of the box whose colour passes `wanted`, and the columns they span.
struct Found {
    int count = 0;
    int minX = 1 << 30;
    int maxX = -1;
};

Found find(const platform::Image& image, Box box, const std::function<bool(uint32_t)>& wanted) {
    Found found;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, image.height()); ++y) {
        for (int x = std::max(box.left, 0); x < std::min(box.right, image.width()); ++x) {
            if (wanted(image.getPixel(x, y) | 0xFF000000u)) {
                ++found.count;
                found.minX = std::min(found.minX, x);
                found.maxX = std::max(found.maxX, x);
            }
        }
    }
    return found;
}

// The colours of the crown itself (the twinkling frames above their cushion) that neither the
// archer, his bow nor the level shows: seen over his head, they can only be the carried crown.
std::set<uint32_t> crownOnlyColours() {
    std::string error;
    const auto crown =
        platform::Image::load(flixel::FlxAssets::resolve("assets/images/crown.png"), &error);
    const auto body =
        platform::Image::load(flixel::FlxAssets::resolve("assets/images/player.png"), &error);
    const auto bow =
        platform::Image::load(flixel::FlxAssets::resolve("assets/images/bow_arm.png"), &error);
    EXPECT_TRUE(crown && body && bow) << error;
    std::set<uint32_t> colours;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 16; ++x) {
            if ((crown->getPixel(x, y) >> 24) == 0xFF) {
                colours.insert(crown->getPixel(x, y));
            }
        }
    }
    for (const platform::Image* other : {&*body, &*bow}) {
        for (int y = 0; y < other->height(); ++y) {
            for (int x = 0; x < other->width(); ++x) {
                colours.erase(other->getPixel(x, y) | 0xFF000000u);
            }
        }
    }
    return colours;
}

class FeedbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameOptions options;
        options.mapFile = std::string(KORVESSA_FIXTURES) + "/feedback/feedback.tmx";
        harness = std::make_unique<GameHarness>(
            []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); }, 1,
            options);
        harness->step();
        play = harness->state<PlayState>();
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(play->characters->members.size(), 1u);
        guard = static_cast<velmoor::Enemy*>(play->characters->members[0]);
    }

    // Steps until `done` holds (at most `limit` updates); false when it never did.
    bool stepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            harness->step();
        }
        return done();
    }

    // The screen box of `height` px just above a sprite's frame, as wide as the frame and
    // `margin` px more on each side.
    static Box above(const flixel::FlxSprite& s, int height, int margin) {
        const flixel::FlxPoint p = s.getScreenPosition(FlxG::camera);
        const int left = static_cast<int>(std::floor(p.x + 0.5));
        const int top = static_cast<int>(std::floor(p.y + 0.5));
        return {left - margin, top - height, left + s.frameWidth + margin, top + 4};
    }

    int markPixels() {
        const platform::Image shot = harness->screenshot();
        return find(shot, above(*guard, 24, 4), [](uint32_t c) { return c == SHOUT_MARK_COLOR; })
            .count;
    }

    int crownPixels(const std::set<uint32_t>& colours) {
        const platform::Image shot = harness->screenshot();
        return find(shot, above(*play->tobb, 14, 4),
                    [&](uint32_t c) { return colours.count(c) != 0; })
            .count;
    }

    std::unique_ptr<GameHarness> harness;
    PlayState* play = nullptr;
    velmoor::Enemy* guard = nullptr;
};

TEST_F(FeedbackTest, TheGuardShowsAMarkForOneSecondFromTheUpdateHeSpotsTheArcher) {
    EXPECT_FALSE(guard->shoutMarkShown());
    EXPECT_EQ(markPixels(), 0);

    harness->keyDown(FlxKey::D);
    ASSERT_TRUE(stepUntil([&] { return guard->detected; }));
    harness->keyUp(FlxKey::D);
    EXPECT_TRUE(guard->shoutMarkShown());
    EXPECT_GT(markPixels(), 10) << "the mark is drawn over his head in the update he spots";

    // It follows him while he runs at the archer, centred over his frame.
    for (int shown = 1; shown < ONE_SECOND; ++shown) {
        harness->step();
        ASSERT_TRUE(guard->shoutMarkShown()) << "gone after " << shown << " updates";
    }
    const platform::Image shot = harness->screenshot();
    const Found mark =
        find(shot, above(*guard, 24, 4), [](uint32_t c) { return c == SHOUT_MARK_COLOR; });
    ASSERT_GT(mark.count, 10) << "the mark stays with him as he moves";
    const flixel::FlxPoint at = guard->getScreenPosition(FlxG::camera);
    EXPECT_NEAR((mark.minX + mark.maxX + 1) / 2.0, at.x + guard->frameWidth / 2.0, 1.5);

    harness->step();
    EXPECT_FALSE(guard->shoutMarkShown()) << "one second is 60 updates";
    EXPECT_EQ(markPixels(), 0);
}

TEST_F(FeedbackTest, TheCrownShowsOnTheArcherWhileHeCarriesItAndGoesWhenHeDies) {
    const std::set<uint32_t> colours = crownOnlyColours();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(crownPixels(colours), 0) << "nothing on his head before he takes it";

    harness->keyDown(FlxKey::D);
    ASSERT_TRUE(stepUntil([&] { return play->gameCrown->isTaken(); }));
    harness->step();
    EXPECT_TRUE(play->tobb->crownShown());
    EXPECT_GT(crownPixels(colours), 20) << "the crown sits on his head";

    // Facing the other way, it is still over his head.
    harness->keyUp(FlxKey::D);
    harness->keyDown(FlxKey::A);
    harness->step(3);
    harness->keyUp(FlxKey::A);
    EXPECT_LT(play->tobb->scale.x, 0);
    EXPECT_GT(crownPixels(colours), 20);
    harness->keyDown(FlxKey::D);

    // On to the guard, who kills him: the crown is gone from his head.
    ASSERT_TRUE(stepUntil([&] { return play->tobb->dead; }));
    harness->keyUp(FlxKey::D);
    EXPECT_FALSE(play->tobb->crownShown());
    EXPECT_EQ(crownPixels(colours), 0);
}

// The caption of each ending: what the archer does to get there and what it says.
struct Ending {
    const char* name;
    std::function<void(GameHarness&, PlayState&)> play;
    const char* caption;
    bool toMenu;  // where the three seconds lead
};

class CaptionTest : public FeedbackTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(CaptionTest, ShowsCentredForTheThreeSecondsAfterTheEnd) {
    const Ending& ending = GetParam();
    const Box middle = {0, 200, 640, 280};
    auto caption = [&] {
        return find(harness->screenshot(), middle, [](uint32_t c) { return c == CAPTION_COLOR; });
    };
    EXPECT_EQ(play->caption(), "");
    EXPECT_EQ(caption().count, 0);

    ending.play(*harness, *play);
    EXPECT_EQ(play->caption(), ending.caption);
    const Found first = caption();
    EXPECT_GT(first.count, 50);
    EXPECT_NEAR((first.minX + first.maxX + 1) / 2.0, 320, 1.0) << "centred across the screen";

    // It stays until the switch at the end of the three seconds (to the title menu, or to the
    // restarted level, which has none).
    int updates = 0;
    auto stillEnding = [&] {
        const PlayState* now = harness->state<PlayState>();
        return now != nullptr && now->caption() == ending.caption;
    };
    while (stillEnding() && updates < 400) {
        ASSERT_GT(caption().count, 50) << "after " << updates << " updates";
        harness->step();
        ++updates;
    }
    EXPECT_GE(updates, 180) << "three seconds";
    EXPECT_LE(updates, 182);
    EXPECT_EQ(harness->state<MenuState>() != nullptr, ending.toMenu);
}

INSTANTIATE_TEST_SUITE_P(Endings, CaptionTest,
                         ::testing::Values(Ending{"Win",
                                                  [](GameHarness& h, PlayState& p) {
                                                      // To the crown, then back to the horse.
                                                      h.keyDown(FlxKey::D);
                                                      while (!p.gameCrown->isTaken()) {
                                                          h.step();
                                                      }
                                                      h.keyUp(FlxKey::D);
                                                      h.keyDown(FlxKey::A);
                                                      while (!p.tobb->hasWon) {
                                                          h.step();
                                                      }
                                                      h.keyUp(FlxKey::A);
                                                  },
                                                  PlayState::WIN_CAPTION, true},
                                           Ending{"Death",
                                                  [](GameHarness& h, PlayState& p) {
                                                      h.keyDown(FlxKey::D);
                                                      while (!p.tobb->dead) {
                                                          h.step();
                                                      }
                                                      h.keyUp(FlxKey::D);
                                                  },
                                                  PlayState::DEATH_CAPTION, false}),
                         [](const ::testing::TestParamInfo<Ending>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
