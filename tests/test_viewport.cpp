#include <gtest/gtest.h>

#include <string>

#include "platform/Renderer.h"
#include "platform/Window.h"

namespace {

using platform::Scaling;

struct ViewportCase {
    int windowW, windowH;
    Scaling scaling;
    int x, y, w, h;
    double scale;
    int whole;    // the whole multiple enlarged to first
    bool smooth;  // then smoothly to w x h
};

class ViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportTest, FitsTheGameImage) {
    const ViewportCase c = GetParam();
    const platform::Viewport v =
        platform::computeViewport(c.windowW, c.windowH, 640, 480, c.scaling);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.w, c.w);
    EXPECT_EQ(v.h, c.h);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_EQ(v.whole, c.whole);
    EXPECT_EQ(v.smooth, c.smooth);
}

constexpr Scaling SHARP = Scaling::Sharp;
constexpr Scaling WHOLE = Scaling::Whole;

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewportTest,
    ::testing::Values(
        // The window as opened: one game pixel per window pixel, either way.
        ViewportCase{640, 480, SHARP, 0, 0, 640, 480, 1.0, 1, false},
        ViewportCase{640, 480, WHOLE, 0, 0, 640, 480, 1.0, 1, false},
        // Exactly twice and three times the size: whole-number scale, no bars.
        ViewportCase{1280, 960, SHARP, 0, 0, 1280, 960, 2.0, 2, false},
        ViewportCase{2560, 1440, SHARP, 320, 0, 1920, 1440, 3.0, 3, false},
        // A little over twice: the whole number still fills the window well.
        ViewportCase{1360, 1020, SHARP, 40, 30, 1280, 960, 2.0, 2, false},
        // 800 x 600: sharp fills it (2x, then smoothly down to 1.25); whole stays 1x with bars.
        ViewportCase{800, 600, SHARP, 0, 0, 800, 600, 1.25, 2, true},
        ViewportCase{800, 600, WHOLE, 80, 60, 640, 480, 1.0, 1, false},
        // Wide screens: bars left and right only once the height is filled.
        ViewportCase{1366, 768, SHARP, 171, 0, 1024, 768, 1.6, 2, true},
        ViewportCase{1366, 768, WHOLE, 363, 144, 640, 480, 1.0, 1, false},
        ViewportCase{1280, 720, SHARP, 160, 0, 960, 720, 1.5, 2, true},
        // 1080p: three times first, then smoothly down to the full height.
        ViewportCase{1920, 1080, SHARP, 240, 0, 1440, 1080, 2.25, 3, true},
        ViewportCase{1920, 1080, WHOLE, 320, 60, 1280, 960, 2.0, 2, false},
        // 4K: five times, then smoothly down.
        ViewportCase{3840, 2160, SHARP, 480, 0, 2880, 2160, 4.5, 5, true},
        ViewportCase{3840, 2160, WHOLE, 640, 120, 2560, 1920, 4.0, 4, false},
        // A portrait screen: bars above and below only.
        ViewportCase{1080, 1920, SHARP, 0, 555, 1080, 810, 1.6875, 2, true},
        ViewportCase{1080, 1920, WHOLE, 220, 720, 640, 480, 1.0, 1, false},
        // Smaller than the game: shrunk to fit, smoothly or not.
        ViewportCase{320, 240, SHARP, 0, 0, 320, 240, 0.5, 1, true},
        ViewportCase{320, 240, WHOLE, 0, 0, 320, 240, 0.5, 1, false}),
    [](const auto& p) {
        return std::to_string(p.param.windowW) + "x" + std::to_string(p.param.windowH) +
               (p.param.scaling == SHARP ? "Sharp" : "Whole");
    });

struct MappingCase {
    int windowW, windowH;
    Scaling scaling;
    double wx, wy;
    int gx, gy;
};

class WindowToGameTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(WindowToGameTest, MapsPointerToGamePixels) {
    const MappingCase c = GetParam();
    const platform::Viewport v =
        platform::computeViewport(c.windowW, c.windowH, 640, 480, c.scaling);
    const platform::GamePoint p = platform::windowToGame(v, c.wx, c.wy, 640, 480);
    EXPECT_EQ(p.x, c.gx) << "window " << c.windowW << "x" << c.windowH << " at " << c.wx << ","
                         << c.wy;
    EXPECT_EQ(p.y, c.gy) << "window " << c.windowW << "x" << c.windowH << " at " << c.wx << ","
                         << c.wy;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowToGameTest,
    ::testing::Values(MappingCase{640, 480, SHARP, 100, 50, 100, 50},
                      MappingCase{640, 480, SHARP, 639.9, 479.9, 639, 479},
                      MappingCase{1280, 960, SHARP, 2, 3, 1, 1},
                      MappingCase{1280, 960, SHARP, 1279, 959, 639, 479},
                      MappingCase{1280, 960, SHARP, 641, 481, 320, 240},
                      // Sharp at 1.25: every window pixel of a game pixel's 1.25 lands on it.
                      MappingCase{800, 600, SHARP, 0, 0, 0, 0},
                      MappingCase{800, 600, SHARP, 400, 300, 320, 240},
                      MappingCase{800, 600, SHARP, 401.2, 301.2, 320, 240},
                      MappingCase{800, 600, SHARP, 401.25, 301.25, 321, 241},
                      MappingCase{800, 600, SHARP, 799, 599, 639, 479},
                      // Whole-number only: inside the picture, offset by the bars, and over the
                      // bars clamped to the nearest edge of the picture.
                      MappingCase{800, 600, WHOLE, 80, 60, 0, 0},
                      MappingCase{800, 600, WHOLE, 400, 300, 320, 240},
                      MappingCase{800, 600, WHOLE, 10, 10, 0, 0},
                      MappingCase{800, 600, WHOLE, 799, 599, 639, 479},
                      // 1366 x 768 sharp: bars left and right of a 1024 x 768 picture at 1.6.
                      MappingCase{1366, 768, SHARP, 171, 0, 0, 0},
                      MappingCase{1366, 768, SHARP, 683, 384, 320, 240},
                      MappingCase{1366, 768, SHARP, 1194, 767, 639, 479},
                      MappingCase{1366, 768, SHARP, 10, 100, 0, 62},
                      MappingCase{1366, 768, SHARP, 1360, 100, 639, 62},
                      MappingCase{320, 240, SHARP, 160, 120, 320, 240}));

TEST(WindowToGame, NegativeWindowPositionsClampToZero) {
    const platform::Viewport v = platform::computeViewport(640, 480, 640, 480);
    const platform::GamePoint p = platform::windowToGame(v, -5, -7, 640, 480);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

}  // namespace
