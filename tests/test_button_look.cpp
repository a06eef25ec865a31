/*
 * Checks the look and behaviour of the menu button against a second, independent description of
 * its drawing. One helper maps a plate pixel to its part, another maps the part to a colour, and a
 * table holds the colours of the four statuses; the tests compare these with the style table, the
 * shared image and screenshots. The shared image stacks four frames of 80 x 20, with the status
 * number choosing the frame. Tests that draw or use the image cache create a Harness first, and a
 * button must be added to the state before a step or screenshot can involve it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/ui/FlxButton.h"
#include "game/screens/Button.h"
#include "platform/Image.h"
#include "support/Harness.h"

using flixel::FlxG;
using velmoor::Button;
namespace Status = flixel::FlxButtonStatus;

namespace {

enum class Part { Clear, Outline, Light, Shadow, Face };

// Which part of the plate a pixel of one 80 x 20 look belongs to, read straight off the
// drawing: transparent corners, a 1-pixel outline, light top-left and dark bottom-right bevel.
Part partAt(int x, int y) {
    // The order of the checks settles the pixels where parts meet. Corners come before the
    // outline, and the shadow comes before the light, so (78, 1) and (1, 18) are dark although
    // they also lie on the light row or column.
    const bool edgeRow = y == 0 || y == 19;
    const bool edgeCol = x == 0 || x == 79;
    if (edgeRow && edgeCol) {
        return Part::Clear;
    }
    if (edgeRow || edgeCol) {
        return Part::Outline;
    }
    if (y == 18 || x == 78) {
        return Part::Shadow;
    }
    if (y == 1 || x == 1) {
        return Part::Light;
    }
    return Part::Face;
}

uint32_t colourOf(Part part, const Button::Style& s) {
    switch (part) {
        case Part::Clear:
            return 0x00000000;
        case Part::Outline:
            return s.outline;
        case Part::Light:
            return s.light;
        case Part::Shadow:
            return s.shadow;
        case Part::Face:
            return s.face;
    }
    // Reached just for a value outside the enumeration, since each named part returns above.
    return 0;
}

struct Look {
    const char* name;
    int status;
    // Filled by position in the table below, so the values there must follow the member order of
    // Button::Style; the third is the face and the fourth the text.
    Button::Style style;
};

// The four looks, by status, as the menus must show them.
const Look LOOKS[] = {
    {"normal", Status::NORMAL, {0xFF1B0C03, 0xFF4A2006, 0xFF7A3A10, 0xFFF3E2C0, 0xFFA85A22}},
    {"highlight", Status::HIGHLIGHT, {0xFFFFCC33, 0xFF6A300C, 0xFFB0561A, 0xFFFFFFFF, 0xFFE08A40}},
    {"pressed", Status::PRESSED, {0xFFFFCC33, 0xFF8A4416, 0xFF5A2808, 0xFFE8C890, 0xFF3A1804}},
    {"disabled", Status::DISABLED, {0xFF2A2A2A, 0xFF404040, 0xFF5A5A5A, 0xFF9A9A9A, 0xFF707070}},
};

// The label's pixels on screen: those of the button's box that have the text colour.
std::set<std::pair<int, int>> labelPixels(const platform::Image& shot, const Button& b,
                                          uint32_t colour) {
    // Positions are relative to the button's corner, so masks from different looks can be compared
    // directly. The match is exact: blended pixels are left out, and the text colour must differ
    // from the plate's other colours.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < Button::HEIGHT; ++y) {
        for (int x = 0; x < Button::WIDTH; ++x) {
            if (shot.getPixel(static_cast<int>(b.x) + x, static_cast<int>(b.y) + y) == colour) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

}  // namespace

TEST(ButtonLook, TheStylesTableHoldsTheFourLooks) {
    ASSERT_EQ(Button::STYLES.size(), 4u);
    for (const Look& look : LOOKS) {
        SCOPED_TRACE(look.name);
        // The status number is the index into the style table. Later tests index LOOKS in the same
        // way, so both tables must keep the order normal, highlight, pressed, disabled.
        const Button::Style& s = Button::STYLES[static_cast<size_t>(look.status)];
        EXPECT_EQ(s.outline, look.style.outline);
        EXPECT_EQ(s.shadow, look.style.shadow);
        EXPECT_EQ(s.face, look.style.face);
        EXPECT_EQ(s.text, look.style.text);
        EXPECT_EQ(s.light, look.style.light);
    }
    EXPECT_EQ(Button::WIDTH, 80);
    EXPECT_EQ(Button::HEIGHT, 20);
    EXPECT_EQ(std::string(Button::GRAPHIC_KEY), "velmoor.Button");
}

TEST(ButtonLook, EachFrameOfTheSharedImageMatchesThePixelMapOfItsLook) {
    Harness h;
    flixel::FlxGraphic* g = Button::getGraphic();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->width(), 80);
    ASSERT_EQ(g->height(), 80);
    const flixel::BitmapData& bmp = g->bitmap();
    for (const Look& look : LOOKS) {
        SCOPED_TRACE(look.name);
        // Frames are stacked downwards, so the normal look starts at row 0, highlight at 20,
        // pressed at 40 and disabled at 60.
        const int top = 20 * look.status;
        int wrong = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 80; ++x) {
                const uint32_t want = colourOf(partAt(x, y), look.style);
                const uint32_t got = bmp.getPixel(x, top + y);
                if (got != want) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << got
                                  << ", wants " << want;
                    // A wrong colour could fail on all 1600 pixels of a frame, so the test gives
                    // up at the sixth mismatch. This leaves the whole test, and later looks are
                    // not compared.
                    if (++wrong > 5) {
                        return;
                    }
                }
            }
        }
        // The bevel's two odd corners are the dark side.
        EXPECT_EQ(bmp.getPixel(78, top + 1), look.style.shadow);
        EXPECT_EQ(bmp.getPixel(1, top + 18), look.style.shadow);
        EXPECT_EQ(bmp.getPixel(1, top + 1), look.style.light);
    }
}

TEST(ButtonLook, TheNormalLookHasTransparentCornersAndA76By16Face) {
    Harness h;
    const flixel::BitmapData& bmp = Button::getGraphic()->bitmap();
    for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 19}, {79, 19}}) {
        EXPECT_EQ(bmp.getPixel(x, y), 0x00000000u) << x << "," << y;
    }
    int face = 0;
    // The bounds start inverted so that the first face pixel replaces them all; with no face pixel
    // they would stay at 80, -1, 20 and -1 and fail below.
    int minX = 80, maxX = -1, minY = 20, maxY = -1;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (bmp.getPixel(x, y) == 0xFF7A3A10) {
                ++face;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // Count and bounds together prove a solid rectangle: columns 2 to 77 and rows 2 to 17 hold 76
    // * 16 = 1216 pixels, so a single hole or stray pixel would break one of the checks.
    EXPECT_EQ(face, 76 * 16);
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 77);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 17);
}

TEST(ButtonLook, PaintFrameTouchesOnlyItsOwnRowsAndLeavesTheCornersAlone) {
    // Each style colour has full alpha, so this value cannot be mistaken for paint. Where it
    // survives, nothing was drawn.
    constexpr uint32_t UNDER = 0x12345678;
    flixel::BitmapData bmp(80, 40, true, UNDER);
    const Button::Style& style = Button::STYLES[1];
    // Row 7 is not a multiple of the frame height, which shows that the painter follows the top it
    // is given. It should fill rows 7 to 26 and leave the rest of the 40.
    Button::paintFrame(bmp, 7, style);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            uint32_t want = UNDER;
            if (y >= 7 && y < 27) {
                const Part part = partAt(x, y - 7);
                want = part == Part::Clear ? UNDER : colourOf(part, style);
            }
            ASSERT_EQ(bmp.getPixel(x, y), want) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(ButtonLook, OneImageIsSharedCachedAndKeptAcrossStates) {
    Harness h;
    auto* a = FlxG::make<Button>(0, 0, "A", [] {});
    auto* b = FlxG::make<Button>(0, 30, "B", [] {});
    flixel::FlxGraphic* g = FlxG::bitmap.get(Button::GRAPHIC_KEY);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->persist);
    EXPECT_EQ(Button::getGraphic(), g);
    // Buttons with different text share one graphic, because the label is a separate object and
    // not painted into the plate.
    EXPECT_EQ(a->graphic(), g);
    EXPECT_EQ(b->graphic(), g);
    EXPECT_EQ(a->numFrames(), 4);
    EXPECT_DOUBLE_EQ(a->width, 80);
    EXPECT_DOUBLE_EQ(a->height, 20);

    FlxG::switchState([] { return std::make_unique<flixel::FlxState>(); });
    // The switch is a request; the step gives the game a frame in which to carry it out.
    h.step();
    EXPECT_EQ(FlxG::bitmap.get(Button::GRAPHIC_KEY), g) << "state switches keep the image";

    // An emptied cache is no failure: the image is painted again, the same.
    const flixel::BitmapData before = g->bitmap();
    FlxG::bitmap.remove(Button::GRAPHIC_KEY);
    ASSERT_EQ(FlxG::bitmap.get(Button::GRAPHIC_KEY), nullptr);
    flixel::FlxGraphic* again = Button::getGraphic();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->persist);
    EXPECT_EQ(again->bitmap(), before);
}

TEST(ButtonLook, TheLabelIsCentredOpaqueAndCreamOnTheNormalLook) {
    Harness h;
    auto* b = FlxG::make<Button>(100, 100, "Instructions", [] {});
    ASSERT_NE(b->label, nullptr);
    EXPECT_EQ(b->label->text, "Instructions");
    EXPECT_FALSE(b->label->autoSize);
    EXPECT_EQ(b->label->fieldWidth, 80);
    EXPECT_EQ(b->label->alignment, flixel::FlxTextAlign::CENTER);
    EXPECT_FALSE(b->focused);
    // An alpha below 1 would blend the text with the plate, and the exact colour match in
    // labelPixels would then find nothing.
    for (double alpha : b->labelAlphas) {
        EXPECT_DOUBLE_EQ(alpha, 1.0);
    }
    // Half the free height is rounded down, then one pixel is added, and another for the pressed
    // look. A label 11 px high would give d = 4 and offsets of 5, or 6 when pressed.
    const int d = static_cast<int>(std::floor((20 - b->label->height) * 0.5));
    for (int s = 0; s < 4; ++s) {
        EXPECT_DOUBLE_EQ(b->labelOffsets[static_cast<size_t>(s)].x, 0);
        EXPECT_DOUBLE_EQ(b->labelOffsets[static_cast<size_t>(s)].y, d + 1 + (s == 2 ? 1 : 0));
    }

    // The mouse is kept off the button, since hovering would change the look and the cream text
    // with it.
    h.mouseMove(5, 5);
    FlxG::state->add(b);
    h.step();
    const platform::Image shot = h.screenshot();
    const auto cream = labelPixels(shot, *b, 0xFFF3E2C0);
    ASSERT_FALSE(cream.empty());
    int left = 80, right = -1, top = 20, bottom = -1;
    for (auto [x, y] : cream) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Centred across the plate, within the pixel the odd width leaves over.
    EXPECT_LE(std::abs(left - (79 - right)), 1) << left << ".." << right;
    // Below the top bevel, above the bottom one.
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 17);
}

TEST(ButtonLook, EveryStatusRecoloursTheLabelAndPressedDropsItOnePixel) {
    Harness h;
    auto* b = FlxG::make<Button>(200, 150, "Enter", [] {});
    FlxG::state->add(b);
    h.step();
    std::set<std::pair<int, int>> highlightMask;
    // Highlight comes first because its mask is the reference for the looks after it. Returning to
    // it at the end shows that the pressed offset does not linger.
    for (int order : {1, 2, 0, 3, 1}) {
        const Look& look = LOOKS[order];
        SCOPED_TRACE(look.name);
        b->setStatus(look.status);
        EXPECT_EQ(b->label->textColor, look.style.text);
        // Drawing straight away, without an update that would let the mouse logic move on.
        const platform::Image shot = h.screenshot();
        EXPECT_EQ(b->frame(), look.status);
        const double drop = look.status == Status::PRESSED ? 1 : 0;
        // Measured from the normal offset, so a pressed label must sit exactly one pixel below the
        // place it has in the other three looks.
        EXPECT_DOUBLE_EQ(b->label->y, 150 + b->labelOffsets[0].y + drop);
        EXPECT_DOUBLE_EQ(b->label->x, 200);
        // The plate around the label is the look's own frame.
        EXPECT_EQ(shot.getPixel(201, 150), look.style.outline);
        EXPECT_EQ(shot.getPixel(201, 151), look.style.light);
        EXPECT_EQ(shot.getPixel(278, 168), look.style.shadow);
        const auto mask = labelPixels(shot, *b, look.style.text);
        ASSERT_FALSE(mask.empty());
        if (look.status == Status::HIGHLIGHT) {
            highlightMask = mask;
        } else if (look.status == Status::PRESSED) {
            std::set<std::pair<int, int>> raised;
            // Lifting each pressed pixel by one row should give the highlight mask exactly, so the
            // glyphs may move but not change shape.
            for (auto [x, y] : mask) {
                raised.insert({x, y - 1});
            }
            EXPECT_EQ(raised, highlightMask) << "the pressed label is the same one pixel lower";
        } else if (!highlightMask.empty()) {
            EXPECT_EQ(mask, highlightMask) << "only the pressed look moves the label";
        }
    }
}

TEST(ButtonLook, DrawnCornersShowWhatLiesBehindTheButton) {
    Harness h;
    auto* b = FlxG::make<Button>(300, 200, "Back", [] {});
    FlxG::state->add(b);
    h.mouseMove(5, 5);
    h.step();
    const platform::Image shot = h.screenshot();
    // One pixel up and left of the plate, this samples the background that the four transparent
    // corners should let through.
    const uint32_t behind = shot.getPixel(299, 199);
    for (auto [x, y] : {std::pair{300, 200}, {379, 200}, {300, 219}, {379, 219}}) {
        EXPECT_EQ(shot.getPixel(x, y), behind) << x << "," << y;
    }
    EXPECT_EQ(shot.getPixel(301, 200), Button::STYLES[0].outline);
    EXPECT_EQ(shot.getPixel(302, 202), Button::STYLES[0].face);
}

TEST(ButtonLook, AFocusedButtonKeepsItsHighlightButStillTakesMouseClicks) {
    Harness h;
    int clicks = 0;
    auto* b = FlxG::make<Button>(100, 100, "Go", [&clicks] { ++clicks; });
    FlxG::state->add(b);
    h.mouseMove(5, 5);
    h.step();
    EXPECT_EQ(b->status(), Status::NORMAL);
    EXPECT_EQ(b->label->textColor, LOOKS[0].style.text);

    b->focused = true;
    h.step();
    EXPECT_EQ(b->status(), Status::HIGHLIGHT);
    EXPECT_EQ(b->label->textColor, 0xFFFFFFFFu);
    h.step(5);
    EXPECT_EQ(b->status(), Status::HIGHLIGHT) << "the mouse elsewhere does not drop the focus";

    // This point lies inside the box from (100, 100) to (180, 120). The step before the press lets
    // the button see the mouse arrive first.
    h.mouseMove(120, 110);
    h.step();
    h.mouseDown();
    h.step();
    EXPECT_EQ(b->status(), Status::PRESSED);
    EXPECT_EQ(b->label->textColor, LOOKS[2].style.text);
    h.mouseUp();
    h.step();
    EXPECT_EQ(clicks, 1);
    // The mouse still rests on the button and the focus is still set, so either one would keep the
    // highlight.
    EXPECT_EQ(b->status(), Status::HIGHLIGHT);

    b->focused = false;
    // Both causes of the highlight have to go before the normal look returns, so the mouse moves
    // away as the focus is dropped.
    h.mouseMove(5, 5);
    h.step();
    EXPECT_EQ(b->status(), Status::NORMAL);
}

TEST(ButtonLook, PressRunsTheActionAndRestartsItsSoundWithoutAStatusChange) {
    Harness h;
    int clicks = 0;
    auto* b = FlxG::make<Button>(100, 100, "Go", [&clicks] { ++clicks; });
    FlxG::state->add(b);
    h.mouseMove(5, 5);
    h.step();
    flixel::FlxSound* sound = FlxG::sound.load("assets/sounds/bell.mp3");
    ASSERT_NE(sound, nullptr);
    b->onUp.sound = sound;

    b->press();
    EXPECT_EQ(clicks, 1);
    // Calling press runs the action at once, without passing through the highlight or pressed look
    // that a mouse click would show.
    EXPECT_EQ(b->status(), Status::NORMAL);
    EXPECT_TRUE(sound->playing());
    // The sound has to be some way in before the second press; otherwise a time of 0 would not
    // prove a restart.
    h.step(10);
    ASSERT_TRUE(sound->playing());
    ASSERT_GT(sound->time(), 0);
    b->press();
    EXPECT_EQ(clicks, 2);
    EXPECT_DOUBLE_EQ(sound->time(), 0) << "played again from the start";

    // With the callback cleared, press has to pass over it and must not call an empty function.
    b->onUp.callback = nullptr;
    b->press();  // no action set: only the sound
    EXPECT_EQ(clicks, 2);
}
