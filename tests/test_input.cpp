/*
 * Follows input from device events to what a game state can ask of keys, mouse and gamepads, at
 * three depths. Some tests drive a lone FlxKeyboard or FlxGamepad by hand, with advance() as the
 * border between updates. Others queue events in a Harness and read the shared FlxG objects after
 * step(). The last group pushes events into a window on SDL's dummy display, where pollDevices()
 * collects them and step() applies them. Throughout, an edge such as justPressed lives for one
 * update, so the order of queueing, stepping and asking decides each result. Key and pad name
 * tables and the drawn cursor are checked as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Image.h"
#include "platform/Window.h"
#include "support/Harness.h"
#include "support/ScopedEnv.h"

using flixel::FlxG;
using flixel::FlxGamepad;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadDeadZoneMode;
using flixel::FlxGamepadInputID;
using flixel::FlxInputState;
using flixel::FlxKey;
using flixel::FlxKeyboard;

namespace {

// ---------------------------------------------------------------- taps inside one update

// A press and its release arriving in the same update (a quick tap, a touchpad click) are seen
// as a press in that update and a release in the next, instead of not at all.
TEST(FrameInput, PressAndReleaseInOneUpdateIsATap) {
    Harness h;
    using Type = flixel::FlxInputEvent::Type;
    // The pad is connected in a step of its own, so the update under test holds nothing but
    // presses and releases.
    h.inject({Type::PadConnect, 0, 0, 0, 0});
    h.step();
    for (const Type t : {Type::KeyDown, Type::KeyUp}) {
        h.inject({t, static_cast<int>(FlxKey::SPACE), 0, 0, 0});
    }
    h.inject({Type::MouseDown, 0, 0, 0, 0});
    h.inject({Type::MouseUp, 0, 0, 0, 0});
    h.inject({Type::PadDown, static_cast<int>(FlxGamepadInputID::A), 0, 0, 0});
    h.inject({Type::PadUp, static_cast<int>(FlxGamepadInputID::A), 0, 0, 0});
    // All six events fall into this one update. The presses show now, and the releases are held
    // over.
    h.step();
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::SPACE));
    EXPECT_TRUE(FlxG::mouse.justPressed());
    EXPECT_TRUE(FlxG::gamepads.anyJustPressed(FlxGamepadInputID::A));
    // Nothing new was injected: the releases seen here are the ones carried over from the step
    // before.
    h.step();
    EXPECT_TRUE(FlxG::keys.justReleased(FlxKey::SPACE));
    EXPECT_TRUE(FlxG::mouse.justReleased());
    EXPECT_TRUE(FlxG::gamepads.anyJustReleased(FlxGamepadInputID::A));
    // A third update is needed before the inputs are fully at rest, with neither a press nor a
    // release edge left.
    h.step();
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::SPACE));
    EXPECT_FALSE(FlxG::mouse.pressed());
    EXPECT_FALSE(FlxG::gamepads.anyPressed(FlxGamepadInputID::A));
    EXPECT_FALSE(FlxG::keys.justReleased(FlxKey::SPACE));
}

// ---------------------------------------------------------------- keyboard

TEST(Keyboard, EdgeStatesLastExactlyOneUpdate) {
    FlxKeyboard k;
    // advance() opens a new update: a fresh press turns into a plain hold and a fresh release into
    // rest. Calls to onKeyDown and onKeyUp between two advances belong to the same update.
    k.advance();
    k.onKeyDown(FlxKey::A);
    EXPECT_TRUE(k.justPressed(FlxKey::A));
    // pressed() covers the first update of a press too, so a caller need not ask for justPressed()
    // as well.
    EXPECT_TRUE(k.pressed(FlxKey::A));
    EXPECT_FALSE(k.justReleased(FlxKey::A));
    k.advance();
    EXPECT_FALSE(k.justPressed(FlxKey::A));
    EXPECT_TRUE(k.pressed(FlxKey::A));
    // status() gives the one exact state, so the edge must have gone by now for this to be
    // PRESSED.
    EXPECT_EQ(k.status(FlxKey::A), FlxInputState::PRESSED);
    k.onKeyUp(FlxKey::A);
    EXPECT_TRUE(k.justReleased(FlxKey::A));
    EXPECT_FALSE(k.pressed(FlxKey::A));
    // checkStatus() is broader than status(): RELEASED also matches a key let go in this very
    // update, while justReleased() is still true.
    EXPECT_TRUE(k.checkStatus(FlxKey::A, FlxInputState::RELEASED));
    k.advance();
    EXPECT_FALSE(k.justReleased(FlxKey::A));
    EXPECT_EQ(k.status(FlxKey::A), FlxInputState::RELEASED);
}

TEST(Keyboard, AutoRepeatIsNotAFreshPress) {
    FlxKeyboard k;
    k.onKeyDown(FlxKey::SPACE);
    k.advance();
    // A held key sends further key-down events. Taking them as new presses would fire a one-shot
    // action again and again while the key stays down.
    k.onKeyDown(FlxKey::SPACE);
    EXPECT_FALSE(k.justPressed(FlxKey::SPACE));
    EXPECT_TRUE(k.pressed(FlxKey::SPACE));
}

TEST(Keyboard, ReleaseOfAnUnheldKeyIsIgnored) {
    FlxKeyboard k;
    // With no press before it, a release has nothing to end, so it must not make an edge.
    k.onKeyUp(FlxKey::W);
    EXPECT_FALSE(k.justReleased(FlxKey::W));
}

TEST(Keyboard, ListQueriesAndAny) {
    FlxKeyboard k;
    // ANY stands for whichever key is in the asked state, so it is false on an untouched keyboard.
    EXPECT_FALSE(k.pressed(FlxKey::ANY));
    EXPECT_FALSE(k.justPressed(FlxKey::ANY));
    k.onKeyDown(FlxKey::D);
    // One match in the list is enough; A is up and D is down.
    EXPECT_TRUE(k.anyPressed({FlxKey::A, FlxKey::D}));
    EXPECT_TRUE(k.anyJustPressed({FlxKey::D}));
    EXPECT_FALSE(k.anyPressed({FlxKey::A, FlxKey::W}));
    // An empty list has no key that could match, so the answer is false.
    EXPECT_FALSE(k.anyPressed({}));
    EXPECT_TRUE(k.justPressed(FlxKey::ANY));
    k.advance();
    EXPECT_FALSE(k.justPressed(FlxKey::ANY));
    EXPECT_TRUE(k.pressed(FlxKey::ANY));
    // No advance() follows, so the release edge belongs to the update in which it is asked for.
    k.onKeyUp(FlxKey::D);
    EXPECT_TRUE(k.anyJustReleased({FlxKey::A, FlxKey::D}));
    EXPECT_FALSE(k.anyJustReleased({FlxKey::A}));
}

TEST(Keyboard, BothOfTwoHeldKeysReportHeld) {
    FlxKeyboard k;
    k.onKeyDown(FlxKey::A);
    k.onKeyDown(FlxKey::D);
    // Each key keeps its own state: pressing D does not push out A, as a keyboard that remembered
    // only the latest key would.
    k.advance();
    EXPECT_TRUE(k.pressed(FlxKey::A));
    EXPECT_TRUE(k.pressed(FlxKey::D));
}

TEST(Keyboard, CodesOutsideTheTableAreIgnored) {
    FlxKeyboard k;
    // One code lies above the table and one below zero. Neither may be stored, which the ANY query
    // shows, and asking for such a code must also give a plain false.
    k.onKeyDown(static_cast<FlxKey>(300));
    k.onKeyDown(static_cast<FlxKey>(-7));
    EXPECT_FALSE(k.pressed(FlxKey::ANY));
    EXPECT_FALSE(k.pressed(static_cast<FlxKey>(300)));
    // NONE is a value of the key type but not a key, so it is never held.
    EXPECT_FALSE(k.pressed(FlxKey::NONE));
}

TEST(Keyboard, DisabledKeyboardReportsNothing) {
    FlxKeyboard k;
    k.onKeyDown(FlxKey::K);
    // Switching the keyboard off hides its answers but keeps what it knows: K, pressed beforehand,
    // is reported as held again once enabled returns to true.
    k.enabled = false;
    EXPECT_FALSE(k.pressed(FlxKey::K));
    k.enabled = true;
    EXPECT_TRUE(k.pressed(FlxKey::K));
}

TEST(KeyNames, EveryNamedKeyRoundTrips) {
    // The list grows to 66 names: 18 written out here, 26 letters, 10 digits spelled as words and
    // F1 to F12.
    std::vector<std::string> names = {"SPACE",   "ENTER", "ESCAPE", "BACKSPACE", "UP",   "DOWN",
                                      "LEFT",    "RIGHT", "PLUS",   "MINUS",     "TAB",  "SHIFT",
                                      "CONTROL", "ALT",   "PAGEUP", "PAGEDOWN",  "HOME", "END"};
    for (char c = 'A'; c <= 'Z'; ++c) {
        // Builds a string of one copy of the letter.
        names.emplace_back(1, c);
    }
    for (const char* d :
         {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"}) {
        names.emplace_back(d);
    }
    for (int i = 1; i <= 12; ++i) {
        names.push_back("F" + std::to_string(i));
    }
    for (const std::string& n : names) {
        // Name to key and back to name must give the same text. A key with two names could pass
        // for only one of them.
        const auto key = flixel::flxKeyFromName(n);
        ASSERT_TRUE(key.has_value()) << n;
        EXPECT_EQ(flixel::flxKeyName(*key), n);
    }
}

TEST(KeyNames, CodesAreTheGamesNumbers) {
    struct Case {
        const char* name;
        int code;
    };
    // Letters and digits have the codes of their ASCII capitals and figures, so A is 65 and ZERO
    // is 48. The function keys run on without gaps, from F1 at 112 to F12 at 123.
    const Case cases[] = {{"A", 65},     {"D", 68},     {"K", 75},      {"S", 83},
                          {"W", 87},     {"Z", 90},     {"SPACE", 32},  {"ESCAPE", 27},
                          {"ENTER", 13}, {"ZERO", 48},  {"NINE", 57},   {"F1", 112},
                          {"F12", 123},  {"PLUS", 187}, {"MINUS", 189}, {"BACKSPACE", 8},
                          {"LEFT", 37},  {"UP", 38},    {"RIGHT", 39},  {"DOWN", 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(*flixel::flxKeyFromName(c.name)), c.code) << c.name;
    }
}

TEST(KeyNames, UnknownNamesGiveNothing) {
    // Names must match exactly. Lower case fails, a digit has to be spelled as a word, and F
    // numbers outside 1 to 12, with a leading zero or with trailing text are refused rather than
    // read as F1.
    for (const char* n : {"", "a", "F0", "F13", "F01", "SPACEBAR", "AA", "1", "F1X"}) {
        EXPECT_FALSE(flixel::flxKeyFromName(n).has_value()) << n;
    }
    // The way back has a quiet failure as well: a code without a name gives an empty string.
    EXPECT_EQ(flixel::flxKeyName(static_cast<FlxKey>(200)), "");
}

TEST(KeyMapping, DeviceKeysMapToGameCodes) {
    // SDL key codes of printable keys are their characters.
    struct Case {
        int sdl;
        FlxKey key;
    };
    // Both '=' and '+' lead to PLUS, so the key works with or without shift. For keys that print
    // no character SDL sets bit 30 and adds the scancode: 0x40000068 is scancode 0x68, or 104.
    const Case cases[] = {{'a', FlxKey::A},
                          {'z', FlxKey::Z},
                          {'0', FlxKey::ZERO},
                          {'9', FlxKey::NINE},
                          {' ', FlxKey::SPACE},
                          {'\r', FlxKey::ENTER},
                          {27, FlxKey::ESCAPE},
                          {'\b', FlxKey::BACKSPACE},
                          {'=', FlxKey::PLUS},
                          {'+', FlxKey::PLUS},
                          {'-', FlxKey::MINUS},
                          {'`', FlxKey::GRAVEACCENT},
                          {';', FlxKey::SEMICOLON},
                          {'/', FlxKey::SLASH},
                          {127, FlxKey::DELETE},
                          // Keys the game has no name for still arrive as a key (SDL's F13).
                          {0x40000068, FlxKey::OTHER}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::flxKeyCodeForSdlKey(c.sdl), static_cast<int>(c.key)) << c.sdl;
    }
    // -1 means no key at all, unlike OTHER, which is a real press of a key the game cannot name.
    EXPECT_EQ(platform::flxKeyCodeForSdlKey(0), -1) << "SDL's unknown key";
}

// A key's place comes from its scancode (USB's numbers, which SDL keeps): the letter or digit a US
// keyboard has there, whatever the layout prints on it; other keys sit alike on every layout.
TEST(SdlKeys, PlacesComeFromScancodes) {
    struct Case {
        int scancode;
        int place;
    };
    // Letters run in alphabetical order from 4, so Q, sixteen after A, is 20 and Z is 29. Digits
    // start with ONE at 30 and end with ZERO at 39. Space (44) and the right arrow (79) are not
    // letters or digits and give -1.
    const Case cases[] = {{4, static_cast<int>(FlxKey::A)},
                          {20, static_cast<int>(FlxKey::Q)},
                          {26, static_cast<int>(FlxKey::W)},
                          {29, static_cast<int>(FlxKey::Z)},
                          {30, static_cast<int>(FlxKey::ONE)},
                          {39, static_cast<int>(FlxKey::ZERO)},
                          {44, -1},
                          {79, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::flxPlaceForSdlScancode(c.scancode), c.place) << c.scancode;
    }
}

// Counts what the state sees of one key in each of its updates.
class KeyWatchState : public flixel::FlxState {
  public:
    // One entry per update, in order, each of three characters: P for just pressed, H for held, R
    // for just released, and a dash where the answer is no.
    std::vector<std::string> seen;
    void update(double elapsed) override {
        // The answers are read inside update() because edges are meant for the state's own update;
        // a look from outside could not prove that no update missed or repeated one.
        FlxState::update(elapsed);
        std::string s;
        s += FlxG::keys.justPressed(FlxKey::SPACE) ? "P" : "-";
        s += FlxG::keys.pressed(FlxKey::SPACE) ? "H" : "-";
        s += FlxG::keys.justReleased(FlxKey::SPACE) ? "R" : "-";
        seen.push_back(s);
    }
};

TEST(Keyboard, ThroughTheLoopEachEdgeIsSeenInExactlyOneUpdate) {
    Harness h([] { return std::make_unique<KeyWatchState>(); });
    // Eight updates follow. The long press gives PH- and then -H- twice, its release gives --R and
    // then ---. The tap gives PH-, --R and ---, with no plain hold between its two edges.
    h.keyDown(FlxKey::SPACE);
    h.step(3);
    h.keyUp(FlxKey::SPACE);
    h.step(2);
    h.tap(FlxKey::SPACE);
    h.step(3);
    const std::vector<std::string> want = {"PH-", "-H-", "-H-", "--R", "---", "PH-", "--R", "---"};
    EXPECT_EQ(h.state<KeyWatchState>()->seen, want);
}

// ---------------------------------------------------------------- mouse

TEST(Mouse, ButtonEdgesLastOneUpdate) {
    Harness h;
    // The button obeys the same rule as a key, here through the whole loop: the event is queued,
    // the next step applies it, and the step after that ends the edge.
    h.mouseDown();
    h.step();
    EXPECT_TRUE(FlxG::mouse.justPressed());
    EXPECT_TRUE(FlxG::mouse.pressed());
    h.step();
    EXPECT_FALSE(FlxG::mouse.justPressed());
    EXPECT_TRUE(FlxG::mouse.pressed());
    h.mouseUp();
    h.step();
    EXPECT_TRUE(FlxG::mouse.justReleased());
    EXPECT_FALSE(FlxG::mouse.pressed());
    h.step();
    EXPECT_FALSE(FlxG::mouse.justReleased());
}

TEST(Mouse, WorldPositionFollowsCameraScroll) {
    Harness h;
    // With the camera unscrolled, screen and world positions agree, so both read 100 after the
    // step.
    h.mouseMove(100, 40);
    h.step();
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenX, 100);
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenY, 40);
    EXPECT_DOUBLE_EQ(FlxG::mouse.x, 100);
    EXPECT_TRUE(FlxG::mouse.justMoved());
    // justMoved() is an edge too and ends by itself in the next update without a motion event.
    h.step();
    EXPECT_FALSE(FlxG::mouse.justMoved());

    // The pointer stays still while the view scrolls: the world point under it moves.
    FlxG::camera->scroll.set(30, 5);
    h.step();
    // The world position is the screen position plus the scroll: 100 + 30 = 130 and 40 + 5 = 45.
    // It is worked out again in each update, not only when the mouse reports a motion.
    EXPECT_DOUBLE_EQ(FlxG::mouse.x, 130);
    EXPECT_DOUBLE_EQ(FlxG::mouse.y, 45);
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenX, 100);
    // Movement is judged by the world point, so scrolling alone counts although screenX has not
    // changed.
    EXPECT_TRUE(FlxG::mouse.justMoved());
    h.step();
    EXPECT_FALSE(FlxG::mouse.justMoved());

    // A move back to the same world point is no movement.
    h.mouseMove(100, 40);
    // An event did arrive, but the point is the same as before. What counts is a changed position,
    // not the presence of an event.
    h.step();
    EXPECT_FALSE(FlxG::mouse.justMoved());
}

TEST(Mouse, FocusLossReleasesButtonAndKeys) {
    Harness h;
    h.mouseDown();
    h.keyDown(FlxKey::D);
    h.step();
    ASSERT_TRUE(FlxG::mouse.pressed());
    ASSERT_TRUE(FlxG::keys.pressed(FlxKey::D));
    // Whether losing the focus pauses the game hangs on this flag, so the test sets it rather than
    // rely on a default.
    h.game().pauseOnFocusLost = true;
    // Called directly, with no step after it: the pause and the letting go of button and keys take
    // effect at once. A paused game might otherwise keep D held, since its key-up would go to
    // another window.
    h.game().onFocusLost();
    EXPECT_TRUE(h.game().paused());
    EXPECT_FALSE(FlxG::mouse.pressed());
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::ANY));
    h.game().onFocusGained();
    EXPECT_FALSE(h.game().paused());
}

// ---------------------------------------------------------------- gamepads

TEST(Gamepad, UnplugWhileHeldLeavesNothingHeld) {
    Harness h;
    h.padConnect(0);
    h.padButton(0, FlxGamepadInputID::A, true);
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_TRIGGER, 0.9);
    h.padAxis(0, FlxGamepadAnalogAxis::LEFT_X, -0.8);
    // Two steps, so the inputs are plainly held, with their press edges gone, when the pad is
    // pulled.
    h.step(2);
    ASSERT_TRUE(FlxG::gamepads.anyPressed(FlxGamepadInputID::A));
    ASSERT_TRUE(FlxG::gamepads.anyPressed(FlxGamepadInputID::RIGHT_TRIGGER));
    ASSERT_TRUE(FlxG::gamepads.anyPressed(FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT));

    h.padDisconnect(0);
    h.step();
    // One of each kind: a real button, a trigger and a stick direction. The last two are worked
    // out from axis values, so they need letting go just as much as the button does.
    const FlxGamepadInputID held[] = {FlxGamepadInputID::A, FlxGamepadInputID::RIGHT_TRIGGER,
                                      FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT};
    for (FlxGamepadInputID id : held) {
        EXPECT_FALSE(FlxG::gamepads.anyPressed(id)) << flixel::gamepadInputName(id);
        // The pad itself is gone, yet the release can still be asked for through the manager for
        // this one update, so code waiting for a release is not left hanging.
        EXPECT_TRUE(FlxG::gamepads.anyJustReleased(id)) << flixel::gamepadInputName(id);
    }
    // Only inputs that were held give a release; B never was.
    EXPECT_FALSE(FlxG::gamepads.anyJustReleased(FlxGamepadInputID::B));
    EXPECT_EQ(FlxG::gamepads.lastActive, nullptr);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 0);
    EXPECT_EQ(FlxG::gamepads.getByID(0), nullptr);

    // The release edge of a departed pad has to end like any other, although there is no pad left
    // to advance.
    h.step();
    for (FlxGamepadInputID id : held) {
        EXPECT_FALSE(FlxG::gamepads.anyJustReleased(id)) << flixel::gamepadInputName(id);
        EXPECT_FALSE(FlxG::gamepads.anyPressed(id)) << flixel::gamepadInputName(id);
    }
    EXPECT_FALSE(FlxG::gamepads.anyButton(FlxInputState::PRESSED));

    // Plugged in again it works as new, with the stick back at rest.
    h.padConnect(0);
    // The connection and this press go into the same step, so the press must be taken by the new
    // pad and not lost.
    h.padButton(0, FlxGamepadInputID::B, true);
    h.step();
    ASSERT_NE(FlxG::gamepads.getByID(0), nullptr);
    EXPECT_TRUE(FlxG::gamepads.anyJustPressed(FlxGamepadInputID::B));
    EXPECT_FALSE(FlxG::gamepads.anyPressed(FlxGamepadInputID::A));
    // The stick stood at -0.8 when the pad was pulled. That value must not come back with the id.
    EXPECT_DOUBLE_EQ(FlxG::gamepads.getByID(0)->getAxis(FlxGamepadAnalogAxis::LEFT_X), 0.0);
    EXPECT_EQ(FlxG::gamepads.lastActive, FlxG::gamepads.getByID(0));
}

TEST(Gamepad, LastActiveFollowsInputAndConnections) {
    Harness h;
    EXPECT_EQ(FlxG::gamepads.lastActive, nullptr);
    h.padConnect(0);
    h.step();
    FlxGamepad* pad0 = FlxG::gamepads.getByID(0);
    ASSERT_NE(pad0, nullptr);
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);

    h.padConnect(1);
    // Plugging a pad in is enough to make it the last active one, before it sends any input.
    h.step();
    FlxGamepad* pad1 = FlxG::gamepads.getByID(1);
    EXPECT_EQ(FlxG::gamepads.lastActive, pad1);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 2);
    // This query looks at the order of ids, not at recent use, so it still gives pad 0 while
    // lastActive is pad 1.
    EXPECT_EQ(FlxG::gamepads.getFirstActiveGamepad(), pad0);

    h.padButton(0, FlxGamepadInputID::X, true);
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);

    // A stick resting inside its dead zone does not take over...
    h.padAxis(1, FlxGamepadAnalogAxis::RIGHT_X, 0.05);
    // The stick's small drift is applied here, but pad 0 must stay last active, or a worn stick
    // could steal the role from the pad in use.
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);
    // ...a real push does.
    h.padAxis(1, FlxGamepadAnalogAxis::RIGHT_X, 0.6);
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, pad1);

    // When the last active pad leaves, the role passes to one that is still connected. It becomes
    // null only when no pad remains.
    h.padDisconnect(1);
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);
    h.padDisconnect(0);
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, nullptr);
}

TEST(Gamepad, UnplugOfAnotherPadKeepsLastActive) {
    Harness h;
    h.padConnect(0);
    h.padConnect(1);
    // Pad 1 was connected later, but this press comes after both connections, so pad 0 is the last
    // active one when pad 1 leaves.
    h.padButton(0, FlxGamepadInputID::A, true);
    h.step();
    FlxGamepad* pad0 = FlxG::gamepads.getByID(0);
    h.padDisconnect(1);
    h.step();
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);
    EXPECT_TRUE(FlxG::gamepads.anyPressed(FlxGamepadInputID::A));
}

TEST(Gamepad, TriggersAndLeftStickActAsButtons) {
    // A lone pad with no harness: setAxis() takes effect at once and can be asked about without a
    // step.
    FlxGamepad pad(0);
    struct Case {
        FlxGamepadAnalogAxis axis;
        double value;
        FlxGamepadInputID input;
        bool pressed;
    };
    // Each row names the axis moved, its value, the input asked about and the answer. The trigger
    // limit itself does not count: 0.51 presses and 0.5 does not. Negative x is left and negative
    // y is up, and a push one way must not press the opposite direction.
    const Case cases[] = {
        {FlxGamepadAnalogAxis::LEFT_TRIGGER, 0.9, FlxGamepadInputID::LEFT_TRIGGER, true},
        {FlxGamepadAnalogAxis::LEFT_TRIGGER, 0.3, FlxGamepadInputID::LEFT_TRIGGER, false},
        {FlxGamepadAnalogAxis::RIGHT_TRIGGER, 0.51, FlxGamepadInputID::RIGHT_TRIGGER, true},
        {FlxGamepadAnalogAxis::RIGHT_TRIGGER, 0.5, FlxGamepadInputID::RIGHT_TRIGGER, false},
        {FlxGamepadAnalogAxis::LEFT_X, -0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT, true},
        {FlxGamepadAnalogAxis::LEFT_X, -0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT, false},
        {FlxGamepadAnalogAxis::LEFT_X, 0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT, true},
        {FlxGamepadAnalogAxis::LEFT_X, 0.4, FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT, false},
        {FlxGamepadAnalogAxis::LEFT_Y, -0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_UP, true},
        {FlxGamepadAnalogAxis::LEFT_Y, 0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN, true},
        {FlxGamepadAnalogAxis::LEFT_Y, 0.7, FlxGamepadInputID::LEFT_STICK_DIGITAL_UP, false},
        // The right stick is never a digital direction.
        {FlxGamepadAnalogAxis::RIGHT_X, -0.9, FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT, false},
    };
    for (const Case& c : cases) {
        // Clears what the previous row held, and advance() then ends the release edges this makes.
        // Without both, a trigger held over from the row before could not be just pressed again.
        pad.releaseAll();
        pad.advance();
        pad.setAxis(c.axis, c.value);
        EXPECT_EQ(pad.pressed(c.input), c.pressed)
            << flixel::gamepadInputName(c.input) << " at " << c.value;
        // The press made by an axis also has its edge in the same update, just as a real button's
        // would.
        EXPECT_EQ(pad.justPressed(c.input), c.pressed) << flixel::gamepadInputName(c.input);
    }
}

TEST(Gamepad, AnyButtonCountsTriggersAndStickDirections) {
    const FlxGamepadAnalogAxis axes[] = {
        FlxGamepadAnalogAxis::LEFT_TRIGGER, FlxGamepadAnalogAxis::RIGHT_TRIGGER,
        FlxGamepadAnalogAxis::LEFT_X, FlxGamepadAnalogAxis::LEFT_Y};
    for (FlxGamepadAnalogAxis axis : axes) {
        FlxGamepad pad(0);
        // The same pad first gets a value too small to press anything and then a larger one. Only
        // crossing the limit may give the edge.
        pad.setAxis(axis, 0.3);
        EXPECT_FALSE(pad.anyButton(FlxInputState::JUST_PRESSED)) << static_cast<int>(axis);
        pad.setAxis(axis, 0.8);
        EXPECT_TRUE(pad.anyButton(FlxInputState::JUST_PRESSED)) << static_cast<int>(axis);
        EXPECT_TRUE(pad.anyButton(FlxInputState::PRESSED)) << static_cast<int>(axis);
    }
    FlxGamepad still(0);
    // Even a full push of the right stick stays out of anyButton(), so a "press any button" check
    // cannot be set off by aiming.
    still.setAxis(FlxGamepadAnalogAxis::RIGHT_X, 1.0);  // aiming is not a button
    EXPECT_FALSE(still.anyButton(FlxInputState::PRESSED));
}

TEST(Gamepad, TriggerReleaseIsAJustReleased) {
    FlxGamepad pad(0);
    pad.setAxis(FlxGamepadAnalogAxis::RIGHT_TRIGGER, 1.0);
    pad.advance();
    // The trigger need not return to zero: falling from 1.0 to 0.2 takes it below the limit, and
    // that is the release.
    pad.setAxis(FlxGamepadAnalogAxis::RIGHT_TRIGGER, 0.2);
    EXPECT_TRUE(pad.justReleased(FlxGamepadInputID::RIGHT_TRIGGER));
    pad.advance();
    EXPECT_FALSE(pad.justReleased(FlxGamepadInputID::RIGHT_TRIGGER));
}

TEST(Gamepad, AcceptAndCancelAreAAndB) {
    FlxGamepad pad(0);
    // ACCEPT and CANCEL are second names for A and B, not inputs with a state of their own. The
    // test goes both ways: it sets A and asks for ACCEPT, then sets CANCEL and asks for B.
    pad.setButton(FlxGamepadInputID::A, true);
    EXPECT_TRUE(pad.justPressed(FlxGamepadInputID::ACCEPT));
    EXPECT_FALSE(pad.pressed(FlxGamepadInputID::CANCEL));
    pad.setButton(FlxGamepadInputID::CANCEL, true);
    EXPECT_TRUE(pad.pressed(FlxGamepadInputID::B));
    EXPECT_TRUE(pad.pressed(FlxGamepadInputID::ANY));
}

TEST(Gamepad, HeldButtonIsJustPressedOnlyOnce) {
    FlxGamepad pad(0);
    pad.setButton(FlxGamepadInputID::START, true);
    EXPECT_TRUE(pad.anyButton(FlxInputState::JUST_PRESSED));
    pad.advance();
    // Setting a held button to true again must change nothing, so a source that repeats its state
    // in each update does not create new presses.
    pad.setButton(FlxGamepadInputID::START, true);
    EXPECT_FALSE(pad.anyButton(FlxInputState::JUST_PRESSED));
    EXPECT_TRUE(pad.anyButton(FlxInputState::PRESSED));
}

TEST(Gamepad, OutOfRangeInputsAreIgnored) {
    FlxGamepad pad(0);
    // Identifiers past either end of the range must be dropped before they are used as a place in
    // a table.
    pad.setButton(static_cast<FlxGamepadInputID>(99), true);
    pad.setButton(static_cast<FlxGamepadInputID>(-5), true);
    pad.setAxis(static_cast<FlxGamepadAnalogAxis>(17), 1.0);
    // NaN compares false with every number, so clamping alone need not catch it. The axis has to
    // keep its earlier value, here 0.
    pad.setAxis(FlxGamepadAnalogAxis::LEFT_X, std::nan(""));
    EXPECT_FALSE(pad.anyButton(FlxInputState::PRESSED));
    EXPECT_DOUBLE_EQ(pad.getAxis(FlxGamepadAnalogAxis::LEFT_X), 0.0);
}

// x and y are the raw stick position; wantX and wantY are what should be left of it under the
// given mode.
struct DeadZoneCase {
    double x, y;
    FlxGamepadDeadZoneMode mode;
    double wantX, wantY;
};

class DeadZoneTest : public ::testing::TestWithParam<DeadZoneCase> {};

TEST_P(DeadZoneTest, RightStickAfterDeadZone) {
    const DeadZoneCase c = GetParam();
    FlxGamepad pad(0);
    // Set here so that the table below rests on a known radius of 0.15 and not on the pad's
    // default.
    pad.deadZone = 0.15;
    pad.deadZoneMode = c.mode;
    pad.setAxis(FlxGamepadAnalogAxis::RIGHT_X, c.x);
    pad.setAxis(FlxGamepadAnalogAxis::RIGHT_Y, c.y);
    const flixel::FlxPoint v = pad.getAnalogAxes(FlxGamepadInputID::RIGHT_ANALOG_STICK);
    EXPECT_DOUBLE_EQ(v.x, c.wantX);
    EXPECT_DOUBLE_EQ(v.y, c.wantY);
    // Reading a single axis must agree with reading the stick as a pair. In circular mode that
    // means the x answer also depends on y, since the length of both decides.
    EXPECT_DOUBLE_EQ(pad.getAxis(FlxGamepadAnalogAxis::RIGHT_X), c.wantX);
    EXPECT_DOUBLE_EQ(pad.getAxis(FlxGamepadAnalogAxis::RIGHT_Y), c.wantY);
}

constexpr auto kCircular = FlxGamepadDeadZoneMode::CIRCULAR;
constexpr auto kIndependent = FlxGamepadDeadZoneMode::INDEPENDENT_AXES;

// Circular mode compares the length of the vector with 0.15, independent mode each axis by itself.
// (0.1, 0.1) has length 0.141 and is dropped either way. (0.12, 0.12) has length 0.170, so it
// passes the first and fails the second. What passes is not rescaled.
INSTANTIATE_TEST_SUITE_P(
    Sticks, DeadZoneTest,
    ::testing::Values(
        // Inside the disc: nothing.
        DeadZoneCase{0.1, 0.1, kCircular, 0, 0}, DeadZoneCase{0.1, 0.1, kIndependent, 0, 0},
        // A diagonal whose axes are each inside but whose length is outside.
        DeadZoneCase{0.12, 0.12, kCircular, 0.12, 0.12},
        DeadZoneCase{0.12, 0.12, kIndependent, 0, 0},
        // Outside the disc the vector is unchanged, small axis included.
        DeadZoneCase{0.5, 0.05, kCircular, 0.5, 0.05},
        DeadZoneCase{0.5, 0.05, kIndependent, 0.5, 0},
        DeadZoneCase{-0.6, 0.8, kCircular, -0.6, 0.8},
        DeadZoneCase{-0.6, 0.8, kIndependent, -0.6, 0.8}, DeadZoneCase{0, 0, kCircular, 0, 0}),
    [](const auto& p) {
        // Test names may hold only letters, digits and underscores, so a value is written in
        // hundredths with "m" for minus: -0.6 becomes m60. Rounding is needed because a product
        // such as 0.12 * 100 may fall just short of the whole number.
        auto hundredths = [](double v) {
            const int n = static_cast<int>(std::lround(v * 100));
            return (n < 0 ? "m" : "") + std::to_string(std::abs(n));
        };
        const DeadZoneCase& c = p.param;
        // The mode goes in front because the same pair of values appears under both modes and
        // parameter names must be unique. One full name is circular_m60_80.
        return (c.mode == kCircular ? std::string("circular_") : std::string("axes_")) +
               hundredths(c.x) + "_" + hundredths(c.y);
    });

TEST(Gamepad, StickValuesAreClampedToOne) {
    FlxGamepad pad(0);
    // The value is cut to the range -1 to 1, keeping its sign, rather than refused as NaN is.
    pad.setAxis(FlxGamepadAnalogAxis::LEFT_X, -3.0);
    EXPECT_DOUBLE_EQ(pad.getAxis(FlxGamepadAnalogAxis::LEFT_X), -1.0);
    const flixel::FlxPoint left = pad.getAnalogAxes(FlxGamepadInputID::LEFT_ANALOG_STICK);
    EXPECT_DOUBLE_EQ(left.x, -1.0);
    EXPECT_DOUBLE_EQ(left.y, 0.0);
    // A is not a stick, so asking for its pair of axes gives the zero point instead of failing.
    EXPECT_EQ(pad.getAnalogAxes(FlxGamepadInputID::A), flixel::FlxPoint(0, 0));
}

TEST(GamepadNames, ScriptNamesMapToInputs) {
    struct Case {
        const char* name;
        int id;
    };
    // The numbers are fixed by this table, so reordering the inputs in the type would break it.
    // The shoulders are 4 and 5, while the triggers, which are driven by axes, come after the
    // d-pad at 17 and 18.
    const Case cases[] = {{"A", 0},
                          {"B", 1},
                          {"X", 2},
                          {"Y", 3},
                          {"BACK", 6},
                          {"START", 7},
                          {"GUIDE", 10},
                          {"DPAD_UP", 11},
                          {"DPAD_DOWN", 12},
                          {"DPAD_LEFT", 13},
                          {"DPAD_RIGHT", 14},
                          {"LEFT_SHOULDER", 4},
                          {"RIGHT_SHOULDER", 5},
                          {"LEFT_TRIGGER", 17},
                          {"RIGHT_TRIGGER", 18}};
    for (const Case& c : cases) {
        const auto id = flixel::gamepadInputFromName(c.name);
        ASSERT_TRUE(id.has_value()) << c.name;
        EXPECT_EQ(static_cast<int>(*id), c.id) << c.name;
        EXPECT_EQ(flixel::gamepadInputName(*id), c.name);
    }
    // As with keys, unknown names and lower case give nothing.
    EXPECT_FALSE(flixel::gamepadInputFromName("TRIANGLE").has_value());
    EXPECT_FALSE(flixel::gamepadInputFromName("a").has_value());
}

TEST(GamepadNames, AxisNames) {
    // The order matters: the place of a name in this list is the number its axis must have, from
    // LEFT_X at 0 to RIGHT_TRIGGER at 5. LEFT_TRIGGER and RIGHT_TRIGGER are also names of inputs,
    // with other numbers, so the two lookups must stay apart.
    const char* names[] = {"LEFT_X",  "LEFT_Y",       "RIGHT_X",
                           "RIGHT_Y", "LEFT_TRIGGER", "RIGHT_TRIGGER"};
    for (int i = 0; i < 6; ++i) {
        const auto axis = flixel::gamepadAxisFromName(names[i]);
        ASSERT_TRUE(axis.has_value()) << names[i];
        EXPECT_EQ(static_cast<int>(*axis), i);
        EXPECT_EQ(flixel::gamepadAxisName(*axis), names[i]);
    }
    EXPECT_FALSE(flixel::gamepadAxisFromName("LEFT_Z").has_value());
    // 6 is the first number past the last axis, the nearest one that must have no name.
    EXPECT_EQ(flixel::gamepadAxisName(static_cast<flixel::FlxGamepadAnalogAxis>(6)), "");
}

TEST(Gamepad, InputFromAnUnknownPadPlugsItIn) {
    Harness h;
    // No connection was announced for pad 3. Its first event has to create it and still count as a
    // press in the same update.
    h.padButton(3, FlxGamepadInputID::Y, true);
    h.step();
    ASSERT_NE(FlxG::gamepads.getByID(3), nullptr);
    EXPECT_TRUE(FlxG::gamepads.anyJustPressed(FlxGamepadInputID::Y));
    EXPECT_EQ(FlxG::gamepads.lastActive, FlxG::gamepads.getByID(3));
}

TEST(Gamepad, HarnessTeardownForgetsPads) {
    {
        // The inner scope ends this harness with A still held. FlxG's pads are shared by all tests
        // in the process, so whatever stayed behind would leak into the next one.
        Harness h;
        h.padConnect(0);
        h.padButton(0, FlxGamepadInputID::A, true);
        h.step();
        ASSERT_EQ(FlxG::gamepads.numActiveGamepads(), 1);
    }
    Harness h;
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 0);
    EXPECT_EQ(FlxG::gamepads.lastActive, nullptr);
    // One update is run as well, since a held button left behind might show up only now, as a hold
    // or as a late release edge.
    h.step();
    EXPECT_FALSE(FlxG::gamepads.anyButton(FlxInputState::PRESSED));
    EXPECT_FALSE(FlxG::gamepads.anyButton(FlxInputState::JUST_RELEASED));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the cursor

// A 15 x 15 cursor, transparent but for its hot spot (7, 7) in red and its corner in green.
std::string writeCursor() {
    // Colours are written as alpha, red, green, blue, so 0x00000000 is fully transparent and
    // 0xFFFF0000 is opaque red.
    platform::Image img(15, 15, true, 0x00000000);
    img.setPixel(7, 7, 0xFFFF0000);
    img.setPixel(0, 0, 0xFF00FF00);
    // One file per test and process: ctest runs tests side by side.
    const std::string name = std::string("korvessa_cursor_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(getpid()) + ".png";
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::string error;
    // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and
    // cannot be used in a function that returns a string. The caller has to remove the file.
    EXPECT_TRUE(img.savePng(path, &error)) << error;
    return path;
}

TEST(Cursor, HotSpotSitsUnderThePointer) {
    const std::string path = writeCursor();
    Harness h;
    // The picture is drawn at the pointer plus this offset: 100 - 7 = 93 and 50 - 7 = 43. That
    // puts the green corner at (93, 43) and the red pixel (7, 7) right on the pointer.
    FlxG::mouse.load(path, 1, -7, -7);
    h.mouseMove(100, 50);
    h.step();
    platform::Image shot = h.screenshot();
    EXPECT_EQ(shot.getPixel(100, 50), 0xFFFF0000u);
    EXPECT_EQ(shot.getPixel(93, 43), 0xFF00FF00u);
    EXPECT_EQ(shot.getPixel(101, 50), 0xFF000000u);  // transparent parts show the game

    // It survives a state switch (its picture is kept in the cache) ...
    FlxG::switchState([] { return std::make_unique<flixel::FlxState>(); });
    h.step();
    shot = h.screenshot();
    EXPECT_EQ(shot.getPixel(100, 50), 0xFFFF0000u);

    // ... and is not drawn while hidden.
    FlxG::mouse.visible = false;
    // There is no step between hiding the cursor and taking the picture, so visibility is looked
    // at when drawing, not when updating.
    shot = h.screenshot();
    EXPECT_EQ(shot.getPixel(100, 50), 0xFF000000u);
    EXPECT_EQ(shot.getPixel(93, 43), 0xFF000000u);
    std::filesystem::remove(path);
}

TEST(Cursor, ScaleEnlargesAroundTheOffset) {
    const std::string path = writeCursor();
    Harness h;
    // With no offset the cursor's corner lies on the pointer, and at scale 2 the red pixel starts
    // at 200 + 7 * 2 = 214 and 100 + 7 * 2 = 114.
    FlxG::mouse.load(path, 2, 0, 0);
    h.mouseMove(200, 100);
    h.step();
    const platform::Image shot = h.screenshot();
    // Each cursor pixel covers 2 x 2 game pixels, nearest-neighbour.
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(shot.getPixel(200 + dx, 100 + dy), 0xFF00FF00u);
            EXPECT_EQ(shot.getPixel(214 + dx, 114 + dy), 0xFFFF0000u);
        }
    }
    // This is the first game pixel past the red block. It falls on the transparent cursor pixel
    // (8, 8), so the black game shows through.
    EXPECT_EQ(shot.getPixel(216, 116), 0xFF000000u);
    std::filesystem::remove(path);
}

TEST(Cursor, MissingPictureIsAnAssetError) {
    Harness h;
    // A missing picture is reported by an exception from load() itself, not left to show up when
    // the cursor is first drawn.
    EXPECT_THROW(FlxG::mouse.load("assets/images/no_such_cursor.png"), flixel::AssetError);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the real device path

// A windowed game on SDL's dummy display: events go through the window's pump exactly as
// the desktop's would, without a screen or wall-clock timing.
class DeviceEvents : public ::testing::Test {
  protected:
    // The ASSERTs stop a test whose game did not start; the tests below use the window without
    // checking it.
    void SetUp() override {
        game_ = std::make_unique<flixel::FlxGame>(
            640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ASSERT_TRUE(game_->init(flixel::FlxGameOptions{}, &error)) << error;
        ASSERT_NE(game_->window(), nullptr);
    }
    void TearDown() override {
        // The pads are taken away first, while the game still exists, so that none is left over
        // for the next test to find.
        for (int handle : pads_) {
            platform::Window::detachVirtualPad(handle);
        }
        game_.reset();
    }
    // Pumps the window, then runs one update.
    void frame() {
        // Both calls are needed: polling collects the window's events, and the step applies them
        // in an update. Tests that look at pausing alone call only pollDevices().
        game_->pollDevices();
        game_->step();
    }
    int attachPad() {
        const int handle = platform::Window::attachVirtualPad();
        // A negative handle means that no virtual pad could be made. It is handed back for the
        // test to deal with but not remembered.
        if (handle >= 0) {
            pads_.push_back(handle);
        }
        return handle;
    }
    void detachPad(int handle) {
        platform::Window::detachVirtualPad(handle);
        // The handle is also struck from the list, or TearDown would detach the same pad a second
        // time.
        pads_.erase(std::remove(pads_.begin(), pads_.end(), handle), pads_.end());
    }
    platform::Window& window() { return *game_->window(); }

    // These variables are set as the fixture is built, which is before SetUp() runs, so they are
    // in place when the game starts SDL.
    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    // The dummy window never has focus, and SDL drops pad input for unfocused windows.
    ScopedEnv background_{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    std::unique_ptr<flixel::FlxGame> game_;
    // Handles of the pads still attached, which TearDown has to remove.
    std::vector<int> pads_;
};

TEST_F(DeviceEvents, KeysArriveOnceAndRepeatsAreIgnored) {
    // The window takes SDL's key codes, so the mapping to game keys is tested along the way: 'a'
    // has to arrive as FlxKey::A.
    window().pushKey('a', true);
    frame();
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::A));
    window().pushKey('a', true, /*repeat*/ true);
    frame();
    EXPECT_FALSE(FlxG::keys.justPressed(FlxKey::A));
    EXPECT_TRUE(FlxG::keys.pressed(FlxKey::A));
    window().pushKey('a', false);
    window().pushKey(0x7f, true);  // Delete: no game binding, but still a key press
    frame();
    EXPECT_TRUE(FlxG::keys.justReleased(FlxKey::A));
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::DELETE));
    EXPECT_TRUE(FlxG::keys.justPressed(FlxKey::ANY));
}

TEST_F(DeviceEvents, PointerAndLeftButton) {
    window().pushMouseMotion(100, 50);
    // A press of the other button arrives in the same frame as the motion. The position must be
    // taken over, while the button must leave pressed() false.
    window().pushMouseButton(/*left*/ false, true);
    frame();
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenX, 100);
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenY, 50);
    EXPECT_TRUE(FlxG::mouse.justMoved());
    EXPECT_FALSE(FlxG::mouse.pressed());
    window().pushMouseButton(true, true);
    frame();
    EXPECT_TRUE(FlxG::mouse.justPressed());
    window().pushMouseButton(true, false);
    frame();
    EXPECT_TRUE(FlxG::mouse.justReleased());
}

TEST_F(DeviceEvents, FocusAndMinimisePauseAndResume) {
    window().pushKey('d', true);
    frame();
    ASSERT_TRUE(FlxG::keys.pressed(FlxKey::D));
    window().pushWindowChange(platform::WindowChange::FocusLost);
    // No step is run here: the pause and the release of held keys happen during polling. A game
    // that is paused could not rely on an update to do it.
    game_->pollDevices();
    EXPECT_TRUE(game_->paused());
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::D));
    window().pushWindowChange(platform::WindowChange::FocusGained);
    game_->pollDevices();
    EXPECT_FALSE(game_->paused());
    // Minimising pauses without any loss of focus being reported, and restoring is enough to
    // resume.
    window().pushWindowChange(platform::WindowChange::Minimized);
    game_->pollDevices();
    EXPECT_TRUE(game_->paused());
    window().pushWindowChange(platform::WindowChange::Restored);
    game_->pollDevices();
    EXPECT_FALSE(game_->paused());
}

// The focus going and coming back reaches the game as input, once each however the desktop
// says it (focus, then minimised too), so a recording can replay it.
TEST_F(DeviceEvents, FocusChangesArriveAsInputOnceEach) {
    std::vector<flixel::FlxInputEvent::Type> applied;
    game_->onEventApplied = [&](long long, const flixel::FlxInputEvent& e) {
        applied.push_back(e.type);
    };
    window().pushKey('d', true);
    window().pushMouseButton(true, true);
    frame();
    ASSERT_TRUE(FlxG::mouse.pressed());
    // Two window messages tell of one departure, and two more tell of one return. Each pair must
    // become a single input event, or a replay would see the focus go twice.
    window().pushWindowChange(platform::WindowChange::FocusLost);
    window().pushWindowChange(platform::WindowChange::Minimized);
    game_->pollDevices();
    window().pushWindowChange(platform::WindowChange::Restored);
    window().pushWindowChange(platform::WindowChange::FocusGained);
    // This frame's update applies both focus events, the loss first. That is why the loss can
    // still be seen below although the game is already running again.
    frame();
    using Type = flixel::FlxInputEvent::Type;
    // The pushed key and button come first, then one loss and one return; neither Minimized nor
    // Restored leaves a trace of its own.
    const std::vector<Type> want = {Type::KeyDown, Type::MouseDown, Type::FocusLost,
                                    Type::FocusGained};
    EXPECT_EQ(applied, want);
    EXPECT_TRUE(game_->focusLostThisUpdate());
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::D));
    EXPECT_FALSE(FlxG::mouse.pressed());
    EXPECT_FALSE(FlxG::mouse.justReleased()) << "let go unseen: no release edge";
    // The cancelled edge takes the place of the release, so code that acts when the button is let
    // go does not take a lost focus for a finished click. It lasts one update, like the others.
    EXPECT_TRUE(FlxG::mouse.justCancelled());
    frame();
    EXPECT_FALSE(game_->focusLostThisUpdate());
    EXPECT_FALSE(FlxG::mouse.justCancelled());
}

// A run of so many updates (or a script) must end on its own: losing the focus to another
// window does not pause it, though what was held is let go as in any focus loss.
TEST(FramedWindowRun, FocusLossNeverPausesIt) {
    // This test does not use the DeviceEvents fixture, because it needs other options at init, so
    // it sets the dummy drivers itself.
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    struct Case {
        long long frames;
        std::string script;
    };
    // The frame loop only asks whether there is a script; the run's own code replays it.
    for (const Case& c : {Case{40, ""}, Case{-1, "run.txt"}}) {
        flixel::FlxGame game(640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        flixel::FlxGameOptions options;
        options.frames = c.frames;
        options.inputScript = c.script;
        std::string error;
        ASSERT_TRUE(game.init(options, &error)) << error;
        // The flag must already be off after init(), as a result of the options.
        EXPECT_FALSE(game.pauseOnFocusLost) << c.frames;
        game.window()->pushKey('d', true);
        game.pollDevices();
        game.step();
        ASSERT_TRUE(FlxG::keys.pressed(FlxKey::D));
        game.window()->pushWindowChange(platform::WindowChange::FocusLost);
        game.pollDevices();
        EXPECT_FALSE(game.paused()) << c.frames;
        // This step has to run as a normal update, which makes the frame count 2, and it also lets
        // go of D.
        game.step();
        EXPECT_EQ(game.frame(), 2);
        EXPECT_FALSE(FlxG::keys.pressed(FlxKey::D)) << c.frames;
    }
}

TEST_F(DeviceEvents, InputWhilePausedIsNotReplayedOnResume) {
    window().pushWindowChange(platform::WindowChange::FocusLost);
    game_->pollDevices();
    ASSERT_TRUE(game_->paused());
    // All of this arrives during the pause. The presses are to be dropped, since their releases
    // might never be seen, while the motions are kept.
    window().pushKey('a', true);
    window().pushMouseButton(true, true);
    window().pushMouseMotion(30, 40);
    window().pushMouseMotion(60, 70);
    game_->pollDevices();
    window().pushWindowChange(platform::WindowChange::FocusGained);
    frame();
    EXPECT_FALSE(FlxG::keys.pressed(FlxKey::A));
    EXPECT_FALSE(FlxG::mouse.pressed());
    // Where the pointer went is still news.
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenX, 60);
    EXPECT_DOUBLE_EQ(FlxG::mouse.screenY, 70);
}

TEST_F(DeviceEvents, ClosingAPausedWindowEndsTheRunAtOnce) {
    window().pushWindowChange(platform::WindowChange::Minimized);
    window().pushQuit();
    game_->pollDevices();
    // The quit was collected while the game was paused, so run() has to return without waiting for
    // the focus and without a single update. The frame count stays 0.
    EXPECT_EQ(game_->run(), 0);
    EXPECT_EQ(game_->frame(), 0);
}

TEST_F(DeviceEvents, ClosingTheWindowEndsTheRun) {
    window().pushQuit();
    // Here run() does the polling itself and the game is not paused, so one update is counted
    // before the run ends.
    EXPECT_EQ(game_->run(), 0);
    EXPECT_EQ(game_->frame(), 1);
}

TEST_F(DeviceEvents, PadHotPlugThroughTheController) {
    const int first = attachPad();
    // Not every SDL build offers virtual pads; without them the test is skipped rather than
    // failed.
    if (first < 0) {
        GTEST_SKIP() << "SDL cannot make virtual controllers here";
    }
    // A pad becomes known to the game only when its connection has been polled and applied, so
    // each attach or detach below is followed by a frame.
    frame();
    ASSERT_EQ(FlxG::gamepads.numActiveGamepads(), 1);
    FlxGamepad* pad0 = FlxG::gamepads.getByID(0);
    ASSERT_NE(pad0, nullptr);
    EXPECT_EQ(FlxG::gamepads.lastActive, pad0);

    platform::Window::setVirtualPadButton(first, FlxGamepadInputID::A, true);
    platform::Window::setVirtualPadAxis(first, FlxGamepadAnalogAxis::RIGHT_TRIGGER, 1.0);
    platform::Window::setVirtualPadAxis(first, FlxGamepadAnalogAxis::LEFT_X, -1.0);
    frame();
    EXPECT_TRUE(pad0->justPressed(FlxGamepadInputID::A));
    EXPECT_TRUE(pad0->pressed(FlxGamepadInputID::RIGHT_TRIGGER));
    EXPECT_TRUE(pad0->pressed(FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT));
    // SDL carries axis values as 16-bit integers, so a value that made the trip may be off by
    // about 1/32767, or 0.00003. The tolerance allows for that.
    EXPECT_NEAR(pad0->getAxis(FlxGamepadAnalogAxis::LEFT_X), -1.0, 1e-4);

    // A second pad gets the next id; unplugging the first leaves nothing of it held.
    const int second = attachPad();
    ASSERT_GE(second, 0);
    frame();
    ASSERT_NE(FlxG::gamepads.getByID(1), nullptr);
    // Only the first pad goes. Its id becomes free, so from here on questions go through
    // FlxG::gamepads and no longer through pad0.
    detachPad(first);
    frame();
    EXPECT_EQ(FlxG::gamepads.getByID(0), nullptr);
    // The held button still gives its release edge when the pad is pulled on the real path, as it
    // does with injected events.
    EXPECT_TRUE(FlxG::gamepads.anyJustReleased(FlxGamepadInputID::A));
    EXPECT_FALSE(FlxG::gamepads.anyPressed(FlxGamepadInputID::RIGHT_TRIGGER));
    EXPECT_EQ(FlxG::gamepads.lastActive, FlxG::gamepads.getByID(1));

    // Plugged in again it takes the free id 0.
    const int third = attachPad();
    // Ids are given out by the lowest free place and not by counting up, so this pad becomes 0
    // again while the second one keeps 1.
    ASSERT_GE(third, 0);
    frame();
    EXPECT_NE(FlxG::gamepads.getByID(0), nullptr);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 2);
}

}  // namespace
