#include <gtest/gtest.h>

#include <memory>

#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/system/FlxInputEvent.h"
#include "game/entities/Player.h"
#include "game/run/TouchInput.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxInputEvent;
using velmoor::TouchInput;

namespace {

// Level 1 played by touch: a finger has touched (so the controls show), after a few updates.
class TouchButtons : public ::testing::Test {
  protected:
    TouchButtons()
        : h([]() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); }) {
        h.step();
        tap(9, TouchInput::JUMP_X, TouchInput::JUMP_Y);  // a jump: the touch screen is in use
        h.step(30);
        play = h.state<PlayState>();
    }
    void finger(FlxInputEvent::Type type, int id, double x = 0, double y = 0) {
        FlxInputEvent e;
        e.type = type;
        e.code = id;
        e.x = x;
        e.y = y;
        h.inject(e);
    }
    // A finger down for one update, then up.
    void tap(int id, double x, double y) {
        finger(FlxInputEvent::Type::TouchDown, id, x, y);
        h.step();
        finger(FlxInputEvent::Type::TouchUp, id);
        h.step();
    }
    GameHarness h;
    PlayState* play = nullptr;
};

// The pause button pauses as P does, and a second tap plays on; the world waits between.
TEST_F(TouchButtons, ThePauseButtonPausesAndPlaysOn) {
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(TouchInput::controlsShown);
    tap(3, TouchInput::PAUSE.x, TouchInput::PAUSE.y);
    ASSERT_TRUE(play->attempt().paused());
    EXPECT_FALSE(flixel::FlxG::mouse.pressed()) << "the finger on the button is not the pointer";
    const long long clock = play->attempt().clock().updates;
    h.step(20);
    EXPECT_EQ(play->attempt().clock().updates, clock);
    // Held over many updates, a finger is one press: the game stays paused until it lets go
    // and taps again.
    finger(FlxInputEvent::Type::TouchDown, 4, TouchInput::PAUSE.x + 30, TouchInput::PAUSE.y + 20);
    h.step();
    EXPECT_FALSE(play->attempt().paused()) << "the box's edge, within a fingertip";
    h.step(10);
    finger(FlxInputEvent::Type::TouchUp, 4);
    h.step();
    EXPECT_FALSE(play->attempt().paused());
    EXPECT_GT(play->attempt().clock().updates, clock);
}

// The menu button exists only while paused: in play a finger there aims the bow as anywhere
// on the picture; in the pause it leaves for the title menu.
TEST_F(TouchButtons, TheMenuButtonLeavesOnlyFromThePause) {
    ASSERT_NE(play, nullptr);
    finger(FlxInputEvent::Type::TouchDown, 5, TouchInput::MENU.x, TouchInput::MENU.y);
    h.step(5);
    EXPECT_TRUE(flixel::FlxG::mouse.pressed()) << "in play, a pointer finger drawing the bow";
    finger(FlxInputEvent::Type::TouchUp, 5);
    h.step(3);
    ASSERT_NE(h.state<PlayState>(), nullptr);
    tap(6, TouchInput::PAUSE.x, TouchInput::PAUSE.y);
    ASSERT_TRUE(h.state<PlayState>()->attempt().paused());
    tap(7, TouchInput::MENU.x, TouchInput::MENU.y);
    h.step();
    EXPECT_NE(h.state<MenuState>(), nullptr);
    EXPECT_FALSE(TouchInput::menuShown);
    EXPECT_FALSE(TouchInput::menu()) << "the finger that left is nobody's on the title menu";
}

}  // namespace
