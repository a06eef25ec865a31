// Controls: the action lists, the stick filters, the aim smoothing and the device switch, driven
// through the framework's real keyboard, mouse and gamepad objects one frame at a time.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <numbers>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxRun.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "game/run/Controls.h"
#include "game/run/GameRun.h"

using flixel::FlxG;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;
using velmoor::Controls;

namespace {

// Time per frame at 60 frames a second; the countdown and the smoothing figures below are worked
// out from it.
constexpr double kFrame = 1.0 / 60.0;

// Each test is a run of its own, framework and game alike, as a fresh program starts it.
class ControlsTest : public ::testing::Test {
  protected:
    flixel::FlxRun::Scope run_;
    GameRun::Scope game_;

    // One frame as the loop runs it: last frame's edges settle, this frame's events land, the
    // pointer's world position is worked out, then the poll.
    void frame(const std::function<void()>& events = {}) {
        // Advancing has to come before the events: done afterwards, it would age the new presses
        // and poll() would no longer see them as just pressed.
        FlxG::keys.advance();
        FlxG::mouse.advance();
        FlxG::gamepads.advance();
        if (events) {
            events();
        }
        FlxG::mouse.updatePosition();
        Controls::poll();
    }

    // A connected pad whose own dead zone is off, so the game's filters are seen alone.
    flixel::FlxGamepad* plugPad() {
        flixel::FlxGamepad* pad = FlxG::gamepads.connect(0);
        pad->deadZone = 0;
        return pad;
    }

    // Sends the two axes as separate events to pad 0, the one plugPad() connects.
    static void stick(double x, double y) {
        FlxG::gamepads.onAxis(0, FlxGamepadAnalogAxis::RIGHT_X, x);
        FlxG::gamepads.onAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, y);
    }
    // The stick at `length` pointing `degrees` (0 right, 90 down).
    static void stickAt(double length, double degrees) {
        // Turns length and angle into the two axes. Y grows downward, so 0.6 at 120 degrees is x
        // -0.3 and y about 0.52: down and to the left.
        const double r = degrees * std::numbers::pi / 180;
        stick(length * std::cos(r), length * std::sin(r));
    }
};

// --- the stick filters ---------------------------------------------------------------------

struct PushCase {
    // The raw length of the stick and the push expected after the dead zone and scaling.
    double length;
    double push;
};

std::ostream& operator<<(std::ostream& os, const PushCase& c) {
    return os << "length " << c.length;
}

class StickPushTest : public ControlsTest, public ::testing::WithParamInterface<PushCase> {};

// The slanted direction splits the length over both axes, so a filter working on each axis alone
// would give other numbers. SetUp leaves the last length at 0, so no reading here can count as a
// drop that starts a hold.
TEST_P(StickPushTest, DeadZoneAndScaling) {
    plugPad();
    stickAt(GetParam().length, 30);
    EXPECT_NEAR(Controls::readStickPush(), GetParam().push, 1e-9);
    // Direction and length are recorded on every reading, inside the dead zone too.
    if (GetParam().length > 0) {
        // A stick at rest has no direction to compare.
        EXPECT_NEAR(Controls::stickAngle, 30, 1e-9);
    }
    EXPECT_NEAR(Controls::lastAimLength, GetParam().length, 1e-9);
}

// The values follow (length - 0.2) / 0.75, kept between 0 and 1. So 0.2 still gives 0, 0.575 gives
// 0.375 / 0.75 = 0.5, 0.95 just reaches 1, and 1.0 would give 1.07 but is cut to 1.
INSTANTIATE_TEST_SUITE_P(Lengths, StickPushTest,
                         ::testing::Values(PushCase{0.0, 0.0}, PushCase{0.1, 0.0},
                                           PushCase{0.2, 0.0}, PushCase{0.2075, 0.01},
                                           PushCase{0.575, 0.5}, PushCase{0.8, 0.8},
                                           PushCase{0.95, 1.0}, PushCase{1.0, 1.0}));

// The starting values differ from the defaults, so any write would show. Without a pad even the
// hold stops counting down.
TEST_F(ControlsTest, NoPadReadsNothingAndTouchesNothing) {
    Controls::stickAngle = 12;
    Controls::lastAimLength = 0.7;
    Controls::aimHeldFor = 0.05;
    EXPECT_EQ(Controls::readStickPush(), 0);
    EXPECT_EQ(Controls::stickAngle, 12);
    EXPECT_EQ(Controls::lastAimLength, 0.7);
    EXPECT_EQ(Controls::aimHeldFor, 0.05);
}

// The mode is first set to the other one, so the test sees the reading itself change it. The
// circular zone measures the length of the stick, which the scaling depends on.
TEST_F(ControlsTest, ReadingSelectsTheCircularDeadZone) {
    flixel::FlxGamepad* pad = plugPad();
    pad->deadZoneMode = flixel::FlxGamepadDeadZoneMode::INDEPENDENT_AXES;
    Controls::readStickPush();
    EXPECT_EQ(pad->deadZoneMode, flixel::FlxGamepadDeadZoneMode::CIRCULAR);
}

TEST_F(ControlsTest, ReleaseDropStartsATenthOfASecondHold) {
    plugPad();
    // The first push snaps the aim to 0 and records a length of 1.0, from which the drop below is
    // measured.
    frame([] { stickAt(1.0, 0); });
    ASSERT_TRUE(Controls::aimAngle.has_value());
    EXPECT_NEAR(*Controls::aimAngle, 0, 1e-9);

    // Springing back: the stick reads 0.6 long pointing somewhere else. 1.0 -> 0.6 is a drop of
    // more than 0.25, so the push is ignored for 0.1 s and the aim keeps its direction.
    for (int i = 0; i < 5; ++i) {
        frame([] { stickAt(0.6, 120); });
        // The first short reading starts the hold at its full 0.1, and each later frame takes off
        // 1/60: the fifth expects 0.1 - 4/60, about 0.033. The ignored readings still record their
        // length, so after the first one 0.6 follows 0.6 and no new drop restarts the hold.
        EXPECT_NEAR(*Controls::aimAngle, 0, 1e-9) << "frame " << i;
        EXPECT_NEAR(Controls::aimHeldFor, 0.1 - i * kFrame, 1e-9) << "frame " << i;
    }
    // 0.1 s is six frames; by the eighth the hold is over and the same reading counts again.
    frame([] { stickAt(0.6, 120); });
    // Subtracting 1/60 six times may leave a tiny remainder instead of exactly 0, so one more
    // frame is played before the checks.
    frame([] { stickAt(0.6, 120); });
    frame([] { stickAt(0.6, 120); });
    EXPECT_EQ(Controls::aimHeldFor, 0);
    EXPECT_GT(*Controls::aimAngle, 0);
}

TEST_F(ControlsTest, SmallDropIsNoRelease) {
    plugPad();
    frame([] { stickAt(1.0, 0); });
    // The aim moves in this same frame, which tells a push that counted from one swallowed by a
    // hold.
    frame([] { stickAt(0.76, 10); });  // 0.24 shorter: still a push
    EXPECT_EQ(Controls::aimHeldFor, 0);
    EXPECT_GT(*Controls::aimAngle, 0);
}

// A pad is needed, since without one the hold is not touched. The first value is shorter than a
// frame and must stop at 0. The second is not a number: it compares false with everything and
// subtracting leaves it unchanged, so a plain countdown would never end.
TEST_F(ControlsTest, HoldCountsDownToZeroNeverBelow) {
    plugPad();
    Controls::aimHeldFor = 0.001;
    Controls::readStickPush();
    EXPECT_EQ(Controls::aimHeldFor, 0);
    Controls::aimHeldFor = std::nan("");
    Controls::readStickPush();
    EXPECT_EQ(Controls::aimHeldFor, 0);
}

// --- aiming ---------------------------------------------------------------------------------

TEST_F(ControlsTest, AimIsEmptyUntilTheStickPassesTheDeadZone) {
    plugPad();
    // A button alone puts the pad in use but gives no direction, so the aim stays empty.
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::A, true); });
    EXPECT_TRUE(Controls::usingGamepad);
    EXPECT_FALSE(Controls::aimAngle.has_value());
    frame([] { stickAt(0.2, 45); });
    EXPECT_FALSE(Controls::aimAngle.has_value());
    // The pad is already in use here, yet the aim lands on 45 at once: with no earlier aim there
    // is nothing to smooth from.
    frame([] { stickAt(0.3, 45); });
    ASSERT_TRUE(Controls::aimAngle.has_value());
    EXPECT_NEAR(*Controls::aimAngle, 45, 1e-9);
}

TEST_F(ControlsTest, FirstPushAfterMouseUseSnapsThenTurnsTheShortWay) {
    plugPad();
    Controls::aimAngle = -60.0;  // an old aim from before the mouse was used
    // The snap requires the aim to be worked out while usingGamepad is still false. If poll() set
    // the flag first, this push would be smoothed from the old -60.
    frame([] { stickAt(1.0, 170); });
    EXPECT_NEAR(*Controls::aimAngle, 170, 1e-9);  // snapped, not smoothed from -60
    EXPECT_TRUE(Controls::usingGamepad);

    // From 170 toward -170 the short way is up through 180 (a 20 degree turn).
    frame([] { stickAt(1.0, -170); });
    // A full push turns at 30 per second, so k is 1 - e^-0.5, about 0.39, and the first frame
    // brings the aim to about 177.9.
    const double k = 1 - std::exp(-30 * kFrame);
    EXPECT_NEAR(*Controls::aimAngle, 170 + 20 * k, 1e-9);
    // Two seconds leave 20 * e^-60 degrees of the turn, far below the tolerance used after the
    // loop.
    for (int i = 0; i < 120; ++i) {
        frame([] { stickAt(1.0, -170); });
        EXPECT_GT(*Controls::aimAngle, 170);
    }
    // Never wrapped: it settles at 190, the same direction as -170.
    EXPECT_NEAR(*Controls::aimAngle, 190, 1e-6);
}

// Angles are in degrees. The aim may lie outside -180 to 180, because turns are added to it
// without wrapping.
struct TurnCase {
    double aim, stick, push, expected;
};

std::ostream& operator<<(std::ostream& os, const TurnCase& c) {
    return os << "aim " << c.aim << " stick " << c.stick << " push " << c.push;
}

class UpdateAimTest : public ControlsTest, public ::testing::WithParamInterface<TurnCase> {};

// Calls updateAim() directly with the stick angle set by hand. The flag and an existing aim are
// both needed, or it would snap instead of smoothing.
TEST_P(UpdateAimTest, SmoothsAtTheRateOfThePush) {
    const TurnCase c = GetParam();
    Controls::usingGamepad = true;
    Controls::aimAngle = c.aim;
    Controls::stickAngle = c.stick;
    Controls::updateAim(c.push);
    EXPECT_NEAR(*Controls::aimAngle, c.expected, 1e-9);
}

// k = 1 - e^-(push * 22 + 8) / 60
const double kSlow = 1 - std::exp(-8.0 / 60);
// Half a push gives 0.5 * 22 + 8 = 19 per second, about 0.27 of the remaining turn in one frame.
// With no push at all the rate is still 8, so the aim keeps turning slowly.
const double kHalf = 1 - std::exp(-19.0 / 60);
const double kFull = 1 - std::exp(-30.0 / 60);

// Each expected value is the aim plus the shortest turn times k. From 350 to 10 the plain
// difference is -340, which becomes +20, so the aim goes on past 350 instead of swinging back.
INSTANTIATE_TEST_SUITE_P(
    Turns, UpdateAimTest,
    ::testing::Values(TurnCase{0, 90, 0, 90 * kSlow}, TurnCase{0, 90, 0.5, 90 * kHalf},
                      TurnCase{0, 90, 1, 90 * kFull}, TurnCase{170, -170, 1, 170 + 20 * kFull},
                      TurnCase{-170, 170, 1, -170 - 20 * kFull},
                      // 720 is the same direction as 0: no turn at all
                      TurnCase{720, 0, 1, 720},
                      // exactly opposite: d = -180, the turn goes the negative way
                      TurnCase{0, 180, 1, -180 * kFull}, TurnCase{350, 10, 1, 350 + 20 * kFull}));

TEST_F(ControlsTest, UpdateAimSnapsWithoutGamepadOrWithoutAim) {
    Controls::stickAngle = 33;
    Controls::usingGamepad = true;
    Controls::updateAim(1);  // no aim yet
    EXPECT_EQ(*Controls::aimAngle, 33);
    // The aim now exists, so this second snap can only come from the flag; the weak push makes no
    // difference.
    Controls::usingGamepad = false;
    Controls::stickAngle = -100;
    Controls::updateAim(0.3);
    EXPECT_EQ(*Controls::aimAngle, -100);
}

// --- lists and actions ----------------------------------------------------------------------

TEST_F(ControlsTest, PressedAndJustPressedOverLists) {
    // One match anywhere in either list is enough, and empty lists match nothing.
    frame([] { FlxG::keys.onKeyDown(FlxKey::S); });
    EXPECT_TRUE(Controls::pressed({FlxKey::W, FlxKey::S}, {}));
    EXPECT_TRUE(Controls::justPressed({FlxKey::W, FlxKey::S}, {}));
    EXPECT_FALSE(Controls::pressed({FlxKey::W}, {}));
    EXPECT_FALSE(Controls::pressed({}, {}));
    // With no new events the key is still held but its press is a frame old, which separates
    // pressed() from justPressed().
    frame();
    EXPECT_TRUE(Controls::pressed({FlxKey::W, FlxKey::S}, {}));
    EXPECT_FALSE(Controls::justPressed({FlxKey::W, FlxKey::S}, {}));

    plugPad();
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::DPAD_DOWN, true); });
    EXPECT_TRUE(Controls::pressed({}, {FlxGamepadInputID::DPAD_UP, FlxGamepadInputID::DPAD_DOWN}));
    // S is still down from the first part, so the list names W, which is not; only the pad's
    // button can make this true.
    EXPECT_TRUE(Controls::justPressed({FlxKey::W},
                                      {FlxGamepadInputID::DPAD_UP, FlxGamepadInputID::DPAD_DOWN}));
    EXPECT_FALSE(Controls::pressed({}, {FlxGamepadInputID::DPAD_UP}));
    frame();
    EXPECT_TRUE(Controls::pressed({}, {FlxGamepadInputID::DPAD_DOWN}));
    EXPECT_FALSE(Controls::justPressed({}, {FlxGamepadInputID::DPAD_DOWN}));
}

// The numbers leave a gap, and pad 0 is connected but idle, so the search must go past both.
TEST_F(ControlsTest, AnyConnectedPadCounts) {
    FlxG::gamepads.connect(0);
    FlxG::gamepads.connect(3);
    frame([] { FlxG::gamepads.onButton(3, FlxGamepadInputID::START, true); });
    EXPECT_TRUE(Controls::menu());
}

// A row ties one action to one key and one button. An action with two buttons needs two rows, as
// jump has.
struct ActionCase {
    const char* name;
    bool (*query)();
    FlxKey key;
    FlxGamepadInputID button;
};

std::ostream& operator<<(std::ostream& os, const ActionCase& c) {
    return os << c.name;
}

class ActionTest : public ControlsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTest, HeldOnEveryFrameByKeyOrPad) {
    const ActionCase c = GetParam();
    EXPECT_FALSE(c.query());
    frame([&] { FlxG::keys.onKeyDown(c.key); });
    // Three frames in a row tell a held action from one that answers only on the press, which
    // would fail on the second.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.query()) << "key, frame " << i;
        frame();
    }
    frame([&] { FlxG::keys.onKeyUp(c.key); });
    frame();
    EXPECT_FALSE(c.query());

    // The key has been let go by now, so from here on the action can only come from the pad.
    plugPad();
    frame([&] { FlxG::gamepads.onButton(0, c.button, true); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.query()) << "pad, frame " << i;
        frame();
    }
    frame([&] { FlxG::gamepads.onButton(0, c.button, false); });
    EXPECT_FALSE(c.query());
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, ActionTest,
    ::testing::Values(
        ActionCase{"left", Controls::left, FlxKey::A, FlxGamepadInputID::DPAD_LEFT},
        ActionCase{"right", Controls::right, FlxKey::D, FlxGamepadInputID::DPAD_RIGHT},
        ActionCase{"up", Controls::up, FlxKey::W, FlxGamepadInputID::DPAD_UP},
        ActionCase{"down", Controls::down, FlxKey::S, FlxGamepadInputID::DPAD_DOWN},
        ActionCase{"jump", Controls::jump, FlxKey::SPACE, FlxGamepadInputID::A},
        ActionCase{"jump2", Controls::jump, FlxKey::SPACE, FlxGamepadInputID::LEFT_TRIGGER},
        ActionCase{"menu", Controls::menu, FlxKey::ESCAPE, FlxGamepadInputID::START},
        ActionCase{"suicide", Controls::suicide, FlxKey::K, FlxGamepadInputID::BACK}),
    [](const auto& p) { return std::string(p.param.name); });

// The left stick gives the same answers as the direction pad. X is still pushed left when Y is
// added, so the second frame is a diagonal.
TEST_F(ControlsTest, LeftStickDirectionsMove) {
    plugPad();
    frame([] { FlxG::gamepads.onAxis(0, FlxGamepadAnalogAxis::LEFT_X, -0.9); });
    EXPECT_TRUE(Controls::left());
    EXPECT_FALSE(Controls::right());
    frame([] { FlxG::gamepads.onAxis(0, FlxGamepadAnalogAxis::LEFT_Y, 0.9); });
    EXPECT_TRUE(Controls::down());
}

// Opposite directions do not cancel here; a caller gets true for both and has to settle it.
TEST_F(ControlsTest, HoldingAAndDTogetherGivesBoth) {
    frame([] {
        FlxG::keys.onKeyDown(FlxKey::A);
        FlxG::keys.onKeyDown(FlxKey::D);
    });
    EXPECT_TRUE(Controls::left());
    EXPECT_TRUE(Controls::right());
}

// The arrow keys walk and climb as A, D, W and S do, each only its own way.
TEST_F(ControlsTest, ArrowKeysWalkAndClimb) {
    const std::pair<FlxKey, bool (*)()> arrows[] = {{FlxKey::LEFT, Controls::left},
                                                    {FlxKey::RIGHT, Controls::right},
                                                    {FlxKey::UP, Controls::up},
                                                    {FlxKey::DOWN, Controls::down}};
    for (const auto& [arrow, action] : arrows) {
        const FlxKey key = arrow;
        frame([key] { FlxG::keys.onKeyDown(key); });
        int held = 0;
        for (const auto& [other, query] : arrows) {
            held += query() ? 1 : 0;
        }
        EXPECT_TRUE(action()) << flixel::flxKeyName(key);
        EXPECT_EQ(held, 1) << flixel::flxKeyName(key);
        frame([key] { FlxG::keys.onKeyUp(key); });
        EXPECT_FALSE(action()) << flixel::flxKeyName(key);
    }
}

// Movement is read by the key's place: on a French keyboard the key with A printed on it sits
// where a US keyboard has Q, and W A S D's places still move; the letter alone does not.
TEST_F(ControlsTest, MovementIsReadByPlaceNotLetter) {
    frame([] { FlxG::keys.onKeyDown(FlxKey::Q, FlxKey::A); });  // AZERTY's Q, at A's place
    EXPECT_TRUE(Controls::left());
    frame([] { FlxG::keys.onKeyUp(FlxKey::Q, FlxKey::A); });
    EXPECT_FALSE(Controls::left());
    frame([] { FlxG::keys.onKeyDown(FlxKey::A, FlxKey::Q); });  // AZERTY's A, at Q's place
    EXPECT_FALSE(Controls::left());
    frame([] { FlxG::keys.onKeyUp(FlxKey::A, FlxKey::Q); });
    // The give-up key is a letter: K where K is printed.
    frame([] { FlxG::keys.onKeyDown(FlxKey::K, FlxKey::SEMICOLON); });
    EXPECT_TRUE(Controls::suicide());
}

// A key changed for this run moves instead of the default one; a key the settings name that is
// no key keeps the default.
TEST_F(ControlsTest, ABoundKeyReplacesTheDefault) {
    Controls::bind(Controls::Action::Left, FlxKey::J);
    frame([] { FlxG::keys.onKeyDown(FlxKey::A); });
    EXPECT_FALSE(Controls::left());
    frame([] { FlxG::keys.onKeyDown(FlxKey::J); });
    EXPECT_TRUE(Controls::left());
    EXPECT_EQ(Controls::boundKey(Controls::Action::Right), FlxKey::D);
}

// The mouse part runs before a pad is connected, so it also shows that firing needs none. In both
// parts the press and the release are each reported for one frame.
TEST_F(ControlsTest, FireByMouseOrRightTrigger) {
    frame([] { FlxG::mouse.onButtonDown(); });
    EXPECT_TRUE(Controls::fireJustPressed());
    EXPECT_FALSE(Controls::fireJustReleased());
    frame();
    EXPECT_FALSE(Controls::fireJustPressed());
    frame([] { FlxG::mouse.onButtonUp(); });
    EXPECT_TRUE(Controls::fireJustReleased());
    frame();
    EXPECT_FALSE(Controls::fireJustReleased());

    plugPad();
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::RIGHT_TRIGGER, true); });
    EXPECT_TRUE(Controls::fireJustPressed());
    frame();
    EXPECT_FALSE(Controls::fireJustPressed());
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::RIGHT_TRIGGER, false); });
    EXPECT_TRUE(Controls::fireJustReleased());
    EXPECT_FALSE(Controls::fireJustPressed());
}

// --- which device is in use -----------------------------------------------------------------

TEST_F(ControlsTest, WithoutPadMouseAndKeysKeepTheCursor) {
    // Movement, a click and a key each get a frame of their own, and none of them may switch
    // devices or hide the cursor.
    frame([] { FlxG::mouse.onMove(100, 100); });
    frame([] { FlxG::mouse.onButtonDown(); });
    frame([] { FlxG::keys.onKeyDown(FlxKey::SPACE); });
    EXPECT_FALSE(Controls::usingGamepad);
    EXPECT_TRUE(FlxG::mouse.visible);
}

TEST_F(ControlsTest, PadButtonHidesTheCursorAndMouseBringsItBack) {
    plugPad();
    FlxG::mouse.visible = true;
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::X, true); });
    EXPECT_TRUE(Controls::usingGamepad);
    EXPECT_FALSE(FlxG::mouse.visible);
    // Moving the pointer is enough to take over, although X is still held on the pad.
    frame([] { FlxG::mouse.onMove(5, 6); });
    EXPECT_FALSE(Controls::usingGamepad);
    EXPECT_TRUE(FlxG::mouse.visible);
    // The button is still held but not newly pressed: it does not switch back.
    frame();
    EXPECT_FALSE(Controls::usingGamepad);
}

TEST_F(ControlsTest, PadWinsOverMouseAndKeysInTheSameFrame) {
    plugPad();
    // All four events land before a single poll, so the result comes from the pad's priority and
    // not from its event being the last.
    frame([] {
        FlxG::mouse.onMove(50, 60);
        FlxG::mouse.onButtonDown();
        FlxG::keys.onKeyDown(FlxKey::K);
        FlxG::gamepads.onButton(0, FlxGamepadInputID::B, true);
    });
    EXPECT_TRUE(Controls::usingGamepad);
    EXPECT_FALSE(FlxG::mouse.visible);
    // B is still held, but only new input counts, so a fresh key alone takes the pad out of use.
    frame([] { FlxG::keys.onKeyDown(FlxKey::Q); });
    EXPECT_FALSE(Controls::usingGamepad);
    // A different key is needed, as Q is still down and would not be a new press. This time the
    // stick, not a button, wins for the pad.
    frame([] {
        FlxG::keys.onKeyDown(FlxKey::E);
        stickAt(0.9, 0);
    });
    EXPECT_TRUE(Controls::usingGamepad);
}

TEST_F(ControlsTest, OnlyThePointerItselfMovingTakesThePadAway) {
    flixel::FlxCamera camera(0, 0, 640, 480);
    FlxG::camera = &camera;
    plugPad();
    // Gives the pointer a place on the screen before the pad takes over, so the loop below moves
    // the view and nothing else.
    frame([] { FlxG::mouse.onMove(300, 200); });
    frame([] { FlxG::gamepads.onButton(0, FlxGamepadInputID::Y, true); });
    ASSERT_TRUE(Controls::usingGamepad);
    // The archer walks with the pad and the view scrolls under the still pointer: its world
    // position changes, yet the pad stays in use, frame after frame.
    for (int i = 0; i < 30; ++i) {
        // Each frame shifts the pointer's world position by 4 while its screen position stays the
        // same. justMoved() is therefore true all the way through and cannot be what decides the
        // switch.
        camera.scroll.x += 4;
        frame();
        EXPECT_TRUE(FlxG::mouse.justMoved()) << i;
        EXPECT_TRUE(Controls::usingGamepad) << i;
        EXPECT_FALSE(FlxG::mouse.visible) << i;
    }
    frame([] { FlxG::mouse.onMove(301, 200); });  // one pixel of real motion
    EXPECT_FALSE(Controls::usingGamepad);
    EXPECT_TRUE(FlxG::mouse.visible);
    // The camera is a local and FlxG holds only its address, which must not outlast the test.
    FlxG::camera = nullptr;
}

// A length of 0.15 is inside the dead zone of 0.2 and gives no push, so a stick resting slightly
// off centre cannot hide the cursor from a mouse player.
TEST_F(ControlsTest, StickPushInDeadZoneDoesNotSwitchToPad) {
    plugPad();
    frame([] { stickAt(0.15, 0); });
    EXPECT_FALSE(Controls::usingGamepad);
    EXPECT_TRUE(FlxG::mouse.visible);
}

}  // namespace
