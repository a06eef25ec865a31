// What the player sees when a level starts: the archer stands at his horse, and the horse, which is
// drawn after him, must not hide him. Checked on the real play state of each shipped level, at
// its start and again after a restart, by drawing the frame with and without the horse.
#include <gtest/gtest.h>

#include <memory>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxKey.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxKey;

namespace {

// Pixels inside the archer's 14 x 30 frame on screen that change when the horse is drawn.
int archerPixelsHiddenByTheHorse(Harness& harness, PlayState& play) {
    play.gameSpawn->visible = false;
    const platform::Image without = harness.screenshot();
    play.gameSpawn->visible = true;
    const platform::Image with = harness.screenshot();
    const int left = static_cast<int>(play.tobb->x - FlxG::camera->scroll.x);
    const int top = static_cast<int>(play.tobb->y - FlxG::camera->scroll.y);
    int hidden = 0;
    for (int y = top; y < top + velmoor::Player::FRAME_HEIGHT; ++y) {
        for (int x = left; x < left + velmoor::Player::FRAME_WIDTH; ++x) {
            if (x >= 0 && y >= 0 && x < with.width() && y < with.height()) {
                hidden += with.getPixel(x, y) != without.getPixel(x, y);
            }
        }
    }
    return hidden;
}

TEST(StartPicture, TheHorseLeavesTheArcherInFullViewAtTheStartAndAfterARestart) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameHarness harness([level] { return std::make_unique<PlayState>(level); });
        harness.step(10);  // he has landed beside the horse
        PlayState* play = harness.state<PlayState>();
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->gameSpawn->visible);
        // the horse is really drawn over his corner of its frame
        ASSERT_TRUE(FlxG::overlap(play->tobb, play->gameSpawn));
        EXPECT_EQ(archerPixelsHiddenByTheHorse(harness, *play), 0);

        // give up: he dies, and three seconds later the level starts again with him alive
        harness.tap(FlxKey::K);
        harness.step();
        ASSERT_TRUE(play->tobb->dead);
        PlayState* restarted = nullptr;
        for (int i = 0; i < 400 && restarted == nullptr; ++i) {
            harness.step();
            PlayState* now = harness.state<PlayState>();
            restarted = now != nullptr && !now->tobb->dead ? now : nullptr;
        }
        ASSERT_NE(restarted, nullptr) << "the level did not restart";
        harness.step(10);
        EXPECT_EQ(archerPixelsHiddenByTheHorse(harness, *restarted), 0);
    }
}

}  // namespace
