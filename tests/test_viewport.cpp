#include <gtest/gtest.h>

#include <string>

#include "platform/Renderer.h"
#include "platform/Window.h"

namespace {

struct ViewportCase {
    int windowW, windowH;
    int x, y, w, h;
    double scale;
};

class ViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportTest, LetterboxesTheGameImage) {
    const ViewportCase c = GetParam();
    const platform::Viewport v = platform::computeViewport(c.windowW, c.windowH, 640, 480);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.w, c.w);
    EXPECT_EQ(v.h, c.h);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
}

INSTANTIATE_TEST_SUITE_P(Windows, ViewportTest,
                         ::testing::Values(
                             // The window as opened: one game pixel per window pixel.
                             ViewportCase{640, 480, 0, 0, 640, 480, 1.0},
                             // Exactly twice the size: whole-number scale, no bars.
                             ViewportCase{1280, 960, 0, 0, 1280, 960, 2.0},
                             // Bigger but not twice: stays sharp at 1x, bars on all sides.
                             ViewportCase{800, 600, 80, 60, 640, 480, 1.0},
                             // Wide: bars left and right only.
                             ViewportCase{1000, 480, 180, 0, 640, 480, 1.0},
                             // Smaller than the game: fractional fit.
                             ViewportCase{320, 240, 0, 0, 320, 240, 0.5}),
                         [](const auto& info) {
                             return std::to_string(info.param.windowW) + "x" +
                                    std::to_string(info.param.windowH);
                         });

struct MappingCase {
    int windowW, windowH;
    double wx, wy;
    int gx, gy;
};

class WindowToGameTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(WindowToGameTest, MapsPointerToGamePixels) {
    const MappingCase c = GetParam();
    const platform::Viewport v = platform::computeViewport(c.windowW, c.windowH, 640, 480);
    const platform::GamePoint p = platform::windowToGame(v, c.wx, c.wy, 640, 480);
    EXPECT_EQ(p.x, c.gx) << "window " << c.windowW << "x" << c.windowH << " at " << c.wx << ","
                         << c.wy;
    EXPECT_EQ(p.y, c.gy) << "window " << c.windowW << "x" << c.windowH << " at " << c.wx << ","
                         << c.wy;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowToGameTest,
    ::testing::Values(
        MappingCase{640, 480, 100, 50, 100, 50}, MappingCase{640, 480, 639.9, 479.9, 639, 479},
        MappingCase{1280, 960, 2, 3, 1, 1}, MappingCase{1280, 960, 1279, 959, 639, 479},
        MappingCase{1280, 960, 641, 481, 320, 240},
        // Inside the picture, offset by the bars.
        MappingCase{800, 600, 80, 60, 0, 0}, MappingCase{800, 600, 400, 300, 320, 240},
        // Over the bars: clamped to the nearest edge of the picture.
        MappingCase{800, 600, 10, 10, 0, 0}, MappingCase{800, 600, 799, 599, 639, 479},
        MappingCase{1000, 480, 180, 0, 0, 0}, MappingCase{1000, 480, 500, 240, 320, 240},
        MappingCase{1000, 480, 999, 100, 639, 100}, MappingCase{1000, 480, 0, 470, 0, 470},
        MappingCase{320, 240, 160, 120, 320, 240}));

TEST(WindowToGame, NegativeWindowPositionsClampToZero) {
    const platform::Viewport v = platform::computeViewport(640, 480, 640, 480);
    const platform::GamePoint p = platform::windowToGame(v, -5, -7, 640, 480);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

}  // namespace
