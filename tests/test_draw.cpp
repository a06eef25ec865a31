// Drawing sprites offscreen: where every pixel of a frame lands for position, offset, scroll,
// scroll factor, origin, scale (mirrored too) and rotation; frames, tint, alpha, shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/math/FlxAngle.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxDrawClip.h"
#include "support/SpriteWorld.h"

using flixel::FlxG;
using flixel::FlxSprite;

namespace {

// The tests count a pixel as painted when it differs from this value, so no test picture drawn
// over it may use opaque black where it is meant to show.
constexpr uint32_t BACKGROUND = 0xFF000000;

// A w x h image in which every pixel has its own colour.
uint32_t pixelColour(int px, int py) {
    // The column goes into red and the row into green, in steps of 36 from 20, so pixel (2, 1)
    // gets red 92 and green 56. In row 7, which the 2 x 8 case has, 7 * 36 + 20 = 272 carries one
    // bit into red and leaves green at 16; the colours still all differ. Blue stays at 0x55, so no
    // pixel can equal BACKGROUND.
    return 0xFF000000u | static_cast<uint32_t>(px * 36 + 20) << 16 |
           static_cast<uint32_t>(py * 36 + 20) << 8 | 0x55u;
}
platform::Image uniqueImage(int w, int h) {
    platform::Image image(w, h, true, 0);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            image.setPixel(px, py, pixelColour(px, py));
        }
    }
    return image;
}

// The rows of the table fill these fields by position, so a field added or moved here shifts the
// meaning of every row. Scales must be whole numbers and angles quarter turns, because the test
// expects each source pixel to cover a whole number of screen pixels.
struct DrawCase {
    const char* name;
    int w, h;               // image size
    double x, y;            // position
    double offX, offY;      // offset
    double orgX, orgY;      // origin (NAN: the frame centre)
    double scaleX, scaleY;  // scale
    double angle;           // degrees, clockwise
    double scrollX, scrollY, factorX, factorY;
};

class DrawTest : public SpriteWorld, public ::testing::WithParamInterface<DrawCase> {
  protected:
    // Clears before the one draw and reads back after it, so the picture holds this sprite alone
    // and the count of painted pixels can be exact.
    platform::Image render(FlxSprite& s) {
        renderer().clear(BACKGROUND);
        s.draw();
        return renderer().readPixels();
    }
};

// The rule: the frame's pixel p (its centre, relative to the frame's top-left) lands on screen
// at (x - offset - scroll * scrollFactor) + origin + R(angle) S(scale) (p - origin).
TEST_P(DrawTest, EveryPixelLandsWhereTheRuleSays) {
    const DrawCase c = GetParam();
    addImage("draw-test/unique.png", uniqueImage(c.w, c.h));
    FlxSprite s(c.x, c.y, "draw-test/unique.png");
    s.offset.set(c.offX, c.offY);
    // Only orgX is looked at: with NAN there, orgY is ignored and the origin stays where loading
    // the image put it, at the frame's centre, (2.5, 1.5) for a 5 x 3 image.
    if (!std::isnan(c.orgX)) {
        s.origin.set(c.orgX, c.orgY);
    }
    s.scale.set(c.scaleX, c.scaleY);
    s.angle = c.angle;
    s.scrollFactor.set(c.factorX, c.factorY);
    camera().scroll.set(c.scrollX, c.scrollY);
    const platform::Image img = render(s);

    const double r = c.angle * flixel::FlxAngle::TO_RAD;
    // The cosine of 90 degrees comes out as a tiny remainder rather than 0. Rounding to nine
    // places makes quarter turns exactly 0, 1 or -1, so that noise cannot tip a value over a pixel
    // edge when it is floored below.
    const double cs = std::round(std::cos(r) * 1e9) / 1e9;
    const double sn = std::round(std::sin(r) * 1e9) / 1e9;
    // Scroll is weighted by the factor before it is taken off: half_parallax gives 400 - 250 * 0.5
    // = 275, and a factor of 0 leaves the sprite fixed on the screen.
    const double baseX = c.x - c.offX - c.scrollX * c.factorX;
    const double baseY = c.y - c.offY - c.scrollY * c.factorY;
    for (int py = 0; py < c.h; ++py) {
        for (int px = 0; px < c.w; ++px) {
            // Every screen pixel covered by this source pixel: sample its |scale| sub-pixels.
            for (int sy = 0; sy < std::abs(c.scaleY); ++sy) {
                for (int sx = 0; sx < std::abs(c.scaleX); ++sx) {
                    // One sample for each screen pixel the source pixel is stretched over, taken
                    // at the middle of its share: at scale 3 they are px + 1/6, px + 1/2 and px +
                    // 5/6. The size of the scale sets the number of samples; its sign comes in
                    // only with dx and dy, which mirrors them about the origin. At scale -2 about
                    // the corner, pixel 0 lands on columns 99 and 98 for x = 100.
                    const double ux = px + (sx + 0.5) / std::abs(c.scaleX);
                    const double uy = py + (sy + 0.5) / std::abs(c.scaleY);
                    const double dx = (ux - s.origin.x) * c.scaleX;
                    const double dy = (uy - s.origin.y) * c.scaleY;
                    const double screenX = baseX + s.origin.x + cs * dx - sn * dy;
                    const double screenY = baseY + s.origin.y + sn * dx + cs * dy;
                    // Flooring the place of a pixel's centre amounts to rounding the sprite's
                    // position. At x = 100.3 the first column's centre is at 100.8 and lands on
                    // 100; at 100.7 it is at 101.2 and lands on 101. A y of 50.5 gives exactly
                    // 51.0, so a half goes down the screen, to row 51.
                    const int ix = static_cast<int>(std::floor(screenX));
                    const int iy = static_cast<int>(std::floor(screenY));
                    ASSERT_EQ(img.getPixel(ix, iy), pixelColour(px, py))
                        << c.name << ": source " << px << "," << py << " expected at " << ix << ","
                        << iy;
                }
            }
        }
    }
    // And nothing else was drawn.
    int painted = 0;
    for (int yy = 0; yy < img.height(); ++yy) {
        for (int xx = 0; xx < img.width(); ++xx) {
            // The comparison adds 1 for each pixel that is not background. The loops above have
            // already found every expected pixel, so an equal total leaves no room for a stray
            // one: scaled_about_centre must give 5 * 3 * 2 * 3 = 90.
            painted += img.getPixel(xx, yy) != BACKGROUND;
        }
    }
    EXPECT_EQ(painted, static_cast<int>(c.w * c.h * std::abs(c.scaleX * c.scaleY))) << c.name;
}

// For a traced row take bridge_pivot_minus_90: a 2 x 8 image at (100, 50) turned about (1, 7) has
// its pivot at (101, 57) on screen. The turn lays the seven rows above the pivot out to the left,
// so it fills columns 94 to 101 and rows 56 to 57. The names become part of the test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Placements, DrawTest,
    ::testing::Values(
        DrawCase{"plain", 5, 3, 100, 50, 0, 0, NAN, 0, 1, 1, 0, 0, 0, 1, 1},
        DrawCase{"fractional_down", 5, 3, 100.3, 50.2, 0, 0, NAN, 0, 1, 1, 0, 0, 0, 1, 1},
        DrawCase{"fractional_up", 5, 3, 100.7, 50.5, 0, 0, NAN, 0, 1, 1, 0, 0, 0, 1, 1},
        DrawCase{"offset", 5, 3, 100, 50, 7, 1, NAN, 0, 1, 1, 0, 0, 0, 1, 1},
        DrawCase{"scrolled", 5, 3, 400, 300, 0, 0, NAN, 0, 1, 1, 0, 250, 120, 1, 1},
        DrawCase{"half_parallax", 5, 3, 400, 300, 0, 0, NAN, 0, 1, 1, 0, 250, 120, 0.5, 1},
        DrawCase{"fixed_on_screen", 5, 3, 40, 30, 0, 0, NAN, 0, 1, 1, 0, 250, 120, 0, 0},
        DrawCase{"mirrored_about_corner", 5, 3, 100, 50, 0, 0, 0, 0, -1, 1, 0, 0, 0, 1, 1},
        DrawCase{"mirrored_about_centre", 5, 3, 100, 50, 0, 0, NAN, 0, -1, 1, 0, 0, 0, 1, 1},
        DrawCase{"upside_down", 5, 3, 100, 50, 0, 0, NAN, 0, 1, -1, 0, 0, 0, 1, 1},
        DrawCase{"scaled_about_centre", 5, 3, 100, 50, 0, 0, NAN, 0, 2, 3, 0, 0, 0, 1, 1},
        DrawCase{"scaled_about_corner", 5, 3, 100, 50, 0, 0, 0, 0, 3, 2, 0, 0, 0, 1, 1},
        DrawCase{"mirrored_scaled_corner", 5, 3, 100, 50, 0, 0, 0, 0, -2, 1, 0, 0, 0, 1, 1},
        DrawCase{"turned_90", 5, 3, 100, 50, 0, 0, NAN, 0, 1, 1, 90, 0, 0, 1, 1},
        DrawCase{"turned_180", 5, 3, 100, 50, 0, 0, NAN, 0, 1, 1, 180, 0, 0, 1, 1},
        DrawCase{"turned_minus_90", 4, 6, 100, 50, 0, 0, NAN, 0, 1, 1, -90, 0, 0, 1, 1},
        DrawCase{"bridge_pivot_minus_90", 2, 8, 100, 50, 0, 0, 1, 7, 1, 1, -90, 0, 0, 1, 1},
        DrawCase{"mirrored_turned_90", 5, 3, 100, 50, 0, 0, NAN, 0, -1, 1, 90, 0, 0, 1, 1},
        DrawCase{"scaled_turned_corner", 4, 2, 100, 50, 0, 0, 0, 0, 2, 2, 90, 0, 0, 1, 1}),
    [](const ::testing::TestParamInfo<DrawCase>& p) { return std::string(p.param.name); });

class SpriteDrawTest : public SpriteWorld {
  protected:
    // Every call starts from a cleared screen, so a test can change the sprite and render again in
    // a loop without seeing what an earlier pass drew.
    platform::Image render(FlxSprite& s) {
        renderer().clear(BACKGROUND);
        s.draw();
        return renderer().readPixels();
    }
};

TEST_F(SpriteDrawTest, TheDrawbridgeTurnedAQuarterCoversItsFlattenedBox) {
    // A 16 x 96 bridge at (200, 100) turned -90 about (w/2, h - w/2) covers exactly the box
    // (x - 80, y + 80, 96, 16) that it flattens to.
    addImage("draw-test/bridge.png", platform::Image(16, 96, true, 0xFFAA7733));
    FlxSprite bridge(200, 100, "draw-test/bridge.png");
    // The pivot (8, 88) is at (208, 188) on screen. The image reaches 88 up and 8 down from it,
    // and the turn makes that 88 left and 8 right, columns 120 to 215. Its 8 to either side become
    // rows 180 to 195.
    bridge.origin.set(8, 96 - 8);
    bridge.angle = -90;
    const platform::Image img = render(bridge);
    // The window is wider than the box and also takes in the place of the unturned bridge, columns
    // 200 to 215 from row 100, so a draw that ignored the angle would fail here.
    for (int yy = 60; yy < 220; ++yy) {
        for (int xx = 100; xx < 240; ++xx) {
            const bool inside = xx >= 120 && xx < 216 && yy >= 180 && yy < 196;
            ASSERT_EQ(img.getPixel(xx, yy) != BACKGROUND, inside) << xx << "," << yy;
        }
    }
}

TEST_F(SpriteDrawTest, ADoorScaledAboutItsCornerGrowsRightOrMirrorsLeft) {
    addImage("draw-test/door.png", platform::Image(20, 8, true, 0xFF00AAFF));
    FlxSprite door(300, 40, "draw-test/door.png");
    // Set after the image is loaded, since loading centres the origin. With the corner as pivot
    // the left edge stays at 300 for positive scales: 20 * 0.2 = 4 gives columns 300 to 303. A
    // negative scale swings the door over that edge, so -0.5 gives 290 to 299.
    door.origin.set(0, 0);
    struct Case {
        double scale;
        int left, right;  // painted columns [left, right)
    } cases[] = {{0.2, 300, 304}, {1.2, 300, 324}, {-0.5, 290, 300}, {-1.0, 280, 300}};
    for (const Case& c : cases) {
        door.scale.x = c.scale;
        const platform::Image img = render(door);
        for (int xx = 270; xx < 330; ++xx) {
            const bool inside = xx >= c.left && xx < c.right;
            ASSERT_EQ(img.getPixel(xx, 44) != BACKGROUND, inside) << c.scale << " at " << xx;
        }
        // The door is 8 high at y = 40, so rows 40 and 47 are its first and last, and 39 and 48
        // lie just outside. Only the x scale changes, so these rows hold for every case.
        EXPECT_EQ(img.getPixel(c.left, 39), BACKGROUND);
        EXPECT_NE(img.getPixel(c.left, 40), BACKGROUND);
        EXPECT_NE(img.getPixel(c.left, 47), BACKGROUND);
        EXPECT_EQ(img.getPixel(c.left, 48), BACKGROUND);
    }
}

TEST_F(SpriteDrawTest, SheetsAreCutLeftToRightThenTopToBottom) {
    const std::vector<uint32_t> colours = {0xFF110000, 0xFF220000, 0xFF330000,
                                           0xFF440000, 0xFF550000, 0xFF660000};
    // Three columns by two rows of 4 x 5 frames make a 12 x 10 image. Frame 3 is therefore the
    // first one of the second row, which tells this cutting order from one that runs down the
    // columns.
    addImage("draw-test/sheet.png", frameSheet(3, 2, 4, 5, colours));
    FlxSprite s(10, 10);
    s.loadGraphic("draw-test/sheet.png", true, 4, 5);
    EXPECT_EQ(s.numFrames(), 6);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 5);
    EXPECT_EQ(s.origin, flixel::FlxPoint(2, 2.5));
    for (int k = 0; k < 6; ++k) {
        s.setFrame(k);
        const platform::Image img = render(s);
        // These are the first and last pixels of the 4 x 5 frame. Column 14, checked next, is the
        // first one past it and would show the neighbouring frame if the cut were too wide.
        EXPECT_EQ(img.getPixel(10, 10), colours[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(img.getPixel(13, 14), colours[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(img.getPixel(14, 10), BACKGROUND) << k;
    }
    // An animation frame the sheet does not have shows nothing.
    s.animation.add("beyond", {0, 9}, 60, false);
    s.animation.play("beyond");
    // One update of 1/60 s at 60 frames a second moves the animation from its first entry, 0, to
    // its second, 9. The sheet ends at frame 5, yet frame() still reports 9; only the drawing
    // comes out empty.
    s.update(1.0 / 60);
    EXPECT_EQ(s.frame(), 9);
    EXPECT_EQ(render(s).getPixel(10, 10), BACKGROUND);
}

TEST_F(SpriteDrawTest, AnImageSmallerThanOneFrameIsAnAssetError) {
    addImage("draw-test/small.png", platform::Image(8, 8, true, 0xFFFFFFFF));
    // The cases are too large both ways, too high only, and too wide only. In the last the height
    // 0 is replaced by the image's 8 before the message is made, so it names a 9x8 frame.
    struct Case {
        int fw, fh;
        const char* message;
    } cases[] = {
        {16, 16, "draw-test/small.png: image is 8x8, smaller than one 16x16 frame"},
        {4, 9, "draw-test/small.png: image is 8x8, smaller than one 4x9 frame"},
        {9, 0, "draw-test/small.png: image is 8x8, smaller than one 9x8 frame"},
    };
    for (const Case& c : cases) {
        FlxSprite s;
        try {
            s.loadGraphic("draw-test/small.png", true, c.fw, c.fh);
            // Reached only when the load did not throw. ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << "no error for " << c.fw << "x" << c.fh;
        } catch (const flixel::AssetError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.path(), "draw-test/small.png");
        }
        EXPECT_EQ(s.graphic(), nullptr) << "left without a graphic";
    }
    FlxSprite ok;
    ok.loadGraphic("draw-test/small.png", true, 4, 0);  // height 0: the image's height
    EXPECT_EQ(ok.numFrames(), 2);
    EXPECT_EQ(ok.frameHeight, 8);
}

TEST_F(SpriteDrawTest, WholeImageAndMadeGraphicsSetTheHitboxAndCentreOrigin) {
    addImage("draw-test/whole.png", platform::Image(30, 10, true, 0xFF123456));
    FlxSprite whole(5, 6, "draw-test/whole.png");
    EXPECT_EQ(whole.width, 30);
    EXPECT_EQ(whole.height, 10);
    EXPECT_EQ(whole.origin, flixel::FlxPoint(15, 5));
    EXPECT_EQ(whole.numFrames(), 1);
    FlxSprite box(20, 30);
    box.makeGraphic(6, 4, 0xFF00FF00);
    EXPECT_EQ(box.width, 6);
    EXPECT_EQ(box.height, 4);
    const platform::Image img = render(box);
    EXPECT_EQ(img.getPixel(20, 30), 0xFF00FF00u);
    EXPECT_EQ(img.getPixel(25, 33), 0xFF00FF00u);
    EXPECT_EQ(img.getPixel(26, 33), BACKGROUND);
    FlxSprite same;
    same.makeGraphic(6, 4, 0xFF00FF00);
    // Equal size and colour give two sprites the very same graphic, so writing into its pixels
    // would change both. A sprite that means to edit its picture has to ask for a unique one, as
    // the next check does.
    EXPECT_EQ(same.graphic(), box.graphic()) << "cached by size and colour";
    FlxSprite unique;
    unique.makeGraphic(6, 4, 0xFF00FF00, true);
    EXPECT_NE(unique.graphic(), box.graphic());
}

TEST_F(SpriteDrawTest, HitboxHelpers) {
    FlxSprite s(100, 100);
    s.makeGraphic(20, 10, 0xFFFFFFFF);
    EXPECT_EQ(s.getMidpoint(), flixel::FlxPoint(110, 105));
    s.scale.set(-2, 0.5);
    // The box takes the size of the scale without its sign: 20 * 2 = 40 and 10 * 0.5 = 5. The
    // offset is half the difference between frame and box, (20 - 40) / 2 = -10 and (10 - 5) / 2 =
    // 2.5, which keeps the box centred on the drawn picture.
    s.updateHitbox();
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 5);
    EXPECT_EQ(s.offset, flixel::FlxPoint(-10, 2.5));
    s.setSize(10, 4);
    // The same halving from the frame size, now with a 10 x 4 box: (20 - 10) / 2 = 5 and (10 - 4)
    // / 2 = 3.
    s.centerOffsets();
    EXPECT_EQ(s.offset, flixel::FlxPoint(5, 3));
}

TEST_F(SpriteDrawTest, TintAlphaAndVisibility) {
    FlxSprite s(0, 0);
    s.makeGraphic(4, 4, 0xFFFFFFFF);
    s.color = 0xFF8000;
    EXPECT_EQ(render(s).getPixel(1, 1), 0xFFFF8000u);
    s.color = 0xFFFFFF;
    s.alpha = 0;
    EXPECT_EQ(render(s).getPixel(1, 1), BACKGROUND);
    s.alpha = 0.5;
    const uint32_t half = render(s).getPixel(1, 1);
    // Half of 255 over black is 127.5, and the tolerance of 2 allows for rounding of both the
    // alpha and the blend.
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2);
    // Alpha goes back to full first, so that only the visible flag can account for the empty
    // picture below.
    s.alpha = 1;
    s.visible = false;
    EXPECT_EQ(render(s).getPixel(1, 1), BACKGROUND);
}

// Pictures without a transparent pixel are copied rather than blended where that gives the same
// result. Whatever the picture and the draw, the pixels must come out as blending gives them: a
// see-through pixel shows the background, an opaque one covers it, and a faded draw mixes.
TEST_F(SpriteDrawTest, OpaqueAndSeeThroughPicturesLookTheSameAsBlended) {
    // A colour that is neither black nor white, so a see-through pixel copied by mistake would not
    // pass for background.
    constexpr uint32_t ground = 0xFF2050A0;
    struct Case {
        const char* name;
        uint32_t corner;  // pixel (0, 0) of an otherwise opaque white 8 x 8 picture
        float alpha;
        bool mirrored;
        double scale;
        uint32_t expectCorner;  // on screen, over `ground`
        uint32_t expectInside;  // pixel (3, 3)
    };
    const Case cases[] = {
        {"opaque", 0xFFFFFFFF, 1, false, 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"one see-through pixel", 0x00000000, 1, false, 1, ground, 0xFFFFFFFF},
        {"opaque, mirrored", 0xFFFFFFFF, 1, true, 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"opaque, twice the size", 0xFFFFFFFF, 1, false, 2, 0xFFFFFFFF, 0xFFFFFFFF},
        {"see-through, twice the size", 0x00000000, 1, false, 2, ground, 0xFFFFFFFF},
        {"opaque, faded to nothing", 0xFFFFFFFF, 0, false, 1, ground, ground},
    };
    for (const Case& c : cases) {
        platform::Image picture(8, 8, true, 0xFFFFFFFF);
        picture.setPixel(0, 0, c.corner);
        const std::string key = std::string("draw-test/") + c.name + ".png";
        flixel::FlxG::bitmap.add(picture, false, key);
        FlxSprite s(0, 0);
        s.loadGraphic(key);
        // With the corner as origin, scaling grows the picture to the right and down only. Pixel
        // (0, 0) stays at the screen's corner, and the first column past the picture is 8 * scale,
        // which is checked last.
        s.origin.set(0, 0);
        s.scale.set(c.scale, c.scale);
        s.alpha = c.alpha;
        renderer().clear(ground);
        s.draw();
        const platform::Image shot = renderer().readPixels();
        // Flipping reverses the columns within the 8 wide picture, so source column 0 is seen at
        // column 7. The mirrored case is drawn plain first and then flipped, and only the flipped
        // picture is judged.
        const int corner = c.mirrored ? 7 : 0;
        if (c.mirrored) {
            s.flipX = true;
            renderer().clear(ground);
            s.draw();
        }
        const platform::Image seen = c.mirrored ? renderer().readPixels() : shot;
        EXPECT_EQ(seen.getPixel(corner, 0), c.expectCorner) << c.name;
        EXPECT_EQ(seen.getPixel(3, 3), c.expectInside) << c.name;
        EXPECT_EQ(seen.getPixel(static_cast<int>(8 * c.scale), 3), ground) << c.name;
    }
    // A picture with a see-through border, partly off the left edge: the border leaves the
    // background as it was, the middle lands where it belongs.
    platform::Image framed(10, 10, true, 0x00000000);
    framed.fillRect(2, 3, 6, 4, 0xFFFF0000);
    flixel::FlxG::bitmap.add(framed, false, "draw-test/framed.png");
    for (const double x : {-3.0, 20.0}) {
        FlxSprite f(x, 5);
        f.loadGraphic("draw-test/framed.png");
        renderer().clear(ground);
        f.draw();
        const platform::Image seen = renderer().readPixels();
        const int left = static_cast<int>(x) + 2;
        // At x = -3 the red part starts at column -1, so only its columns 0 to 4 are on screen and
        // the scan must start at 0, as there is no pixel to read left of that. At x = 20 the scan
        // covers the whole 10 x 10 picture, border included.
        for (int px = std::max(0, left - 2); px < left + 8; ++px) {
            for (int py = 5; py < 15; ++py) {
                const bool red = px >= left && px < left + 6 && py >= 8 && py < 12;
                ASSERT_EQ(seen.getPixel(px, py), red ? 0xFFFF0000u : ground)
                    << "at " << x << ": " << px << "," << py;
            }
        }
    }

    // A large picture, see-through at the top and opaque below (as the mountains are), tinted
    // and partly above the screen: each row looks as a small picture of the same pixels does.
    platform::Image tall(160, 160, true, 0x00000000);
    tall.fillRect(0, 40, 160, 40, 0x80FF0000);
    tall.fillRect(0, 80, 160, 80, 0xFF3366CC);
    flixel::FlxG::bitmap.add(tall, false, "draw-test/tall.png");
    flixel::FlxG::bitmap.add(platform::Image(4, 4, true, 0x80FF0000), false, "draw-test/red.png");
    flixel::FlxG::bitmap.add(platform::Image(4, 4, true, 0xFF3366CC), false, "draw-test/blue.png");
    for (const uint32_t tint : {0xFFFFFFu, 0x80C040u}) {
        // Gives the expected colour by drawing a 4 x 4 picture of one colour with the same tint
        // over the same ground and reading a pixel inside it. The test thus needs no blending
        // formula of its own and cannot disagree with the renderer about rounding.
        auto small = [&](const char* key) {
            FlxSprite p(300, 300);
            p.loadGraphic(key);
            p.color = tint;
            renderer().clear(ground);
            p.draw();
            return renderer().readPixels().getPixel(301, 301);
        };
        const uint32_t red = small("draw-test/red.png");
        const uint32_t blue = small("draw-test/blue.png");
        FlxSprite t(10, -50);
        t.loadGraphic("draw-test/tall.png");
        t.color = tint;
        renderer().clear(ground);
        t.draw();
        const platform::Image seen = renderer().readPixels();
        for (int y = 0; y < 120; ++y) {
            // The picture starts 50 rows above the screen, so screen rows 0 to 29 show the
            // half-clear red, 30 to 109 the blue, and from 110 on the ground is bare again.
            const int row = y + 50;
            const uint32_t expected = row < 40    ? ground
                                      : row < 80  ? red
                                      : row < 160 ? blue
                                                  : ground;
            // Columns 10 and 169 are the first and last of the 160 wide picture, and 170 is the
            // first one beyond it.
            ASSERT_EQ(seen.getPixel(10, y), expected) << "row " << row << ", tint " << tint;
            ASSERT_EQ(seen.getPixel(169, y), expected) << "row " << row << ", tint " << tint;
            ASSERT_EQ(seen.getPixel(170, y), ground) << "row " << row;
        }
    }

    // Half faded: the background still shows through an opaque picture.
    flixel::FlxG::bitmap.add(platform::Image(8, 8, true, 0xFFFFFFFF), false, "draw-test/half.png");
    FlxSprite s(0, 0);
    s.loadGraphic("draw-test/half.png");
    s.alpha = 0.5;
    renderer().clear(0xFF000000);
    s.draw();
    const uint32_t half = renderer().readPixels().getPixel(3, 3);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2);
}

// A large see-through picture drawn where nothing has been drawn since the clear is copied from
// a version laid over the clear colour once; it must look exactly as blending it there does. A
// see-through fill of nothing first makes the same draw blend, for the reference.
TEST_F(SpriteDrawTest, ALargePictureOverTheClearColourLooksAsBlendingItDoes) {
    platform::Image picture(400, 400, true, 0x00000000);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The sum runs through every alpha from 0 to 255 many times over the picture, and the
            // colour changes from pixel to pixel too, so a difference in rounding between copying
            // and blending has many chances to show.
            const auto a = static_cast<uint32_t>((x * 7 + y * 3) % 256);
            picture.setPixel(
                x, y, (a << 24) | (static_cast<uint32_t>(x * 0x010305 + y * 0x070100) & 0xFFFFFFu));
        }
    }
    // The bottom quarter is opaque, so one picture has both kinds of area.
    picture.fillRect(0, 300, 400, 100, 0xFF336699);
    flixel::FlxG::bitmap.add(picture, false, "draw-test/wide.png");
    FlxSprite p(0, 0);
    p.loadGraphic("draw-test/wide.png");
    struct Case {
        const char* name;
        uint32_t ground;
        double x, y;
        bool banded;  // drawn in two bands, as the mountains are behind the castle
    };
    // The clear colour changes in the third case and changes back in the fourth, so a version laid
    // over an earlier colour must not be used for a later one. The same picture is used
    // throughout, which is what makes such a mix-up possible.
    const Case cases[] = {
        {"at the corner", 0xFF2050A0, 0, 0, false},
        {"moved, partly off screen", 0xFF2050A0, -37, 20, false},
        {"another clear colour", 0xFF804020, 15, -12, false},
        {"between pixels", 0xFF2050A0, 10.5, -3.25, false},
        {"between pixels, off the left", 0xFF2050A0, -20.75, 7.5, false},
        {"see-through clear colour", 0x40102030, 3, 4, false},
        {"in two bands", 0xFF2050A0, 5, 5, true},
    };
    for (const Case& c : cases) {
        p.setPosition(c.x, c.y);
        auto draw = [&] {
            if (!c.banded) {
                p.draw();
                return;
            }
            // The bands meet at row 60 and together fill the 640 x 480 screen. They must not
            // overlap: a see-through pixel drawn in both would be blended twice.
            for (const flixel::FlxRect& band :
                 {flixel::FlxRect(0, 0, 640, 60), flixel::FlxRect(0, 60, 640, 420)}) {
                // The clip object lives for one pass of the loop, so each draw is made under its
                // own band.
                const flixel::FlxDrawClip clip(band);
                p.draw();
            }
        };
        renderer().clear(c.ground);
        draw();
        const platform::Image copied = renderer().readPixels();
        renderer().clear(c.ground);
        // This has to come after the clear and before the draw. It changes no pixel, but it counts
        // as something drawn since the clear, and that alone sends the next draw down the blending
        // path.
        renderer().fillRect(0, 0, 640, 480, 0x00000000);
        draw();
        const platform::Image blended = renderer().readPixels();
        EXPECT_TRUE(copied == blended) << c.name;
        // Two empty screens would also be equal, so this makes sure that something was drawn. The
        // pixel looked at is about (150, 50) in the picture, where the alpha is (1050 + 150) % 256
        // = 176, well clear of invisible.
        EXPECT_NE(copied.getPixel(static_cast<int>(c.x) + 150, static_cast<int>(c.y) + 50),
                  c.ground)
            << c.name << ": the picture is drawn";
    }
}

TEST_F(SpriteDrawTest, TheCameraShakeMovesWhatIsDrawn) {
    FlxSprite s(100, 100);
    s.makeGraphic(1, 1, 0xFFFFFFFF);
    camera().shake(0.05, 1);
    bool displaced = false;
    for (int i = 0; i < 20; ++i) {
        camera().update(DT);
        // Read after the update and before the draw, so the expected place and the picture use the
        // same offset.
        const flixel::FlxPoint o = camera().shakeOffset();
        const platform::Image img = render(s);
        // The shaken place is rounded to the nearest pixel: an offset of 2.4 gives floor(102.9) =
        // 102. The sprite is a single pixel, so a rounding that differed would miss it altogether.
        const int ex = static_cast<int>(std::floor(100 + o.x + 0.5));
        const int ey = static_cast<int>(std::floor(100 + o.y + 0.5));
        ASSERT_EQ(img.getPixel(ex, ey), 0xFFFFFFFFu) << i;
        // Without this flag a shake whose offset stayed at zero would pass every check in the
        // loop.
        displaced = displaced || ex != 100 || ey != 100;
    }
    EXPECT_TRUE(displaced);
}

TEST_F(SpriteDrawTest, OnScreenTestUsesTheDrawnArea) {
    FlxSprite s(0, 0);
    s.makeGraphic(10, 100, 0xFFFFFFFF);
    // The edges are exact: at x = -10 the 10 wide sprite ends at column 0 and is off, while at -9
    // one column shows. Turned by 90 about its centre (650, 150), the sprite at x = 645 lies
    // across columns 600 to 699 and reaches into the 640 wide view.
    struct Case {
        double x, y, angle;
        bool on;
    } cases[] = {
        {100, 100, 0, true}, {-10, 100, 0, false},  {-9, 100, 0, true},   {640, 0, 0, false},
        {0, 480, 0, false},  {300, -100, 0, false}, {645, 100, 90, true},  // turned, it reaches
                                                                           // back over the right
                                                                           // edge
    };
    for (const Case& c : cases) {
        s.x = c.x;
        s.y = c.y;
        s.angle = c.angle;
        EXPECT_EQ(s.isOnScreen(), c.on) << c.x << "," << c.y << " angle " << c.angle;
    }
    // With the view scrolled by 1000, world x 1100 is at 100 on screen and world x 100 is at -900,
    // so the answer follows the camera and not the raw position.
    camera().scroll.set(1000, 0);
    s.angle = 0;
    s.x = 1100;
    s.y = 100;
    EXPECT_TRUE(s.isOnScreen());
    s.x = 100;
    EXPECT_FALSE(s.isOnScreen());
}

// Drawing a sprite wholly off screen costs a bounds test: nothing of it is placed. Near the edge,
// scaled or turned so that it reaches back into view, it is placed and shows what it reaches.
TEST_F(SpriteDrawTest, ASpriteWhollyOffScreenIsCulledBeforeItIsPlaced) {
    FlxSprite s(0, 0);
    s.makeGraphic(10, 100, 0xFFFFFFFF);
    // Scale works about the centre here. At x = 645 and scale 3 the sprite spans 650 - 15 to 650 +
    // 15 and reaches back over the edge at 640; at x = 660 it starts at 650 and stays out.
    struct Case {
        double x, y, angle, scale;
        bool placed;  // placed at all (false: culled by the bounds test)
        bool shows;   // any pixel of it lands in the picture
    } cases[] = {
        {100, 100, 0, 1, true, true},        {-1000, 100, 0, 1, false, false},
        {-9, 100, 0, 1, true, true},         {-13, 100, 0, 1, false, false},
        {643, 0, 0, 1, false, false},        {300, -103, 0, 1, false, false},
        {300, 483, 0, 1, false, false},      {645, 100, 90, 1, true, true},
        {700, 100, 90, 1, false, false},     {645, 100, 0, 3, true, true},
        {660, 100, 0, 3, false, false},      {300, 5000, 45, 1, false, false},
        {-2000, -2000, 30, 4, false, false},
    };
    for (const Case& c : cases) {
        s.x = c.x;
        s.y = c.y;
        s.angle = c.angle;
        s.scale.set(c.scale, c.scale);
        // The count runs on over all sprites and draws, so only its change across this one render
        // tells whether the sprite was placed.
        const uint64_t before = FlxSprite::placedSoFar();
        const platform::Image img = render(s);
        EXPECT_EQ(FlxSprite::placedSoFar() != before, c.placed)
            << c.x << "," << c.y << " angle " << c.angle << " scale " << c.scale;
        bool shows = false;
        for (int y = 0; y < img.height() && !shows; ++y) {
            for (int x = 0; x < img.width() && !shows; ++x) {
                shows = img.getPixel(x, y) != BACKGROUND;
            }
        }
        EXPECT_EQ(shows, c.shows) << c.x << "," << c.y << " angle " << c.angle << " scale "
                                  << c.scale;
        // The on-screen test must agree with the pixels found, since game code asking it would
        // otherwise be told something other than what is seen.
        EXPECT_EQ(s.isOnScreen(), c.shows) << c.x << "," << c.y;
    }
}

TEST_F(SpriteDrawTest, NonFinitePlacementsDrawNothing) {
    FlxSprite s(10, 10);
    s.makeGraphic(4, 4, 0xFFFFFFFF);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 5; ++k) {
        // Everything is put back at the start of each pass, so exactly one value is not finite at
        // a time and a failure names its cause by k.
        s.setPosition(10, 10);
        s.scale.set(1, 1);
        s.angle = 0;
        camera().scroll.set(0, 0);
        switch (k) {
            case 0:
                s.x = nan;
                break;
            case 1:
                s.y = inf;
                break;
            case 2:
                s.scale.x = nan;
                break;
            case 3:
                s.angle = inf;
                break;
            case 4:
                camera().scroll.x = nan;
                break;
        }
        const platform::Image img = render(s);
        // Pixel (11, 11) lies inside the 4 x 4 sprite at (10, 10), so it would be white if the bad
        // value were ignored.
        EXPECT_EQ(img.getPixel(11, 11), BACKGROUND) << k;
        EXPECT_FALSE(s.isOnScreen()) << k;
    }
}

TEST_F(SpriteDrawTest, ChangedPixelsAreUploadedBeforeTheNextDraw) {
    FlxSprite s(0, 0);
    // Asks for a unique picture, because the pixel written below would otherwise go into the one
    // shared by every sprite of this size and colour.
    s.makeGraphic(2, 2, 0xFF0000FF, true);
    // This first draw matters: it puts the old pixels to use, so the change that follows has to
    // replace them rather than be part of a first upload.
    EXPECT_EQ(render(s).getPixel(0, 0), 0xFF0000FFu);
    s.graphic()->mutableBitmap().setPixel(0, 0, 0xFFFF0000);
    EXPECT_EQ(render(s).getPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(render(s).getPixel(1, 1), 0xFF0000FFu);
}

TEST_F(SpriteDrawTest, NoRendererOrNoGraphicDrawsNothingAndNeverFails) {
    FlxSprite bare(10, 10);
    bare.draw();
    FlxSprite s(0, 0);
    s.makeGraphic(2, 2);
    // The renderer is kept aside and put back before the next render, which needs it to show the
    // sprite. The draw in between has to return quietly without one.
    platform::Renderer* saved = FlxG::renderer;
    FlxG::renderer = nullptr;
    s.draw();
    FlxG::renderer = saved;
    FlxG::camera = nullptr;  // no camera: drawn without scroll
    // Made without a colour, the picture is opaque white. Seeing it at its own position shows that
    // a missing camera drops the scroll but not the sprite.
    EXPECT_EQ(render(s).getPixel(1, 1), 0xFFFFFFFFu);
    FlxG::camera = &camera();
}

}  // namespace
