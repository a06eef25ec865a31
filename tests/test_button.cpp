/*
 * Puts one button with a label on an otherwise empty screen, moves and presses the mouse through a
 * harness, and checks the button after each step. Input takes effect only when the harness steps,
 * which updates the button's status; the status in turn picks the sheet frame, the label's offset
 * and alpha, and which callback runs. Later tests compare screenshots, to show that the drawn look
 * follows the status and that hit testing agrees with what is on screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/ui/FlxButton.h"
#include "support/Harness.h"

using flixel::FlxBitmapText;
using flixel::FlxG;
namespace Status = flixel::FlxButtonStatus;

namespace {

// Remembers every status it was given, the way a game button recolours its label on each one.
class RecordingButton : public flixel::FlxTypedButton<FlxBitmapText> {
  public:
    using FlxTypedButton::FlxTypedButton;
    // Repeated values are kept, so the list also shows whether setStatus is called on frames where
    // nothing changes. Calls made while the base class is being constructed do not reach this
    // override.
    std::vector<int> statuses;
    void setStatus(int value) override {
        FlxTypedButton::setStatus(value);
        statuses.push_back(value);
    }
};

// Running totals since the screen was built, never reset between steps.
struct Counts {
    int up = 0, over = 0, down = 0, out = 0;
};

// A screen with one button at (100, 100) whose label reads "Go".
struct ButtonScreen {
    // Declared first so that it is built before the constructor body, which needs FlxG::state.
    Harness h;
    RecordingButton* button = nullptr;
    FlxBitmapText* label = nullptr;
    Counts counts;

    // The callbacks hold this, so a ButtonScreen must stay where it was built for as long as its
    // button can run them.
    ButtonScreen() {
        button = FlxG::make<RecordingButton>(100, 100, [this] { ++counts.up; });
        button->onOver.callback = [this] { ++counts.over; };
        button->onDown.callback = [this] { ++counts.down; };
        button->onOut.callback = [this] { ++counts.out; };
        label = FlxG::make<FlxBitmapText>(0, 0, "Go");
        label->updateHitbox();
        // The label is not added to the state. The button places and draws it, which the label
        // tests below rely on.
        button->label = label;
        FlxG::state->add(button);
        // Parks the pointer off the button, which covers x 100 to 180 and y 100 to 120, and steps
        // once so that every test starts from a settled NORMAL status.
        h.mouseMove(10, 10);
        h.step();
    }
};

}  // namespace

TEST(Button, StartsNormalWithTheDefaultFourFrameLook) {
    ButtonScreen s;
    EXPECT_EQ(s.button->status(), Status::NORMAL);
    EXPECT_DOUBLE_EQ(s.button->width, 80);
    EXPECT_DOUBLE_EQ(s.button->height, 20);
    EXPECT_EQ(s.button->numFrames(), 4);
    // The offsets are indexed by status; entry 2 is the pressed look, whose label sits one pixel
    // lower.
    EXPECT_EQ(s.button->labelOffsets[2], flixel::FlxPoint(0, 1));
    EXPECT_EQ(s.button->labelOffsets[0], flixel::FlxPoint(0, 0));
}

TEST(Button, HoverPressReleaseAndLeaveWalkThroughTheStatuses) {
    ButtonScreen s;
    struct Step {
        const char* what;
        std::function<void(Harness&)> input;
        int status;
        Counts counts;  // up, over, down, out so far
        double labelY;
    };
    // The counts are totals so far, so a callback that ran again on the "still over" or "held"
    // steps would show. The label is at 100 plus the status offset, hence 101 only while pressed.
    const Step steps[] = {
        {"hover", [](Harness& h) { h.mouseMove(120, 110); }, Status::HIGHLIGHT, {0, 1, 0, 0}, 100},
        {"still over", [](Harness&) {}, Status::HIGHLIGHT, {0, 1, 0, 0}, 100},
        {"press", [](Harness& h) { h.mouseDown(); }, Status::PRESSED, {0, 1, 1, 0}, 101},
        {"held", [](Harness&) {}, Status::PRESSED, {0, 1, 1, 0}, 101},
        {"release", [](Harness& h) { h.mouseUp(); }, Status::HIGHLIGHT, {1, 1, 1, 0}, 100},
        {"leave", [](Harness& h) { h.mouseMove(300, 300); }, Status::NORMAL, {1, 1, 1, 1}, 100},
    };
    for (const Step& step : steps) {
        step.input(s.h);
        s.h.step();
        EXPECT_EQ(s.button->status(), step.status) << step.what;
        EXPECT_EQ(s.button->frame(), step.status) << step.what;
        EXPECT_EQ(s.counts.up, step.counts.up) << step.what;
        EXPECT_EQ(s.counts.over, step.counts.over) << step.what;
        EXPECT_EQ(s.counts.down, step.counts.down) << step.what;
        EXPECT_EQ(s.counts.out, step.counts.out) << step.what;
        EXPECT_DOUBLE_EQ(s.label->y, step.labelY) << step.what;
        EXPECT_DOUBLE_EQ(s.label->x, 100) << step.what;
    }
    // Six steps but four entries: setStatus must not be called on a frame that keeps its status,
    // or work done in an override would repeat on every frame.
    const std::vector<int> expected = {Status::HIGHLIGHT, Status::PRESSED, Status::HIGHLIGHT,
                                       Status::NORMAL};
    EXPECT_EQ(s.button->statuses, expected);
}

TEST(Button, APressThatStartsOffTheButtonOrEndsOffItClicksNothing) {
    ButtonScreen s;
    s.h.mouseDown();
    s.h.step();
    s.h.mouseMove(120, 110);  // dragged on with the button held
    s.h.step();
    // Dragging on with the button already down only highlights. A click needs its press to begin
    // on the button, so the release that follows counts nothing.
    EXPECT_EQ(s.button->status(), Status::HIGHLIGHT);
    s.h.mouseUp();
    s.h.step();
    EXPECT_EQ(s.counts.up, 0);

    s.h.mouseDown();
    s.h.step();
    EXPECT_EQ(s.button->status(), Status::PRESSED);
    s.h.mouseMove(500, 10);  // dragged off, released elsewhere
    s.h.step();
    // Leaving ends the press at once and fires onOut, so the release elsewhere has nothing left to
    // click.
    EXPECT_EQ(s.button->status(), Status::NORMAL);
    EXPECT_EQ(s.counts.out, 1);
    s.h.mouseUp();
    s.h.step();
    EXPECT_EQ(s.counts.up, 0);
}

TEST(Button, TheLabelMovesWithTheButtonAndTakesTheStatusAlpha) {
    ButtonScreen s;
    // Indexed by status: NORMAL takes 0.25 and HIGHLIGHT 0.5.
    s.button->labelAlphas = {0.25, 0.5, 0.75, 1.0};
    s.button->x = 150;
    s.button->y = 200;
    s.h.step();
    EXPECT_DOUBLE_EQ(s.label->x, 150);
    EXPECT_DOUBLE_EQ(s.label->y, 200);
    EXPECT_DOUBLE_EQ(s.label->alpha, 0.25);
    s.h.mouseMove(160, 205);
    s.h.step();
    EXPECT_DOUBLE_EQ(s.label->alpha, 0.5);
}

TEST(Button, ADisabledButtonIgnoresTheMouse) {
    ButtonScreen s;
    s.button->setStatus(Status::DISABLED);
    s.h.mouseMove(120, 110);
    s.h.step();
    s.h.click();
    s.h.step(2);
    EXPECT_EQ(s.button->status(), Status::DISABLED);
    // None of the counts can be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(s.counts.over + s.counts.down + s.counts.up, 0);
}

TEST(Button, EventSoundsPlayAfterTheCallback) {
    ButtonScreen s;
    const std::string path = std::string(KORVESSA_FIXTURES) + "/sound/tone_mpeg2.mp3";
    s.button->onUp.soundPath = path;
    s.h.mouseMove(120, 110);
    s.h.step();
    s.h.mouseDown();
    s.h.step();
    // Only onUp was given a sound, so hovering and pressing must start none.
    EXPECT_TRUE(FlxG::sound.startedThisFrame.empty());
    s.h.mouseUp();
    s.h.step();
    ASSERT_EQ(FlxG::sound.startedThisFrame.size(), 1u);
    EXPECT_EQ(FlxG::sound.startedThisFrame[0].path, path);
    EXPECT_EQ(s.counts.up, 1);
}

TEST(Button, TheFrameOfTheStatusIsDrawnAndTheLabelOnTopOfIt) {
    ButtonScreen s;
    // With full alpha in every status the label's lit pixels are pure white, which the exact
    // comparisons below need.
    s.button->labelAlphas = {1, 1, 1, 1};
    const platform::Image normal = s.h.screenshot();
    s.h.mouseMove(120, 110);
    s.h.step();
    const platform::Image highlight = s.h.screenshot();
    s.h.mouseDown();
    s.h.step();
    const platform::Image pressed = s.h.screenshot();
    // A face pixel away from the label shows each look's own colour.
    EXPECT_NE(normal.getPixel(170, 110), highlight.getPixel(170, 110));
    EXPECT_NE(highlight.getPixel(170, 110), pressed.getPixel(170, 110));
    EXPECT_NE(normal.getPixel(170, 110), 0xFF000000u);
    // The "G" of the label: its first column is lit from row 1 (one row lower when pressed).
    EXPECT_EQ(highlight.getPixel(100, 101) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pressed.getPixel(100, 102) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(pressed.getPixel(100, 101) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Button, APaintedSheetFromTheCacheGivesOneLookPerStatus) {
    ButtonScreen s;
    // Four 80 x 20 looks painted with rectangle fills; a fill replaces pixels, it never blends.
    flixel::BitmapData sheet(80, 80, true, 0x00000000);
    const uint32_t faces[4] = {0xFF102030, 0xFF405060, 0x80708090, 0xFFA0B0C0};
    for (int i = 0; i < 4; ++i) {
        // White goes under each face so that blending would show: the third face would then come
        // out opaque and lighter, not as 0x80708090.
        sheet.fillRect(0, 20 * i, 80, 20, 0xFFFFFFFF);
        sheet.fillRect(0, 20 * i, 80, 20, faces[i]);
    }
    // Row 45 lies in the third look, which covers rows 40 to 59.
    EXPECT_EQ(sheet.getPixel(5, 45), 0x80708090u);
    flixel::FlxGraphic* g = FlxG::bitmap.add(sheet, false, "test.buttonSheet");
    // Adding under a key already in use returns the graphic stored first; the 1 x 1 bitmap does
    // not replace it.
    EXPECT_EQ(FlxG::bitmap.add(flixel::BitmapData(1, 1), false, "test.buttonSheet"), g);
    s.button->loadGraphic(g, true, 80, 20);
    s.button->labelAlphas = {1, 1, 1, 1};
    EXPECT_EQ(s.button->numFrames(), 4);
    // x = 170 is over the button but to the right of the label, so the pixel read below is face
    // colour alone.
    s.h.mouseMove(170, 110);
    s.h.step();
    EXPECT_EQ(s.h.screenshot().getPixel(170, 115), faces[1]);
    s.h.mouseDown();
    s.h.step();
    // Half-transparent face over the black background.
    const uint32_t pressed = s.h.screenshot().getPixel(170, 115);
    // Half alpha over black halves the red: 0x70 is 112, and 112 * 128 / 255 is about 56. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>((pressed >> 16) & 0xFF), 0x70 / 2, 2);
}

TEST(Button, AScreenFixedButtonIsHitWhereItIsDrawnUnderAScrolledCamera) {
    ButtonScreen s;
    // With factor 0 the camera's scroll does not move the button, so the pointer must be tested
    // against its place on the screen, still (100, 100).
    s.button->scrollFactor.set(0, 0);
    FlxG::camera->scroll.set(300, 40);
    s.h.mouseMove(120, 110);
    s.h.step();
    EXPECT_EQ(s.button->status(), Status::HIGHLIGHT);
    // With factor 1 the button is drawn at (100 - 300, 100 - 40) = (-200, 60), so the unmoved
    // pointer at (120, 110) is no longer over it.
    s.button->scrollFactor.set(1, 1);  // now it scrolls away from under the pointer
    s.h.step();
    EXPECT_EQ(s.button->status(), Status::NORMAL);
}
