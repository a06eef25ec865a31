/*
 * Creates short texts with PixelText::create and judges them both by their fields and by the
 * pixels they leave on the screen. The tests that look at the screen add the texts to FlxG::state,
 * step the harness so that they are drawn, and then scan windows of the screenshot with litPixels
 * and allLitAre. Both helpers take opaque black as the background, so they suit only a screen
 * cleared to that colour. The rim test goes another way: it draws straight to FlxG::renderer over
 * its own picture and compares whole images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/text/FlxBitmapFont.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/screens/PixelText.h"
#include "platform/Image.h"
#include "platform/Renderer.h"
#include "support/Harness.h"

using flixel::FlxBitmapText;
using flixel::FlxG;
using velmoor::PixelText;

namespace {

constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// The edges start inverted, so the first lit pixel replaces all four: a single one at (5, 7) gives
// left 5, top 7, right 6, bottom 8. With nothing lit they keep their starting values and mean
// nothing, so check empty() before reading them.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom exclusive
    int lit = 0;
    bool empty() const { return lit == 0; }
};

// Where the picture differs from the black screen, inside the given window.
Box litPixels(const platform::Image& shot, int x0, int y0, int w, int h) {
    Box b;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (shot.getPixel(x, y) != BLACK) {
                ++b.lit;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
        }
    }
    return b;
}

// Every lit pixel of the window has this one colour.
bool allLitAre(const platform::Image& shot, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = shot.getPixel(x, y);
            // A window that is black throughout passes as well, so a true result does not show
            // that any text was drawn.
            if (p != BLACK && p != colour) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(PixelText, EmptyAndNullTextsAreValidAndShowTextSetLater) {
    Harness h;
    FlxBitmapText* empty = PixelText::create("", 10, 10);
    // The cast fixes the argument's type as const char*, so this is a null C string and not some
    // other overload.
    FlxBitmapText* none = PixelText::create(static_cast<const char*>(nullptr), 10, 100);
    for (FlxBitmapText* t : {empty, none}) {
        ASSERT_NE(t, nullptr);
        // Null ends up as the same empty string, so both texts must pass the same checks.
        EXPECT_EQ(t->text, "");
        EXPECT_EQ(t->numLines(), 0);
        EXPECT_EQ(t->textWidth(), 0);
        EXPECT_DOUBLE_EQ(t->width, 0);
        EXPECT_DOUBLE_EQ(t->height, 0);
        FlxG::state->add(t);
    }
    h.step();
    platform::Image shot = h.screenshot();
    EXPECT_TRUE(litPixels(shot, 0, 0, 640, 480).empty()) << "an empty text draws nothing";

    empty->text = "Later";
    none->text = "Later";
    h.step();
    shot = h.screenshot();
    // The texts sit at y 10 and y 100, so a split at row 50 puts each in its own window; 50 + 430
    // covers the rest of the 480 rows.
    const Box a = litPixels(shot, 0, 0, 640, 50);
    const Box b = litPixels(shot, 0, 50, 640, 430);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.lit, b.lit) << "both texts now show the same word";
    EXPECT_GE(a.left, 10);
    EXPECT_GE(b.top, 100);
    // The width was 0 at creation. The hitbox is refreshed by hand before it is read, so nothing
    // is promised about the width right after a change of text.
    empty->updateHitbox();
    EXPECT_GT(empty->width, 0);
}

TEST(PixelText, BackIsWhiteAtTheFontsNaturalSizeAtTheOrigin) {
    Harness h;
    FlxBitmapText* t = PixelText::create("Back");
    EXPECT_EQ(t->text, "Back");
    EXPECT_DOUBLE_EQ(t->x, 0);
    EXPECT_DOUBLE_EQ(t->y, 0);
    EXPECT_EQ(t->font, flixel::FlxBitmapFont::getDefaultFont());
    EXPECT_TRUE(t->useTextColor);
    EXPECT_EQ(t->textColor, WHITE);
    EXPECT_FALSE(t->antialiasing);
    EXPECT_TRUE(t->autoSize);
    EXPECT_DOUBLE_EQ(t->scale.x, 1);
    EXPECT_DOUBLE_EQ(t->scale.y, 1);
    EXPECT_EQ(t->numLines(), 1);
    EXPECT_GT(t->textWidth(), 0);
    EXPECT_DOUBLE_EQ(t->width, t->textWidth());
    EXPECT_DOUBLE_EQ(t->height, t->textHeight());

    FlxG::state->add(t);
    h.step();
    const platform::Image shot = h.screenshot();
    const Box drawn = litPixels(shot, 0, 0, 640, 480);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(allLitAre(shot, 0, 0, 640, 480, WHITE));
    // The glyphs stay inside the measured box, and fill it across.
    EXPECT_EQ(drawn.left, 0);
    EXPECT_GE(drawn.top, 0);
    EXPECT_LE(drawn.right, static_cast<int>(t->width));
    // drawn.right is exclusive and may equal the width. One blank column is allowed at the end: a
    // width of 24 accepts 23 or 24.
    EXPECT_GE(drawn.right, static_cast<int>(t->width) - 1);
    EXPECT_LE(drawn.bottom, static_cast<int>(t->height));
}

TEST(PixelText, ScaleMakesEveryGlyphPixelAHardBlock) {
    Harness h;
    // This text stays on screen at scale 1 for the whole test, as the reference that each bigger
    // one is compared with.
    FlxBitmapText* one = PixelText::create("Move/Climb", 0, 0, 1);
    FlxG::state->add(one);
    for (int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        FlxBitmapText* big = PixelText::create("Move/Climb", 0, 100, scale);
        EXPECT_DOUBLE_EQ(big->scale.x, scale);
        EXPECT_DOUBLE_EQ(big->scale.y, scale);
        EXPECT_DOUBLE_EQ(big->width, one->width * scale);
        EXPECT_DOUBLE_EQ(big->height, one->height * scale);
        FlxG::state->add(big);
        h.step();
        const platform::Image shot = h.screenshot();
        const int w = static_cast<int>(one->width);
        const int hgt = static_cast<int>(one->height);
        int mismatches = 0;
        for (int y = 0; y < hgt * scale; ++y) {
            for (int x = 0; x < w * scale; ++x) {
                // Integer division leads each big pixel back to its source: at scale 3, offset (7,
                // 4) inside the big text must match pixel (2, 1) of the small one.
                if (shot.getPixel(x, 100 + y) != shot.getPixel(x / scale, y / scale)) {
                    ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "each pixel of the small text is a block of the big one";
        EXPECT_TRUE(allLitAre(shot, 0, 100, 640, 380, WHITE)) << "no smoothed edge colours";
        EXPECT_TRUE(litPixels(shot, w * scale, 100, 640 - w * scale, 380).empty());
        // Both big texts stand at y 100, so the first must be gone before the next is drawn there.
        big->kill();
    }
}

TEST(PixelText, TwoTextsRecolourIndependently) {
    Harness h;
    FlxBitmapText* red = PixelText::create("Enter", 20, 20);
    FlxBitmapText* white = PixelText::create("Enter", 20, 60);
    ASSERT_NE(red, white);
    red->textColor = 0xFFFF0000;
    EXPECT_EQ(white->textColor, WHITE);
    FlxG::state->add(red);
    FlxG::state->add(white);
    h.step();
    const platform::Image shot = h.screenshot();
    ASSERT_FALSE(litPixels(shot, 0, 0, 640, 50).empty());
    ASSERT_FALSE(litPixels(shot, 0, 50, 640, 430).empty());
    // The red text starts at y 20 and must end above row 50, or its pixels would fail the white
    // check of the lower window.
    EXPECT_TRUE(allLitAre(shot, 0, 0, 640, 50, 0xFFFF0000));
    EXPECT_TRUE(allLitAre(shot, 0, 50, 640, 430, WHITE));
}

TEST(PixelText, PositionAndScaleAreTheGivenOnes) {
    Harness h;
    struct Case {
        double x, y;
        int scale;
    };
    // The places include negative, fractional and nearly off-screen ones, which must be kept
    // without rounding or clamping. Only fields are read, so no step is needed.
    for (const Case& c : {Case{8, 36, 2}, Case{-4.5, 0.25, 1}, Case{600, 470, 4}}) {
        FlxBitmapText* t = PixelText::create("Aim", c.x, c.y, c.scale);
        EXPECT_DOUBLE_EQ(t->x, c.x);
        EXPECT_DOUBLE_EQ(t->y, c.y);
        // textWidth() does not include the scale, while width does.
        EXPECT_DOUBLE_EQ(t->width, t->textWidth() * c.scale);
        EXPECT_DOUBLE_EQ(t->height, t->textHeight() * c.scale);
    }
}

// The rim drawn in one go, where it is, must leave every pixel as the nine draws it stands for
// (the text eight times in the rim's colour around itself, then the text) do: over a varied
// picture, for scales, colours, alphas, places (half pixels, the image's edges, a clip) and texts.
TEST(PixelText, RimLooksExactlyAsNineDrawsOfTheText) {
    Harness h;
    platform::Renderer& r = *FlxG::renderer;
    struct Case {
        const char* text;
        int scale;
        uint32_t textColor;
        uint32_t rim;
        double alpha;
        double x, y;
        int clip[4];  // x, y, w, h; w 0: none
    };
    // The rim reaches one scale step beyond the text, so "!" at x -1 and scale 2 begins at -3, off
    // the picture. Where alpha or a colour is below full, the overlapping copies make it matter
    // how many of them cover a pixel.
    const Case cases[] = {
        {"The crown is yours", 2, 0xFFF6EED8, PixelText::RIM_COLOR, 1.0, 100, 200, {0, 0, 0, 0}},
        {"!", 2, 0xFFFFD84A, PixelText::RIM_COLOR, 1.0, 300.4, 120.6, {0, 0, 0, 0}},
        {"!", 2, 0xFFFFD84A, PixelText::RIM_COLOR, 1.0, -1, 5, {0, 0, 0, 0}},
        {"edge", 2, 0xFFFFFFFF, 0xFF000000, 1.0, 600, 470, {0, 0, 0, 0}},
        {"clip", 2, 0xFFF6EED8, PixelText::RIM_COLOR, 1.0, 50, 50, {60, 40, 30, 40}},
        {"clip", 2, 0xFFF6EED8, PixelText::RIM_COLOR, 1.0, 50, 50, {0, 0, 320, 240}},
        {"two\nlines", 4, 0xFF20E020, 0xFF401010, 1.0, 10, 10, {0, 0, 0, 0}},
        {"odd", 3, 0xFFF6EED8, PixelText::RIM_COLOR, 1.0, 200, 300, {0, 0, 0, 0}},
        {"one", 1, 0xFFF6EED8, PixelText::RIM_COLOR, 1.0, 200, 300, {0, 0, 0, 0}},
        {"fade", 2, 0xFFF6EED8, PixelText::RIM_COLOR, 0.5, 200, 300, {0, 0, 0, 0}},
        {"glass", 2, 0x80F6EED8, PixelText::RIM_COLOR, 1.0, 200, 300, {0, 0, 0, 0}},
        {"rim glass", 2, 0xFFF6EED8, 0x801A1420, 1.0, 200, 300, {0, 0, 0, 0}},
        {"white", 2, 0xFFFFFFFF, 0xFFFFFFFF, 1.0, 400, 100, {0, 0, 0, 0}},
    };
    auto background = [&] {
        // The clip of the previous drawing must go first, so that the repaint reaches the whole
        // picture.
        r.setClip(0, 0, 0, 0);
        r.clear(0xFF3060A0);
        r.fillRect(0, 0, 640, 240, 0x80E0C040);
        r.fillRect(90, 180, 300, 60, 0x40102030);
        r.fillRect(595, 400, 45, 80, 0xC0FF00FF);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FlxBitmapText* t = PixelText::create(c.text, c.x, c.y, c.scale);
        t->textColor = c.textColor;
        t->alpha = c.alpha;
        // Twice each way: the second time draws what was kept.
        platform::Image rimmed;
        for (int round = 0; round < 2; ++round) {
            background();
            // Set only after background(), which resets the clip.
            r.setClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
            t->drawWithRim(c.rim);
            // Each round overwrites the last, so the picture compared below is the one from the
            // second round.
            rimmed = r.readPixels();
        }
        background();
        r.setClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        const uint32_t own = t->textColor;
        t->textColor = c.rim;
        const int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        for (const auto& [dx, dy] : around) {
            // Offsets are whole scale steps from the case's own place: x 100 at scale 2 gives 98,
            // 100 and 102.
            t->x = c.x + dx * c.scale;
            t->y = c.y + dy * c.scale;
            t->draw();
        }
        t->x = c.x;
        t->y = c.y;
        t->textColor = own;
        // The text in its own colour comes last, so that it lies over the eight rim copies.
        t->draw();
        const platform::Image nine = r.readPixels();
        r.setClip(0, 0, 0, 0);
        EXPECT_TRUE(rimmed == nine);
        // Rules out two readbacks that agree only because both hold nothing but the clear colour.
        EXPECT_FALSE(rimmed == platform::Image(640, 480, false, 0xFF3060A0));
    }
}
