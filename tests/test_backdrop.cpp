// Where the backdrop stands, through the real game: the mountains' picture (its bottom edge, the
// forest the horse grazes on) is level with the world's floor whatever the map's height, and a
// map whose properties say so shows neither mountains nor clouds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/Image.h"
#include "support/RunGame.h"

namespace {

const std::string kDir = std::string(KORVESSA_FIXTURES) + "/backdrop/";
constexpr uint32_t BACKGROUND = 0x102030;
// Columns clear of the walls, the archer, his horse and crosshair, and the crown.
constexpr int LEFT = 160, RIGHT = 540;

std::string tempFile(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) /
            ("backdrop_" + std::to_string(getpid()) + "_" + name))
        .string();
}

struct Shot {
    platform::Image picture;
    std::string trace;  // every line
};

Shot play(const std::string& map, int frames) {
    const std::string png = tempFile(map + ".png");
    const std::string trace = tempFile(map + ".jsonl");
    const GameRunResult run = runGame("--headless --frames " + std::to_string(frames) + " --map '" +
                                      kDir + map + "' --trace '" + trace + "' --screenshot " +
                                      std::to_string(frames) + ":'" + png + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Shot shot;
    std::string error;
    shot.picture = platform::Image::load(png, &error).value_or(platform::Image());
    std::ifstream in(trace);
    shot.trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(png, ignored);
    std::filesystem::remove(trace, ignored);
    return shot;
}

struct Fit {
    const char* map;
    int rows;     // the map's height in tiles
    int scrollY;  // where the camera stands, following the archer on the floor
};

class BackdropFit : public ::testing::TestWithParam<Fit> {};

TEST_P(BackdropFit, TheMountainsStandOnTheWorldsFloor) {
    const Fit& fit = GetParam();
    const Shot shot = play(fit.map, 2);
    ASSERT_EQ(shot.picture.width(), 640);
    ASSERT_NE(shot.trace.find("\"scrollY\":" + std::to_string(fit.scrollY) + ","),
              std::string::npos);
    std::string error;
    const auto mountains = platform::Image::load(
        std::string(KORVESSA_SOURCE_DIR) + "/assets/images/mountains.png", &error);
    ASSERT_TRUE(mountains) << error;
    const int floorY = (fit.rows - 1) * 16;                    // the floor's top, in the world
    const int pictureTop = floorY + 16 - mountains->height();  // its bottom on the world's bottom
    int compared = 0, wrong = 0;
    for (int y = 0; y < floorY - fit.scrollY; ++y) {
        const int my = y + fit.scrollY - pictureTop;
        for (int x = LEFT; x < RIGHT; ++x) {
            const uint32_t ours = shot.picture.getPixel(x, y) & 0xFFFFFFu;
            if (my < 0 || my >= mountains->height()) {
                wrong += ours != BACKGROUND;
                continue;
            }
            const uint32_t theirs = mountains->getPixel(x, my);
            if ((theirs >> 24) == 0xFF) {
                ++compared;
                wrong += ours != (theirs & 0xFFFFFFu);
            } else if ((theirs >> 24) == 0) {
                wrong += ours != BACKGROUND;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << fit.map;
    EXPECT_GT(compared, 50000) << fit.map << ": the mountains should fill much of the screen";
}

INSTANTIATE_TEST_SUITE_P(Heights, BackdropFit,
                         ::testing::Values(Fit{"small.tmx", 20, 0}, Fit{"tall.tmx", 60, 480}),
                         [](const auto& p) {
                             const std::string name = p.param.map;
                             return name.substr(0, name.find('.'));
                         });

// "mountains" and "clouds" set to false: only the sky's colour behind the level, and no cloud
// ever drifts in (about one a thousand updates would).
TEST(Backdrop, MapPropertiesLeaveTheMountainsAndCloudsOut) {
    const Shot shot = play("bare.tmx", 6000);
    ASSERT_EQ(shot.picture.width(), 640);
    int wrong = 0;
    for (int y = 0; y < 29 * 16; ++y) {
        for (int x = LEFT; x < RIGHT; ++x) {
            wrong += (shot.picture.getPixel(x, y) & 0xFFFFFFu) != BACKGROUND;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shot.trace.find("\"clouds\":1"), std::string::npos);
    EXPECT_NE(shot.trace.find("\"clouds\":0"), std::string::npos);
}

// The same map with clouds: some drift in over as many updates.
TEST(Backdrop, CloudsDriftInOverAMapThatKeepsThem) {
    const Shot shot = play("small.tmx", 6000);
    EXPECT_NE(shot.trace.find("\"clouds\":1"), std::string::npos);
}

}  // namespace
