#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/system/InputScript.h"
#include "flixel/util/FlxSignal.h"
#include "support/Harness.h"
#include "velmoor/Controls.h"

using flixel::FlxG;
using flixel::FlxInputEvent;
using flixel::InputScript;
using velmoor::Controls;

namespace {

InputScript parsed(const std::string& text) {
    std::string error;
    std::optional<InputScript> s = InputScript::parse(text, "pads.txt", &error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : InputScript{};
}

std::string errorOf(const std::string& text) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(text, "pads.txt", &error).has_value()) << text;
    return error;
}

// ---------------------------------------------------------------- the script's pad numbers

struct PadLine {
    const char* line;
    FlxInputEvent::Type type;
    int pad;
};

class PadNumberTest : public ::testing::TestWithParam<PadLine> {};

TEST_P(PadNumberTest, TrailingPadWordPicksThePad) {
    const PadLine& c = GetParam();
    const InputScript s = parsed(c.line);
    ASSERT_EQ(s.entries().size(), 1u);
    EXPECT_EQ(s.entries()[0].event.type, c.type);
    EXPECT_EQ(s.entries()[0].event.pad, c.pad);
    // Written back, the line reads the same (pad 0 without the word).
    EXPECT_EQ(InputScript::formatLine(1, s.entries()[0].event), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PadNumberTest,
    ::testing::Values(PadLine{"1 pad connect", FlxInputEvent::Type::PadConnect, 0},
                      PadLine{"1 pad connect pad=1", FlxInputEvent::Type::PadConnect, 1},
                      PadLine{"1 pad disconnect pad=15", FlxInputEvent::Type::PadDisconnect, 15},
                      PadLine{"1 pad down A pad=2", FlxInputEvent::Type::PadDown, 2},
                      PadLine{"1 pad up START pad=1", FlxInputEvent::Type::PadUp, 1},
                      PadLine{"1 pad axis RIGHT_X 0.5 pad=3", FlxInputEvent::Type::PadAxis, 3}));

TEST(PadNumber, ExplicitPadZeroIsTheDefault) {
    EXPECT_EQ(parsed("1 pad down A pad=0").entries()[0].event.pad, 0);
}

TEST(PadNumber, BadPadWordsNameTheLine) {
    EXPECT_EQ(errorOf("1 pad connect pad=16"), "pads.txt:1: pad: 'pad=16' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect\n2 pad down A pad=-1"),
              "pads.txt:2: pad: 'pad=-1' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect pad="), "pads.txt:1: pad: 'pad=' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect pad=1x"), "pads.txt:1: pad: 'pad=1x' is not pad=0 to pad=15");
    // Only gamepad lines have a pad, and only one.
    EXPECT_EQ(errorOf("1 key down A pad=1"),
              "pads.txt:1: unexpected 'pad=1' at the end of the line");
    EXPECT_EQ(errorOf("1 pad connect pad=1 pad=2"),
              "pads.txt:1: unexpected 'pad=2' at the end of the line");
}

// ---------------------------------------------------------------- two pads through the real loop

class TwoPads : public ::testing::Test {
  protected:
    void SetUp() override {
        Controls::aimAngle.reset();
        Controls::stickAngle = 0;
        Controls::lastAimLength = 0;
        Controls::aimHeldFor = 0;
        Controls::usingGamepad = false;
        harness_ = std::make_unique<Harness>([] { return std::make_unique<flixel::FlxState>(); });
        FlxG::signals.preUpdate.add(&Controls::poll);
    }
    // Replays a script through the frame loop's own event hook, as --input does.
    void play(const std::string& text, int frames) {
        script_ = parsed(text);
        harness_->game().eventSource = [this](long frame, std::vector<FlxInputEvent>& events) {
            script_.eventsFor(frame, events);
        };
        harness_->step(frames);
    }
    int lastActive() const {
        return FlxG::gamepads.lastActive ? FlxG::gamepads.lastActive->id : -1;
    }

    std::unique_ptr<Harness> harness_;
    InputScript script_;
};

TEST_F(TwoPads, TheSecondPadPlaysAsWellAsTheFirst) {
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "3 pad down A pad=1\n",
        3);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 2);
    ASSERT_NE(FlxG::gamepads.getByID(0), nullptr);
    ASSERT_NE(FlxG::gamepads.getByID(1), nullptr);
    // The first pad is untouched; the second one's A jumps and switches to gamepad play.
    EXPECT_FALSE(FlxG::gamepads.getByID(0)->pressed(flixel::FlxGamepadInputID::A));
    EXPECT_TRUE(Controls::jump());
    EXPECT_TRUE(Controls::usingGamepad);
    EXPECT_EQ(lastActive(), 1);
}

TEST_F(TwoPads, TheLastPadUsedAims) {
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "2 pad axis RIGHT_X 1 pad=1\n"   // the second pad aims right: the first push snaps
        "10 pad axis RIGHT_X 0 pad=1\n"  // and lets go
        "20 pad axis RIGHT_Y 1\n",       // the first pad pushes down and takes over
        19);
    ASSERT_TRUE(Controls::aimAngle.has_value());
    EXPECT_DOUBLE_EQ(*Controls::aimAngle, 0);
    EXPECT_EQ(lastActive(), 1);
    harness_->step(1);
    EXPECT_EQ(lastActive(), 0);
    EXPECT_DOUBLE_EQ(Controls::stickAngle, 90);
    // Smoothed toward the first pad's stick, not snapped (the player was already on a pad).
    EXPECT_GT(*Controls::aimAngle, 0);
    EXPECT_LT(*Controls::aimAngle, 90);
}

TEST_F(TwoPads, UnpluggingTheActivePadHandsOverToTheOther) {
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "2 pad down X pad=1\n"
        "3 pad disconnect pad=1\n"
        "4 pad down RIGHT_TRIGGER\n",
        4);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 1);
    EXPECT_EQ(lastActive(), 0);
    EXPECT_TRUE(Controls::fireJustPressed());
}

}  // namespace
