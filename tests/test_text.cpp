/*
 * Checks the built-in bitmap font, the layout of texts made with it and the way they are drawn,
 * mostly by reading pixels back. The helpers look up glyph pixels in the font's own bitmap, so
 * drawing is compared with the font rather than with stored pictures. Layout tests set a text's
 * members directly and then call updateHitbox(), after which the size and graphic are read.
 * Drawing tests create a Harness first, because makeText() adds its text to the shared
 * FlxG::state, and then compare screenshots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapFont.h"
#include "flixel/text/FlxBitmapText.h"
#include "support/Harness.h"

using flixel::FlxBitmapFont;
using flixel::FlxBitmapText;
using flixel::FlxG;
using flixel::FlxTextAlign;

namespace {

// The pointer is used without a check, so the tests rely on the default font being available.
FlxBitmapFont& font() {
    return *FlxBitmapFont::getDefaultFont();
}

// The column and row count from the top left of the character's cell in the font bitmap. A pixel
// is lit only when it is exactly opaque white.
bool lit(char32_t c, int col, int row) {
    return font().bitmap().getPixel(font().glyphX(c) + col, font().glyphY(c) + row) == 0xFFFFFFFF;
}

// The glyph's pixels as one string, for comparing shapes.
std::string shape(char32_t c) {
    // Rows are joined without separators. The cell size is the same for all characters, so two
    // strings are equal exactly when the lit pixels are.
    std::string s;
    for (int row = 0; row < font().cellHeight(); ++row) {
        for (int col = 0; col < font().cellWidth(); ++col) {
            s += lit(c, col, row) ? '#' : '.';
        }
    }
    return s;
}

// The leftmost lit column of a row of a text's own graphic, or -1.
int leftmostLit(FlxBitmapText& t, int row) {
    // Works in the text's unscaled pixels and needs a graphic, so it must not be called for a text
    // that is still empty.
    const flixel::BitmapData& b = t.graphic()->bitmap();
    for (int x = 0; x < b.width(); ++x) {
        if (b.getPixel(x, row) != 0) {
            return x;
        }
    }
    return -1;
}

// A text as the game's factory makes it: white, tinted, whole-number scale, measured at once.
FlxBitmapText* makeText(const std::string& s, double x, double y, int scale) {
    auto* t = FlxG::make<FlxBitmapText>(x, y, s, FlxBitmapFont::getDefaultFont());
    t->useTextColor = true;
    t->textColor = 0xFFFFFFFF;
    t->scale.set(scale, scale);
    // This has to follow the scale change, since the hitbox is the scaled text size.
    t->updateHitbox();
    FlxG::state->add(t);
    return t;
}

}  // namespace

// --- the built-in font ------------------------------------------------------------------------

TEST(DefaultFont, EveryPrintableAsciiGlyphIsItsOwnWhiteShapeWithAGapColumn) {
    std::set<std::string> shapes;
    for (char32_t c = 33; c <= 126; ++c) {
        const std::string s = shape(c);
        EXPECT_NE(s.find('#'), std::string::npos) << "glyph " << static_cast<int>(c) << " is blank";
        // insert() reports false when the same shape is already in the set, which is how a
        // repeated glyph is found.
        EXPECT_TRUE(shapes.insert(s).second)
            << "glyph " << static_cast<int>(c) << " repeats another";
        // The empty last column keeps neighbouring letters apart when cells are set side by side.
        for (int row = 0; row < font().cellHeight(); ++row) {
            EXPECT_FALSE(lit(c, font().cellWidth() - 1, row)) << "glyph " << static_cast<int>(c);
        }
    }
    EXPECT_EQ(shape(U' ').find('#'), std::string::npos);
    // Nothing but opaque white and full transparency: tinting gives exact colours.
    const flixel::BitmapData& b = font().bitmap();
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const uint32_t p = b.getPixel(x, y);
            ASSERT_TRUE(p == 0xFFFFFFFF || p == 0x00000000) << x << "," << y;
        }
    }
}

TEST(DefaultFont, CharactersOutsideTheFontShowAsQuestionMarks) {
    EXPECT_EQ(font().glyphX(U'\t'), font().glyphX(U'?'));
    EXPECT_EQ(font().glyphY(U'\u00e9'), font().glyphY(U'?'));
    FlxBitmapText unknown(0, 0, "a\xc3\xa9\tb");  // UTF-8 e-acute and a tab
    FlxBitmapText known(0, 0, "a??b");
    unknown.updateHitbox();
    known.updateHitbox();
    EXPECT_EQ(unknown.graphic()->bitmap(), known.graphic()->bitmap());
}

// --- layout -----------------------------------------------------------------------------------

struct SizeCase {
    const char* text;
    int scale;
    // The expected size includes the scale.
    double width;
    double height;
};

class TextSize : public ::testing::TestWithParam<SizeCase> {};

// "Back" has four cells: 4 * 6 - 1 = 23 wide, or 46 at scale 2. The longest line sets the width,
// so "A\nBCD" is 3 * 6 - 1 = 17. Trailing line breaks still count as lines: "x\n\n" is 2 * 9 + 8 =
// 26 high.
TEST_P(TextSize, UpdateHitboxGivesTheScaledTextSizeAtOnce) {
    const SizeCase& c = GetParam();
    FlxBitmapText t(0, 0, c.text, FlxBitmapFont::getDefaultFont());
    t.scale.set(c.scale, c.scale);
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, c.width);
    EXPECT_DOUBLE_EQ(t.height, c.height);
    // textWidth() is the width before scaling.
    EXPECT_EQ(t.textWidth() * c.scale, c.width);
}

// 6-pixel cells less the last gap column, 8-pixel glyph rows, 9-pixel line advance.
INSTANTIATE_TEST_SUITE_P(Cases, TextSize,
                         ::testing::Values(SizeCase{"Back", 1, 23, 8}, SizeCase{"Back", 2, 46, 16},
                                           SizeCase{"", 1, 0, 0}, SizeCase{"", 2, 0, 0},
                                           SizeCase{"A\nBCD", 1, 17, 17},
                                           SizeCase{"Controller:", 2, 130, 16},
                                           SizeCase{"x\n\n", 1, 5, 26},
                                           SizeCase{"RT (hold)  Shoot", 2, 190, 16}));

struct AlignCase {
    FlxTextAlign align;
    int firstLine;   // leftmost lit column of "Back" (B starts in its first column)
    int secondLine;  // of "A" on the second line (row 1 of A is lit in its first column)
};

class TextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, LinesAreAlignedInsideAFixedField) {
    const AlignCase& c = GetParam();
    FlxBitmapText t(0, 0, "Back\nA");
    t.autoSize = false;
    t.fieldWidth = 80;
    t.alignment = c.align;
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, 80);
    EXPECT_DOUBLE_EQ(t.height, 17);
    EXPECT_EQ(leftmostLit(t, 0), c.firstLine);
    // The second line starts at row 9, one line advance down, and row 1 of the A is the one to
    // look at.
    EXPECT_EQ(leftmostLit(t, 9 + 1), c.secondLine);
}

// The spare width is split with the half pixel dropped: (80 - 23) / 2 gives 28 for "Back" and (80
// - 5) / 2 gives 37 for "A". Right alignment uses all of it: 80 - 23 = 57 and 80 - 5 = 75.
INSTANTIATE_TEST_SUITE_P(Alignments, TextAlign,
                         ::testing::Values(AlignCase{FlxTextAlign::LEFT, 0, 0},
                                           AlignCase{FlxTextAlign::CENTER, 28, 37},
                                           AlignCase{FlxTextAlign::RIGHT, 57, 75}));

TEST(TextLayout, ChangesOfTextFieldOrAlignmentAreLaidOutBeforeTheNextMeasure) {
    FlxBitmapText t(0, 0, "Back");
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, 23);
    t.text = "Start Game";
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, 59);
    t.autoSize = false;
    t.fieldWidth = 80;
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, 80);
    EXPECT_EQ(leftmostLit(t, 1), 0);
    t.alignment = FlxTextAlign::CENTER;
    t.updateHitbox();
    EXPECT_EQ(leftmostLit(t, 1), 10);  // (80 - 59) / 2
    // The field width is still 80 here, but automatic sizing ignores it and goes back to the 59
    // pixels of the text.
    t.autoSize = true;
    t.updateHitbox();
    EXPECT_DOUBLE_EQ(t.width, 59);
}

// Without glyphs there is no graphic at all, so code that reads graphic() has to expect null until
// a text with characters has been measured.
TEST(TextLayout, AnEmptyTextHasNoGlyphsUntilItIsGivenSome) {
    FlxBitmapText t(0, 0, "");
    t.updateHitbox();
    EXPECT_EQ(t.graphic(), nullptr);
    EXPECT_EQ(t.numLines(), 0);
    t.draw();  // harmless with nothing to show
    t.text = "37%";
    t.updateHitbox();
    ASSERT_NE(t.graphic(), nullptr);
    EXPECT_DOUBLE_EQ(t.width, 17);
    EXPECT_EQ(t.numLines(), 1);
}

TEST(TextLayout, EachTextOwnsItsGraphicAndReleasesItWithItself) {
    // Counted relative to the start, because other entries may already be in the shared bitmap
    // list.
    const size_t before = FlxG::bitmap.size();
    {
        FlxBitmapText a(0, 0, "Back");
        FlxBitmapText b(0, 0, "Back");
        a.updateHitbox();
        b.updateHitbox();
        // Equal strings do not share a graphic.
        EXPECT_NE(a.graphic(), b.graphic());
        EXPECT_EQ(FlxG::bitmap.size(), before + 2);
        // Re-laying out many times keeps one entry per text.
        for (int i = 0; i < 50; ++i) {
            // The strings run from "0%" to "343%", so the graphic has to change size along the
            // way.
            a.text = std::to_string(i * 7) + "%";
            a.updateHitbox();
        }
        EXPECT_EQ(FlxG::bitmap.size(), before + 2);
    }
    // Both texts were destroyed at the closing brace, which must have removed their entries.
    EXPECT_EQ(FlxG::bitmap.size(), before);
}

// --- drawing ----------------------------------------------------------------------------------

TEST(TextDrawing, ScaleTwoMakesEveryGlyphPixelAHardTwoByTwoBlock) {
    Harness h;
    makeText("A", 10, 10, 1);
    makeText("A", 30, 10, 2);
    const platform::Image shot = h.screenshot();
    for (int row = 0; row < font().cellHeight(); ++row) {
        for (int col = 0; col < font().cellWidth(); ++col) {
            const uint32_t expected = lit(U'A', col, row) ? 0xFFFFFFFF : 0xFF000000;
            EXPECT_EQ(shot.getPixel(10 + col, 10 + row), expected) << col << "," << row;
            // The four values of d walk the block: d % 2 is the column and d / 2 the row inside
            // it. Glyph pixel (3, 2) covers screen columns 36 and 37 and rows 14 and 15.
            for (int d = 0; d < 4; ++d) {
                EXPECT_EQ(shot.getPixel(30 + 2 * col + d % 2, 10 + 2 * row + d / 2), expected)
                    << col << "," << row;
            }
        }
    }
}

TEST(TextDrawing, RecolouringOneTextLeavesAnotherWhiteAndKeepsItsGraphic) {
    Harness h;
    FlxBitmapText* red = makeText("Back", 0, 0, 1);
    FlxBitmapText* white = makeText("Back", 0, 20, 1);
    FlxBitmapText* faint = makeText("Back", 0, 40, 1);
    // Drawn once in white first, so the colour change happens on a text already on screen.
    h.screenshot();
    flixel::FlxGraphic* graphic = red->graphic();
    red->textColor = 0xFFFF0000;
    faint->textColor = 0x80FFFFFF;
    const platform::Image shot = h.screenshot();
    EXPECT_EQ(red->graphic(), graphic);  // a recolour is not a re-layout
    int checked = 0;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 23; ++col) {
            // The white text's graphic serves as the mask for all three, since they show the same
            // word.
            if (white->graphic()->bitmap().getPixel(col, row) == 0) {
                continue;
            }
            ++checked;
            EXPECT_EQ(shot.getPixel(col, row), 0xFFFF0000u);
            EXPECT_EQ(shot.getPixel(col, 20 + row), 0xFFFFFFFFu);
            const uint32_t f = shot.getPixel(col, 40 + row);
            // Half-transparent white over the black background comes out near 0x80; the margin of
            // 2 allows for rounding in the blend.
            EXPECT_NEAR(static_cast<int>(f & 0xFF), 0x80, 2);
        }
    }
    // Guards against a blank mask, with which the loop would pass without comparing anything.
    EXPECT_GT(checked, 20);
}

// The green textColor stays set while tinting is off, so the white can only come from the font
// bitmap. Pixel (2, 0) lies in the top bar of the I.
TEST(TextDrawing, TurningTintingOffShowsTheFontsOwnWhite) {
    Harness h;
    FlxBitmapText* t = makeText("I", 0, 0, 1);
    t->textColor = 0xFF00FF00;
    EXPECT_EQ(h.screenshot().getPixel(2, 0), 0xFF00FF00u);
    t->useTextColor = false;
    EXPECT_EQ(h.screenshot().getPixel(2, 0), 0xFFFFFFFFu);
}
