// The game's own picture of a map against Tiled's: each fixture (tests/fixtures/asdrawn/, one
// screen each, mountains and clouds off) is played by the real game for one update and drawn by
// Tiled's tmxrasterizer, and every pixel outside the corner where the game's own figures stand
// (the archer, his horse, the crosshair) must match Tiled's picture laid over the map's background
// colour, as Tiled's editor shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/Image.h"
#include "support/RunGame.h"

namespace {

const std::string kDir = std::string(KORVESSA_FIXTURES) + "/asdrawn/";
// The corner holding the game's figures, which Tiled does not draw (kept in step with FIGURES in
// tests/fixtures/asdrawn/make_fixtures.py): x, y, width, height.
constexpr int FIGURES[4] = {0, 288, 208, 192};
// The fixtures' background colour.
constexpr uint32_t BACKGROUND = 0x283848;
// Blends round differently in Qt (Tiled) and in SDL (the game): a pixel of a see-through tile,
// or of a faded layer over another, may differ by this much in a channel. Anything drawn in the
// wrong place, from the wrong frame, flipped wrongly or faded by the wrong amount differs by far
// more (the fixtures' tiles change by 13 a pixel).
constexpr int ROUNDING = 4;

std::string quoted(const std::string& word) {
    return "'" + word + "'";
}

std::string tempFile(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) /
            ("tiled_play_" + std::to_string(getpid()) + "_" + name))
        .string();
}

platform::Image loadAndRemove(const std::string& path) {
    std::string error;
    platform::Image image = platform::Image::load(path, &error).value_or(platform::Image());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return image;
}

// Tiled's pixel laid over the background, channel by channel.
int over(uint32_t pixel, int shift) {
    const int a = static_cast<int>(pixel >> 24);
    const int c = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((BACKGROUND >> shift) & 0xFF);
    return (c * a + b * (255 - a) + 127) / 255;
}

bool inFigures(int x, int y) {
    return x >= FIGURES[0] && x < FIGURES[0] + FIGURES[2] && y >= FIGURES[1] &&
           y < FIGURES[1] + FIGURES[3];
}

class TiledPlay : public ::testing::TestWithParam<const char*> {};

TEST_P(TiledPlay, TheGameDrawsTheMapAsTiledDoes) {
    if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tmxrasterizer not installed (Debian package 'tiled'; make test-deps)";
    }
    const std::string name = GetParam();
    const std::string map = kDir + name + ".tmx";
    const std::string tiledPng = tempFile(name + "_tiled.png");
    const std::string gamePng = tempFile(name + "_game.png");
    const std::string rasterize =
        "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing "
        "--hide-layer things " +
        quoted(map) + " " + quoted(tiledPng) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(rasterize.c_str()), 0) << rasterize;
    const platform::Image tiled = loadAndRemove(tiledPng);
    const GameRunResult run = runGame("--headless --frames 1 --map " + quoted(map) +
                                      " --screenshot " + quoted("1:" + gamePng));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const platform::Image game = loadAndRemove(gamePng);
    ASSERT_EQ(game.width(), 640);
    ASSERT_EQ(game.height(), 480);
    // Tiled's picture covers at least the map; image layers reaching past it make it larger.
    ASSERT_GE(tiled.width(), 640);
    ASSERT_GE(tiled.height(), 480);

    int mismatches = 0;
    int worst = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (inFigures(x, y)) {
                continue;
            }
            const uint32_t ours = game.getPixel(x, y);
            const uint32_t theirs = tiled.getPixel(x, y);
            int off = 0;
            for (const int shift : {16, 8, 0}) {
                off = std::max(
                    off, std::abs(static_cast<int>((ours >> shift) & 0xFF) - over(theirs, shift)));
            }
            worst = std::max(worst, off);
            if (off > ROUNDING && ++mismatches <= 5) {
                ADD_FAILURE() << name << " at (" << x << ", " << y << "): ours " << std::hex << ours
                              << ", Tiled's " << theirs << " over the background";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << name << ": the largest difference is " << worst;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiledPlay,
                         ::testing::Values("flips", "tile_offset", "hidden_faded", "template",
                                           "two_tilesets", "image_layer"));

// The player made from a template plays where the object stands, and the ladder from another
// takes the template's class and width with its own height.
TEST(TiledPlayTemplate, APlayerFromATemplateIsPlaced) {
    const std::string trace = tempFile("template.jsonl");
    const GameRunResult run = runGame("--headless --frames 1 --map " +
                                      quoted(kDir + "template.tmx") + " --trace " + quoted(trace));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(trace);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    std::error_code ignored;
    std::filesystem::remove(trace, ignored);
    EXPECT_NE(line.find("\"player\":{\"x\":16,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"spawn\":{\"x\":16,\"y\":432,\"width\":132,\"height\":32}"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"ladders\":[{\"x\":208,\"y\":224,\"width\":16,\"height\":80}]"),
              std::string::npos)
        << line;
}

}  // namespace
