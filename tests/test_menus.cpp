/*
 * Runs the title, level select and help screens headless through a test harness and checks focus
 * movement, input order, music, button looks and trace output. Most tests build a screen in Menus,
 * feed it key, pad or mouse input, step the game by fixed updates and then read the screen's
 * MenuNav; the focus search is tested on bare button layouts instead. Input takes effect only when
 * the harness steps, a state switch happens in the update after the one that asked for it, and a
 * new screen ignores input until an update passes with nothing held. So tests step once or twice
 * before the first press and look the current state up again after a switch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/ui/FlxButton.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxSignal.h"
#include "game/run/Controls.h"
#include "game/screens/Button.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PlayState.h"
#include "platform/Image.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;
using velmoor::Button;
using velmoor::Controls;
using velmoor::MenuNav;
namespace Status = flixel::FlxButtonStatus;

namespace {

// The two label colours the tests tell button looks apart by, as opaque ARGB: CREAM goes with the
// NORMAL status and WHITE with HIGHLIGHT.
constexpr uint32_t CREAM = 0xFFF3E2C0;
constexpr uint32_t WHITE = 0xFFFFFFFF;
const std::string MENU_MUSIC = "assets/sounds/menu.mp3";

// Wraps a state type in a callable that builds a new S on each call, so the harness decides when
// the screen is constructed. S needs a constructor that takes no arguments.
template <typename S>
flixel::FlxStateFactory factory() {
    return [] { return std::make_unique<S>(); };
}

// The real game on one menu screen, with the pointer parked where no button is.
struct Menus {
    GameHarness h;
    // The pointer moves after the harness has been built with the first state. (5, 5) lies left of
    // and above every button on the three menu screens; the nearest corner is the help screen's
    // "Back" at (105, 15).
    explicit Menus(flixel::FlxStateFactory first) : h(std::move(first)) { h.mouseMove(5, 5); }

    // The focused button's index on the current menu screen (-1 when not a menu).
    int focus() const { return navigator() != nullptr ? navigator()->selected : -1; }
    // Asks for each menu screen type in turn and returns the navigator of the one that is current,
    // or null in any other state, such as PlayState. It searches again on each call because a
    // switch replaces the screen and its navigator, so a pointer kept across a switch would be
    // stale.
    MenuNav* navigator() const {
        if (auto* m = h.state<MenuState>()) {
            return m->nav();
        }
        if (auto* l = h.state<LevelSelect>()) {
            return l->nav();
        }
        if (auto* s = h.state<HelpState>()) {
            return s->nav();
        }
        return nullptr;
    }
    // Needs a menu screen to be current and i to be within its button list: neither the navigator
    // pointer nor the index is checked here. Tests therefore assert the state or the list size
    // first where it could differ.
    Button* button(int i) const { return navigator()->buttons[static_cast<size_t>(i)]; }

    // A key pressed and released; the update it went down in has run, and so has the next one
    // (in which a state switch asked for by the first takes place).
    void tap(FlxKey key) {
        h.tap(key);
        h.step(2);
    }
    // The pad counterpart of tap() for pad 0: one update with the button down and one with it up.
    // A switch asked for in the first takes place in the second, so the new screen is current on
    // return.
    void padTap(FlxGamepadInputID b) {
        h.padButton(0, b, true);
        h.step();
        h.padButton(0, b, false);
        h.step();
    }
};

// A bare screen of buttons at the given corners, with a navigator over them.
struct Layout {
    // Declared first so that it is constructed before the constructor body runs, since FlxG::state
    // must already exist when the buttons are added to it.
    GameHarness h{[] { return std::make_unique<flixel::FlxState>(); }};
    std::vector<Button*> buttons;
    MenuNav* nav = nullptr;
    explicit Layout(const std::vector<std::pair<double, double>>& corners) {
        for (auto [x, y] : corners) {
            auto* b = FlxG::make<Button>(x, y, "B", [] {});
            FlxG::state->add(b);
            buttons.push_back(b);
        }
        // The empty function becomes the navigator's onBack, so a Layout has no way back. The
        // navigator joins the state after the buttons, which makes it the last member.
        nav = FlxG::make<MenuNav>(buttons, std::function<void()>{});
        FlxG::state->add(nav);
    }
};

using Corners = std::vector<std::pair<double, double>>;
// Button corners in navigation order, so an index here is also the navigator's index. The screen
// tests compare the real buttons with LEVEL_SELECT, and mouse tests add a small offset to a corner
// to land inside a button.
const Corners LEVEL_SELECT = {{175, 245}, {400, 245}, {285, 450}, {550, 450}};
const Corners TITLE = {{280, 380}, {280, 420}};

}  // namespace

// ---- Focus search --------------------------------------------------------------------------

TEST(MenuFocus, MovesToTheBestScoredButtonAheadWithNoWrap) {
    // One move: start at button from, go one step along (dx, dy), expect button to. When to equals
    // from, nothing lies ahead and the focus must stay. Positive dy is down the screen.
    struct Case {
        const char* what;
        Corners corners;
        int from, dx, dy, to;
    };
    // A score is the distance ahead plus twice the sideways distance, and the lowest wins. Up from
    // the third, the first button scores 205 + 2 x 110 = 425 and the second 205 + 2 x 115 = 435. A
    // button must be strictly ahead to count: the title's two share x = 280, so left and right
    // find nothing. In the tie cases both candidates score 100 + 2 x 50 = 200.
    const Case cases[] = {
        // Level select: right scores 225 / 520 / 785; down 425 (the one at (400, 245) is not
        // below); right from the third scores 265 against 525.
        {"level select: right from the first", LEVEL_SELECT, 0, 1, 0, 1},
        {"level select: down from the first", LEVEL_SELECT, 0, 0, 1, 2},
        {"level select: right from the third", LEVEL_SELECT, 2, 1, 0, 3},
        {"level select: left from the second", LEVEL_SELECT, 1, -1, 0, 0},
        {"level select: up from the third (425 against 435)", LEVEL_SELECT, 2, 0, -1, 0},
        {"level select: nothing left of the first", LEVEL_SELECT, 0, -1, 0, 0},
        {"level select: nothing above the first", LEVEL_SELECT, 0, 0, -1, 0},
        {"level select: no wrap right of Back", LEVEL_SELECT, 3, 1, 0, 3},
        {"level select: no wrap below Back", LEVEL_SELECT, 3, 0, 1, 3},
        {"without the second, right goes to 520 before 785",
         {{175, 245}, {285, 450}, {550, 450}},
         0,
         1,
         0,
         1},
        {"title: down", TITLE, 0, 0, 1, 1},
        {"title: down again stays", TITLE, 1, 0, 1, 1},
        {"title: up returns", TITLE, 1, 0, -1, 0},
        {"title: left does nothing", TITLE, 0, -1, 0, 0},
        {"title: right does nothing", TITLE, 0, 1, 0, 0},
        // Sideways distance counts twice: 100 ahead + 2 x 90 = 280 beats 300 straight ahead,
        // but 100 + 2 x 110 = 320 does not.
        {"sideways counts twice (near wins)", {{100, 200}, {400, 200}, {200, 290}}, 0, 1, 0, 2},
        {"sideways counts twice (far wins)", {{100, 200}, {400, 200}, {200, 310}}, 0, 1, 0, 1},
        // Equal scores (200 each): the earlier button wins, whichever it is.
        {"tie goes to the earlier (above first)", {{100, 100}, {200, 50}, {200, 150}}, 0, 1, 0, 1},
        {"tie goes to the earlier (below first)", {{100, 100}, {200, 150}, {200, 50}}, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l(c.corners);
        l.nav->select(c.from);
        // select() and move() are called directly with no update in between, so the navigator's
        // initial wait for release does not hold them back.
        l.nav->move(c.dx, c.dy);
        EXPECT_EQ(l.nav->selected, c.to);
        // The focused flags must agree with selected at once: one button set and the rest clear,
        // also when the move went nowhere.
        for (size_t i = 0; i < l.buttons.size(); ++i) {
            EXPECT_EQ(l.buttons[i]->focused, static_cast<int>(i) == c.to) << "button " << i;
        }
    }
}

// Checks the state right after construction, then the look after one update. The flags are set by
// the navigator's constructor, while status and label colour need the buttons to update.
TEST(MenuFocus, TheFirstButtonStartsFocusedAndLooksSoFromTheFirstFrame) {
    Layout l(TITLE);
    EXPECT_EQ(l.nav->selected, 0);
    EXPECT_TRUE(l.nav->waitForRelease);
    EXPECT_TRUE(l.buttons[0]->focused);
    EXPECT_FALSE(l.buttons[1]->focused);
    // Parks the pointer off both buttons, so the highlight below can come from the focus alone and
    // not from hovering.
    l.h.mouseMove(5, 5);
    l.h.step();
    EXPECT_EQ(l.buttons[0]->status(), Status::HIGHLIGHT);
    EXPECT_EQ(l.buttons[0]->label->textColor, WHITE);
    EXPECT_EQ(l.buttons[1]->status(), Status::NORMAL);
    EXPECT_EQ(l.buttons[1]->label->textColor, CREAM);
    // A focus change shows on the buttons in the next update.
    l.nav->select(1);
    l.h.step();
    EXPECT_EQ(l.buttons[0]->status(), Status::NORMAL);
    EXPECT_EQ(l.buttons[1]->status(), Status::HIGHLIGHT);
}

// ---- Navigator input -----------------------------------------------------------------------

TEST(MenuNavInput, EveryWayOfSteeringMovesTheFocus) {
    // One input that steers: hold presses or releases it, and the focus is expected to go from one
    // button to the other on the level select.
    struct Way {
        const char* what;
        std::function<void(Harness&, bool)> hold;  // down (true) or up (false)
        int from, to;
    };
    auto key = [](FlxKey k) {
        // Captures the key by value, because the returned function is called long after the outer
        // parameter is gone.
        return [k](Harness& h, bool down) { down ? h.keyDown(k) : h.keyUp(k); };
    };
    auto pad = [](FlxGamepadInputID b) {
        return [b](Harness& h, bool down) { h.padButton(0, b, down); };
    };
    // Letting go sets the axis back to 0. On LEFT_Y a positive value means down, which is why +1
    // leads from the first button to the third.
    auto stick = [](FlxGamepadAnalogAxis axis, double v) {
        return [axis, v](Harness& h, bool down) { h.padAxis(0, axis, down ? v : 0); };
    };
    // The same four moves for each device: right 0 to 1, down 0 to 2, left 1 to 0 and up 2 to 0.
    const Way ways[] = {
        {"RIGHT", key(FlxKey::RIGHT), 0, 1},
        {"D", key(FlxKey::D), 0, 1},
        {"DOWN", key(FlxKey::DOWN), 0, 2},
        {"S", key(FlxKey::S), 0, 2},
        {"LEFT", key(FlxKey::LEFT), 1, 0},
        {"A", key(FlxKey::A), 1, 0},
        {"UP", key(FlxKey::UP), 2, 0},
        {"W", key(FlxKey::W), 2, 0},
        {"d-pad right", pad(FlxGamepadInputID::DPAD_RIGHT), 0, 1},
        {"d-pad down", pad(FlxGamepadInputID::DPAD_DOWN), 0, 2},
        {"d-pad left", pad(FlxGamepadInputID::DPAD_LEFT), 1, 0},
        {"d-pad up", pad(FlxGamepadInputID::DPAD_UP), 2, 0},
        {"left stick right", stick(FlxGamepadAnalogAxis::LEFT_X, 1), 0, 1},
        {"left stick down", stick(FlxGamepadAnalogAxis::LEFT_Y, 1), 0, 2},
        {"left stick left", stick(FlxGamepadAnalogAxis::LEFT_X, -1), 1, 0},
        {"left stick up", stick(FlxGamepadAnalogAxis::LEFT_Y, -1), 2, 0},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        Menus m(factory<LevelSelect>());
        m.h.padConnect();
        m.h.step(2);  // nothing held: the waiting phase is over
        m.navigator()->select(w.from);
        w.hold(m.h, true);
        m.h.step();
        EXPECT_EQ(m.focus(), w.to);
        // Held on: no repeat (a second step right from the second would reach "Back").
        m.h.step(30);
        EXPECT_EQ(m.focus(), w.to);
        w.hold(m.h, false);
        m.h.step();
        EXPECT_EQ(m.focus(), w.to);
        EXPECT_NE(m.h.state<LevelSelect>(), nullptr);
    }
}

// The keys of a case go down before the same update, so the navigator sees them together and may
// act on one row only. Between them the cases fix up before down, down and left before right,
// right before confirm, and confirm before back.
TEST(MenuNavInput, OnlyTheFirstRowInTableOrderActsInAFrame) {
    struct Case {
        const char* what;
        std::vector<FlxKey> keys;
        int focus;          // afterwards, when still on the level select
        int levelLaunched;  // 0: still on the level select
        bool backToTitle;
    };
    // Where two keys are given, the one that must lose is pressed first, so the order of pressing
    // cannot explain the result. A row that acts uses up the frame even if it moves nothing: with
    // UP and DOWN on the first button, UP finds nothing above and DOWN is still ignored, so the
    // focus stays 0.
    const Case cases[] = {
        {"down before right", {FlxKey::RIGHT, FlxKey::DOWN}, 2, 0, false},
        {"up acts (and moves nothing) before down", {FlxKey::DOWN, FlxKey::UP}, 0, 0, false},
        {"left acts (and moves nothing) before right", {FlxKey::RIGHT, FlxKey::LEFT}, 0, 0, false},
        {"right before confirm", {FlxKey::ENTER, FlxKey::D}, 1, 0, false},
        {"a direction before back", {FlxKey::ESCAPE, FlxKey::S}, 2, 0, false},
        {"confirm before back", {FlxKey::ESCAPE, FlxKey::ENTER}, 0, 1, false},
        {"back alone", {FlxKey::BACKSPACE}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menus m(factory<LevelSelect>());
        m.h.step(2);
        for (FlxKey k : c.keys) {
            m.h.keyDown(k);
        }
        // The second update lets a requested switch take place. The keys are still down in it but
        // no longer newly pressed, so the row that lost does not act a frame late.
        m.h.step(2);
        if (c.levelLaunched != 0) {
            // levelOn is static and keeps its value from earlier cases, so it proves a launch only
            // together with PlayState being the current state.
            ASSERT_NE(m.h.state<PlayState>(), nullptr);
            EXPECT_EQ(PlayState::levelOn, c.levelLaunched);
        } else if (c.backToTitle) {
            EXPECT_NE(m.h.state<MenuState>(), nullptr);
        } else {
            ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
            EXPECT_EQ(m.focus(), c.focus);
        }
    }
}

// Checks the waiting phase for the confirm and back inputs of keyboard and pad. Without it, a
// button still held from the previous screen could act on the new one.
TEST(MenuNavInput, AnInputHeldWhileAScreenOpensIsIgnoredUntilReleased) {
    struct Held {
        const char* what;
        std::function<void(Harness&, bool)> hold;
    };
    auto key = [](FlxKey k) {
        return [k](Harness& h, bool down) { down ? h.keyDown(k) : h.keyUp(k); };
    };
    auto pad = [](FlxGamepadInputID b) {
        return [b](Harness& h, bool down) { h.padButton(0, b, down); };
    };
    const Held held[] = {
        {"ENTER", key(FlxKey::ENTER)},        {"SPACE", key(FlxKey::SPACE)},
        {"ESCAPE", key(FlxKey::ESCAPE)},      {"BACKSPACE", key(FlxKey::BACKSPACE)},
        {"pad A", pad(FlxGamepadInputID::A)}, {"pad START", pad(FlxGamepadInputID::START)},
        {"pad B", pad(FlxGamepadInputID::B)},
    };
    for (const Held& input : held) {
        SCOPED_TRACE(input.what);
        Menus m(factory<MenuState>());
        m.h.padConnect();
        // Pressed before the first update, so from the screen's point of view the input was
        // already down when it opened.
        input.hold(m.h, true);
        m.h.step(20);
        // A direction while waiting is ignored too.
        m.tap(FlxKey::DOWN);
        EXPECT_TRUE(m.navigator()->waitForRelease);
        EXPECT_EQ(m.focus(), 0);
        ASSERT_NE(m.h.state<MenuState>(), nullptr);
        input.hold(m.h, false);
        // One update with nothing held ends the wait; from then on a fresh press counts, as the
        // DOWN below shows.
        m.h.step();
        EXPECT_FALSE(m.navigator()->waitForRelease);
        m.tap(FlxKey::DOWN);
        EXPECT_EQ(m.focus(), 1);
    }
}

// Follows one long ENTER from the title menu into the level select. The key that chose "Start
// Game" must not also choose the focused first level, however long it stays down.
TEST(MenuNavInput, TheEnterThatOpenedTheLevelSelectDoesNotLaunchALevel) {
    Menus m(factory<MenuState>());
    m.h.step();
    m.h.keyDown(FlxKey::ENTER);
    // The first update acts on the press and the second carries out the switch, with ENTER still
    // down as the level select opens.
    m.h.step(2);
    ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
    m.h.step(40);  // still held
    ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
    EXPECT_TRUE(m.navigator()->waitForRelease);
    m.h.keyUp(FlxKey::ENTER);
    m.h.step();
    m.tap(FlxKey::ENTER);
    ASSERT_NE(m.h.state<PlayState>(), nullptr);
    EXPECT_EQ(PlayState::levelOn, 1);
}

// The same rule on the way back: "Start Game" has the focus when the title menu opens, so an ENTER
// that carried over would go straight on to the level select.
TEST(MenuNavInput, TheEnterThatLeftTheHelpScreenDoesNotStartTheGame) {
    Menus m(factory<HelpState>());
    m.h.step(2);
    m.h.keyDown(FlxKey::ENTER);  // presses the focused "Back"
    m.h.step(2);
    ASSERT_NE(m.h.state<MenuState>(), nullptr);
    m.h.step(30);
    ASSERT_NE(m.h.state<MenuState>(), nullptr) << "still held: the title menu waits";
    EXPECT_EQ(m.focus(), 0);
    m.h.keyUp(FlxKey::ENTER);
    m.h.step();
    m.tap(FlxKey::ENTER);
    EXPECT_NE(m.h.state<LevelSelect>(), nullptr);
}

TEST(MenuNavInput, HoveringFocusesAButtonAndEnterThenFiresThatOne) {
    {
        Menus m(factory<MenuState>());
        m.h.step(2);
        EXPECT_EQ(m.focus(), 0);
        // 40 right of and 10 below the corner of "Instructions" at (280, 420).
        m.h.mouseMove(320, 430);  // over "Instructions"
        m.h.step();
        EXPECT_EQ(m.focus(), 1);
        EXPECT_FALSE(m.button(0)->focused);
        // The focus moved in the update before; the buttons take on the matching look in this one.
        m.h.step();
        EXPECT_EQ(m.button(0)->status(), Status::NORMAL);
        EXPECT_EQ(m.button(1)->status(), Status::HIGHLIGHT);
        m.tap(FlxKey::ENTER);
        EXPECT_NE(m.h.state<HelpState>(), nullptr);
    }
    {
        Menus l(factory<LevelSelect>());
        l.h.step(2);
        // (15, 5) inside the third button, whose corner is (285, 450).
        l.h.mouseMove(300, 455);  // over the third "Enter"
        l.h.step();
        EXPECT_EQ(l.focus(), 2);
        l.h.mouseMove(5, 5);  // and away again: the focus stays
        l.h.step();
        EXPECT_EQ(l.focus(), 2);
        EXPECT_EQ(l.button(2)->status(), Status::HIGHLIGHT);
        l.tap(FlxKey::SPACE);
        ASSERT_NE(l.h.state<PlayState>(), nullptr);
        EXPECT_EQ(PlayState::levelOn, 3);
    }
}

// The pointer left resting on level 3's button: ENTER on "Start Game" opens the level select with
// the first level focused, and ENTER again opens that one, not the one under the pointer.
TEST(MenuNavInput, APointerRestingOnAButtonAsAScreenOpensLeavesTheFocusAlone) {
    Menus m(factory<MenuState>());
    m.h.step(2);
    // Level 3's corner is (285, 450), so the pointer goes to (325, 460). On the title menu that is
    // 40 below the top of "Instructions" and misses it; once the level select opens, the same spot
    // is on level 3's button.
    const auto [x, y] = LEVEL_SELECT[2];
    m.h.mouseMove(x + 40, y + 10);  // over nothing on the title menu
    m.h.step(2);
    ASSERT_EQ(m.focus(), 0);
    m.tap(FlxKey::ENTER);
    ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
    // Several updates pass with the pointer still over the third button. Hovering takes the focus
    // when the pointer moves, not while it merely rests there.
    m.h.step(3);
    EXPECT_EQ(m.focus(), 0);
    EXPECT_EQ(m.button(0)->status(), Status::HIGHLIGHT);
    EXPECT_EQ(m.button(2)->status(), Status::NORMAL) << "only the focus looks chosen";
    m.tap(FlxKey::ENTER);
    ASSERT_NE(m.h.state<PlayState>(), nullptr);
    EXPECT_EQ(PlayState::levelOn, 1);
}

// Hovered, then the keys move the focus on: one button looks focused, the new one; the pointer
// moving on the old one takes the focus back, and so does a click on it.
TEST(MenuNavInput, KeysMovingTheFocusOffTheHoveredButtonLeaveOneLookingFocused) {
    Menus m(factory<MenuState>());
    m.h.step(2);
    m.h.mouseMove(320, 390);  // over "Start Game"
    m.h.step(2);
    ASSERT_EQ(m.focus(), 0);
    m.tap(FlxKey::DOWN);
    m.h.step();
    EXPECT_EQ(m.focus(), 1);
    EXPECT_EQ(m.button(0)->status(), Status::NORMAL);
    EXPECT_EQ(m.button(0)->label->textColor, CREAM);
    EXPECT_EQ(m.button(1)->status(), Status::HIGHLIGHT);
    m.h.step(5);
    EXPECT_EQ(m.focus(), 1) << "a resting pointer does not take the focus back";
    EXPECT_EQ(m.button(0)->status(), Status::NORMAL);
    // One pixel is enough: the pointer stays on "Start Game", but it has moved, so it takes the
    // focus again.
    m.h.mouseMove(321, 390);
    m.h.step(2);
    EXPECT_EQ(m.focus(), 0);
    EXPECT_EQ(m.button(0)->status(), Status::HIGHLIGHT);
    EXPECT_EQ(m.button(1)->status(), Status::NORMAL);
    m.tap(FlxKey::DOWN);
    m.h.step();
    ASSERT_EQ(m.focus(), 1);
    // The focus is on "Instructions" while the pointer is still on "Start Game". Landing in the
    // level select and not on the help screen shows that the click went by the pointer.
    m.h.click();
    m.h.step(3);
    EXPECT_NE(m.h.state<LevelSelect>(), nullptr) << "a click presses the button under the pointer";
}

// The back row has to check onBack before using it: calling an empty std::function throws
// std::bad_function_call, which would fail this test.
TEST(MenuNavInput, ANavigatorWithoutBackIgnoresTheBackRow) {
    Layout l(TITLE);
    l.h.step(2);
    l.h.tap(FlxKey::ESCAPE);
    l.h.step(2);
    EXPECT_EQ(l.nav->selected, 0);
    EXPECT_FALSE(static_cast<bool>(l.nav->onBack));
}

// ---- Title menu ----------------------------------------------------------------------------

TEST(TitleMenu, StartsOnStartGameAndDownThenEnterOpensTheHelp) {
    Menus m(factory<MenuState>());
    // This update gives the buttons their first look and also ends the navigator's wait, so the
    // DOWN further on is accepted.
    m.h.step();
    ASSERT_NE(m.navigator(), nullptr);
    ASSERT_EQ(m.navigator()->buttons.size(), 2u);
    EXPECT_EQ(m.button(0)->label->text, "Start Game");
    EXPECT_DOUBLE_EQ(m.button(0)->x, 280);
    EXPECT_DOUBLE_EQ(m.button(0)->y, 380);
    EXPECT_EQ(m.button(1)->label->text, "Instructions");
    EXPECT_DOUBLE_EQ(m.button(1)->x, 280);
    EXPECT_DOUBLE_EQ(m.button(1)->y, 420);
    EXPECT_EQ(m.button(0)->status(), Status::HIGHLIGHT);
    EXPECT_EQ(m.button(0)->label->textColor, WHITE);
    EXPECT_EQ(m.button(1)->status(), Status::NORMAL);
    EXPECT_EQ(m.button(1)->label->textColor, CREAM);
    EXPECT_TRUE(FlxG::mouse.visible);
    m.tap(FlxKey::DOWN);
    m.tap(FlxKey::ENTER);
    EXPECT_NE(m.h.state<HelpState>(), nullptr);
}

// The title menu is the root of the menus, so the back inputs must neither leave it nor move the
// focus. The pad's A then shows that the navigator was still listening.
TEST(TitleMenu, StartGameOpensTheLevelSelectAndCancelInputsDoNothing) {
    Menus m(factory<MenuState>());
    m.h.padConnect();
    m.h.step(2);
    m.tap(FlxKey::ESCAPE);
    m.tap(FlxKey::BACKSPACE);
    m.padTap(FlxGamepadInputID::B);
    m.h.step(5);
    ASSERT_NE(m.h.state<MenuState>(), nullptr);
    EXPECT_EQ(m.focus(), 0);
    m.padTap(FlxGamepadInputID::A);
    EXPECT_NE(m.h.state<LevelSelect>(), nullptr);
}

TEST(TitleMenu, StartsTheMenuMusicLoopedOnlyWhenNoTrackPlays) {
    {
        Menus m(factory<MenuState>());
        m.h.step();
        ASSERT_NE(FlxG::sound.music, nullptr);
        EXPECT_EQ(FlxG::sound.music->path(), MENU_MUSIC);
        EXPECT_TRUE(FlxG::sound.music->playing());
        EXPECT_TRUE(FlxG::sound.music->looped);
        // In Flixel, persist keeps a sound alive across a state switch. The menus depend on it to
        // carry one track from screen to screen.
        EXPECT_TRUE(FlxG::sound.music->persist);
        EXPECT_DOUBLE_EQ(FlxG::sound.music->volume, 1.0);
    }
    {
        // Starts on a bare state, so the track below is the one already playing when the title
        // menu opens.
        Menus m(factory<flixel::FlxState>());
        FlxG::sound.playMusic("assets/sounds/music.mp3", 0.5);
        m.h.step(30);
        flixel::FlxSound* track = FlxG::sound.music;
        const double before = track->time();
        FlxG::switchTo<MenuState>();
        m.h.step(2);
        ASSERT_NE(m.h.state<MenuState>(), nullptr);
        // The same pointer together with a later play time shows that the track was neither
        // replaced nor started over.
        EXPECT_EQ(FlxG::sound.music, track);
        EXPECT_EQ(track->path(), "assets/sounds/music.mp3");
        EXPECT_TRUE(track->playing());
        EXPECT_GT(track->time(), before);
        // Once that track has stopped, the title menu's own music starts.
        track->stop();
        MenuState::startMusic();
        EXPECT_EQ(FlxG::sound.music->path(), MENU_MUSIC);
        EXPECT_TRUE(FlxG::sound.music->playing());
    }
}

// Runs the title's background for twenty seconds of game time, 60 updates a second, and examines
// arrows in the update that launches them. Ten a second gives 200 launches from a pool of 100, so
// arrows have to be used again for the launching to go on.
TEST(TitleMenu, ArrowsLaunchTenASecondFromAPoolOfAHundredSpinning50To400) {
    Menus m(factory<MenuState>());
    auto* menu = m.h.state<MenuState>();
    ASSERT_NE(menu, nullptr);
    auto* emitter = menu->emitter;
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->length(), 100);
    EXPECT_DOUBLE_EQ(emitter->x, 0);
    EXPECT_DOUBLE_EQ(emitter->y, 0);
    EXPECT_DOUBLE_EQ(emitter->width, 640);
    EXPECT_DOUBLE_EQ(emitter->height, 480);
    // Members are drawn in order, so the first one ends up underneath.
    EXPECT_EQ(menu->members.front(), emitter) << "drawn behind everything else";
    for (flixel::FlxParticle* p : emitter->members) {
        ASSERT_NE(p->graphic(), nullptr);
        EXPECT_EQ(p->graphic()->key(), "assets/images/arrow.png");
    }

    // used collects the distinct arrows launched, and spins their distinct rates rounded to whole
    // numbers.
    std::set<flixel::FlxParticle*> used;
    std::set<long> spins;
    int launchedBefore = emitter->launched();
    for (int second = 1; second <= 20; ++second) {
        for (int f = 0; f < 60; ++f) {
            m.h.step();
            for (flixel::FlxParticle* p : emitter->members) {
                // Keeps just the arrows born in this update: their age is at most one frame, with
                // a hair of tolerance for rounding. Older ones have been checked already and may
                // have drifted off the screen.
                if (!p->exists || p->age > FlxG::elapsed + 1e-9) {
                    continue;
                }
                // Launched in this update: centred on a point of the screen, spinning.
                const double cx = p->x + p->width / 2 - p->velocity.x * p->age;
                const double cy = p->y + p->height / 2 - p->velocity.y * p->age;
                EXPECT_GE(cx, -1e-6);
                EXPECT_LE(cx, 640 + 1e-6);
                EXPECT_GE(cy, -1e-6);
                EXPECT_LE(cy, 480 + 1e-6);
                EXPECT_GE(p->angularVelocity, 50);
                EXPECT_LE(p->angularVelocity, 400);
                used.insert(p);
                spins.insert(std::lround(p->angularVelocity));
            }
        }
        // Counted afresh for each second, so a burst followed by a pause would fail even if the
        // total came out right.
        EXPECT_EQ(emitter->launched() - launchedBefore, 10) << "second " << second;
        launchedBefore = emitter->launched();
        EXPECT_GT(emitter->countLiving(), 0);
    }
    EXPECT_EQ(emitter->launched(), 200) << "still coming after twenty seconds";
    EXPECT_LE(used.size(), 100u);
    // Whole rates from 50 to 400 give 351 possible values. More than 50 different ones in 200
    // launches rules out a shared or barely varying spin.
    EXPECT_GT(spins.size(), 50u) << "each arrow draws its own spin";

    // A living arrow turns at its own rate.
    flixel::FlxParticle* p = nullptr;
    for (flixel::FlxParticle* q : emitter->members) {
        if (q->exists && q->alive) {
            p = q;
            break;
        }
    }
    ASSERT_NE(p, nullptr);
    const double angle = p->angle;
    m.h.step();
    // One update is 1/60 s, so an arrow spinning at 300 turns by 5 in it.
    EXPECT_NEAR(p->angle - angle, p->angularVelocity / 60, 1e-6);
}

// ---- Level select --------------------------------------------------------------------------

TEST(LevelSelectScreen, HasItsButtonsInNavigationOrderAndFocusesTheFirst) {
    Menus m(factory<LevelSelect>());
    m.h.step();
    auto* s = m.h.state<LevelSelect>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m.navigator()->buttons.size(), 4u);
    // The named buttons in the order the navigator should hold them. Comparing pointers matters
    // because the three level buttons share the label "Enter" and the text cannot tell them apart.
    const Button* order[] = {s->level1Button, s->level2Button, s->level3Button, s->backButton};
    const char* labels[] = {"Enter", "Enter", "Enter", "Back"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.button(i), order[i]);
        EXPECT_DOUBLE_EQ(m.button(i)->x, LEVEL_SELECT[static_cast<size_t>(i)].first);
        EXPECT_DOUBLE_EQ(m.button(i)->y, LEVEL_SELECT[static_cast<size_t>(i)].second);
        EXPECT_EQ(m.button(i)->label->text, labels[i]);
        EXPECT_EQ(m.button(i)->status(), i == 0 ? Status::HIGHLIGHT : Status::NORMAL);
    }
    ASSERT_NE(s->backgroundImage, nullptr);
    EXPECT_EQ(s->backgroundImage->graphic()->key(), "assets/images/level.png");
    EXPECT_EQ(s->members.front(), s->backgroundImage);
    EXPECT_TRUE(FlxG::mouse.visible);
}

TEST(LevelSelectScreen, EnterOnTheSecondStopsTheMenuMusicAndStartsLevelTwo) {
    Menus m(factory<MenuState>());
    m.h.step(2);
    m.tap(FlxKey::ENTER);
    ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
    flixel::FlxSound* music = FlxG::sound.music;
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->playing());
    m.tap(FlxKey::RIGHT);
    EXPECT_EQ(m.focus(), 1);
    // Uses the harness's own tap and a single update in place of Menus::tap(), to stop between the
    // press and the switch. At that moment the music must already be silent while its track is
    // still the menu's.
    m.h.tap(FlxKey::ENTER);
    m.h.step();
    // The press has run; the switch comes at the start of the next update.
    EXPECT_FALSE(music->playing()) << "the menu music stops on launch";
    EXPECT_EQ(music->path(), MENU_MUSIC);
    m.h.step();
    ASSERT_NE(m.h.state<PlayState>(), nullptr);
    EXPECT_EQ(PlayState::levelOn, 2);
    // Fetched again after the switch, because PlayState starts music of its own; the earlier
    // pointer is not used past this point.
    ASSERT_NE(FlxG::sound.music, nullptr);
    EXPECT_NE(FlxG::sound.music->path(), MENU_MUSIC);
}

TEST(LevelSelectScreen, EachEnterButtonLaunchesItsLevelWithTheMouse) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Menus m(factory<LevelSelect>());
        m.h.step();
        const auto [x, y] = LEVEL_SELECT[static_cast<size_t>(level - 1)];
        // For level 1 this is (175 + 40, 245 + 10) = (215, 255), inside its button.
        m.h.mouseMove(x + 40, y + 10);
        m.h.step();
        m.h.click();
        m.h.step(3);
        ASSERT_NE(m.h.state<PlayState>(), nullptr);
        EXPECT_EQ(PlayState::levelOn, level);
    }
}

TEST(LevelSelectScreen, ALevelChosenHereIsAShippedOneEvenAfterAPlayersOwnMap) {
    Menus m(factory<LevelSelect>());
    m.h.step(2);
    // mapFile is static and outlives the states, so a path set by an earlier game stays until
    // something replaces it. Choosing a level here has to do that, or the old path would go along
    // with the chosen level number.
    PlayState::mapFile = "somebody/else.tmx";
    m.tap(FlxKey::ENTER);
    ASSERT_NE(m.h.state<PlayState>(), nullptr);
    EXPECT_EQ(PlayState::levelOn, 1);
    EXPECT_EQ(PlayState::mapFile, "");
}

// ---- Ways back -----------------------------------------------------------------------------

TEST(MenuBack, CancelInputsAndBackButtonsReturnToTheTitleWithTheMusicPlayingOn) {
    struct Case {
        const char* what;
        bool help;  // from the help screen (else the level select)
        std::function<void(Menus&)> leave;
    };
    auto key = [](FlxKey k) { return [k](Menus& m) { m.tap(k); }; };
    // The move gets an update of its own before the click, and three more updates let the click
    // and the switch take place. Both points used below are a "Back" corner plus (40, 10): (550,
    // 450) gives (590, 460) and (105, 15) gives (145, 25).
    auto clickAt = [](double x, double y) {
        return [x, y](Menus& m) {
            m.h.mouseMove(x, y);
            m.h.step();
            m.h.click();
            m.h.step(3);
        };
    };
    const Case cases[] = {
        {"level select, ESCAPE", false, key(FlxKey::ESCAPE)},
        {"level select, BACKSPACE", false, key(FlxKey::BACKSPACE)},
        {"level select, pad B", false, [](Menus& m) { m.padTap(FlxGamepadInputID::B); }},
        {"level select, Back button", false, clickAt(590, 460)},
        {"help, ESCAPE", true, key(FlxKey::ESCAPE)},
        {"help, BACKSPACE", true, key(FlxKey::BACKSPACE)},
        {"help, pad B", true, [](Menus& m) { m.padTap(FlxGamepadInputID::B); }},
        {"help, Back button", true, clickAt(145, 25)},
        {"help, ENTER on the focused Back", true, key(FlxKey::ENTER)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menus m(factory<MenuState>());
        m.h.padConnect();
        m.h.step(2);
        // DOWN moves the focus to "Instructions", so the ENTER that follows opens the help screen;
        // without it ENTER opens the level select.
        if (c.help) {
            m.tap(FlxKey::DOWN);
        }
        m.tap(FlxKey::ENTER);
        if (c.help) {
            ASSERT_NE(m.h.state<HelpState>(), nullptr);
        } else {
            ASSERT_NE(m.h.state<LevelSelect>(), nullptr);
        }
        // Half a second of play puts the track well past its start. Leaving takes at most four
        // updates, about 0.07 s, so a track that had been restarted would read less than before
        // and be caught.
        m.h.step(30);
        flixel::FlxSound* music = FlxG::sound.music;
        ASSERT_NE(music, nullptr);
        ASSERT_TRUE(music->playing());
        const double before = music->time();
        c.leave(m);
        ASSERT_NE(m.h.state<MenuState>(), nullptr);
        EXPECT_EQ(FlxG::sound.music, music);
        EXPECT_EQ(music->path(), MENU_MUSIC);
        EXPECT_TRUE(music->playing());
        EXPECT_GT(music->time(), before) << "the same track plays on, not restarted";
        const double back = music->time();
        m.h.step(10);
        // Ten updates must advance the track by exactly ten frames of time: it runs at normal pace
        // and was not left paused.
        EXPECT_NEAR(music->time() - back, 10.0 / 60, 1e-9);
    }
}

// ---- Help screen ---------------------------------------------------------------------------

TEST(HelpScreen, ThePanelHoldsEightBlackLinesAtDoubleSizeOnABrownPlate) {
    Menus m(factory<HelpState>());
    m.h.step();
    auto* s = m.h.state<HelpState>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->gamepadHelp, nullptr);
    EXPECT_DOUBLE_EQ(s->gamepadHelp->x, 414);
    EXPECT_DOUBLE_EQ(s->gamepadHelp->y, 170);
    const auto& parts = s->gamepadHelp->members();
    // The plate comes first and the eight lines follow, so line i is part i + 1. The assertion
    // also guards the indexing below.
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_DOUBLE_EQ(parts[0]->x, 414);
    EXPECT_DOUBLE_EQ(parts[0]->y, 170);
    EXPECT_DOUBLE_EQ(parts[0]->width, 222);
    EXPECT_DOUBLE_EQ(parts[0]->height, 256);
    const char* lines[] = {"Controller:",       "",
                           "Stick  Move/Climb", "LT / A  Jump",
                           "R-Stick  Aim",      "RT (hold)  Shoot",
                           "Back  Suicide",     "Start  Menu"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* text = dynamic_cast<flixel::FlxBitmapText*>(parts[static_cast<size_t>(i) + 1]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, lines[i]);
        EXPECT_DOUBLE_EQ(text->x, 414 + 8);
        EXPECT_DOUBLE_EQ(text->y, 170 + 8 + 28 * i);
        EXPECT_DOUBLE_EQ(text->scale.x, 2);
        EXPECT_DOUBLE_EQ(text->scale.y, 2);
        EXPECT_EQ(text->textColor, 0xFF000000u);
        // FlxBitmapText applies textColor only while useTextColor is set, so the black above would
        // have no effect without it.
        EXPECT_TRUE(text->useTextColor);
    }
    ASSERT_EQ(m.navigator()->buttons.size(), 1u);
    EXPECT_EQ(m.button(0)->label->text, "Back");
    EXPECT_DOUBLE_EQ(m.button(0)->x, 105);
    EXPECT_DOUBLE_EQ(m.button(0)->y, 15);

    EXPECT_FALSE(s->gamepadHelp->visible);
    EXPECT_NE(m.h.screenshot().getPixel(415, 171), 0xFF6D2E00u) << "hidden: not drawn";

    // Drawn while a gamepad is in use: the plate, and black glyphs on line 0 but not line 1.
    m.h.padConnect();
    // X counts as gamepad use but is not one of the navigator's inputs, so the panel appears and
    // the screen stays.
    m.h.padButton(0, FlxGamepadInputID::X, true);
    m.h.step();
    ASSERT_TRUE(s->gamepadHelp->visible);
    const platform::Image shot = m.h.screenshot();
    EXPECT_EQ(shot.getPixel(415, 171), 0xFF6D2E00u);
    // The last pixel inside the plate: 414 + 222 - 1 = 635 and 170 + 256 - 1 = 425. With the one
    // near the top left corner it confirms the drawn size.
    EXPECT_EQ(shot.getPixel(635, 425), 0xFF6D2E00u);
    // Counts opaque black pixels in a band of rows across the plate's full width, x from 414 to
    // 635. The plate is brown, so black there comes from the text.
    auto blackIn = [&shot](int y0, int rows) {
        int n = 0;
        for (int y = y0; y < y0 + rows; ++y) {
            for (int x = 414; x < 636; ++x) {
                n += shot.getPixel(x, y) == 0xFF000000 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(blackIn(178, 28), 0) << "\"Controller:\"";
    EXPECT_EQ(blackIn(206, 28), 0) << "the empty line";
    EXPECT_GT(blackIn(374, 28), 0) << "\"Start  Menu\"";
}

// Checks that the panel and the mouse cursor swap over with the last device used. Letting go of
// the gamepad does not count as leaving it; it takes input from another device, here the mouse.
TEST(HelpScreen, ThePanelFollowsTheDeviceInUseInTheSameFrame) {
    struct Trigger {
        const char* what;
        std::function<void(Harness&)> use;
        std::function<void(Harness&)> undo;
    };
    const Trigger triggers[] = {
        {"pad X", [](Harness& h) { h.padButton(0, FlxGamepadInputID::X, true); },
         [](Harness& h) { h.padButton(0, FlxGamepadInputID::X, false); }},
        {"pad Y", [](Harness& h) { h.padButton(0, FlxGamepadInputID::Y, true); },
         [](Harness& h) { h.padButton(0, FlxGamepadInputID::Y, false); }},
        {"right stick", [](Harness& h) { h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_X, 0.9); },
         [](Harness& h) { h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_X, 0); }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.what);
        Menus m(factory<HelpState>());
        auto* s = m.h.state<HelpState>();
        m.h.padConnect();
        m.h.step(2);
        EXPECT_FALSE(s->gamepadHelp->visible);
        // K steers nothing in the menus, so it is keyboard use and no more. The screen never
        // changes during a case, which keeps s valid throughout.
        m.tap(FlxKey::K);
        m.h.mouseMove(50, 60);
        m.h.step();
        EXPECT_FALSE(s->gamepadHelp->visible) << "keyboard and mouse keep it hidden";

        t.use(m.h);
        // A single update: reading the gamepad and showing the panel have to happen in the same
        // one.
        m.h.step();
        EXPECT_TRUE(s->gamepadHelp->visible) << "shown in the frame of the gamepad input";
        EXPECT_FALSE(FlxG::mouse.visible);
        t.undo(m.h);
        m.h.step(5);
        EXPECT_TRUE(s->gamepadHelp->visible) << "stays while the gamepad is in use";

        // A different point from the earlier (50, 60), so the pointer really moves and the mouse
        // becomes the device in use.
        m.h.mouseMove(60, 70);
        m.h.step();
        EXPECT_FALSE(s->gamepadHelp->visible) << "a mouse move hides it again";
        EXPECT_TRUE(FlxG::mouse.visible);
        EXPECT_NE(m.h.state<HelpState>(), nullptr);
    }
}

// With one button the search has no candidate in any direction, so the focus must stay on it and
// its look must not flicker.
TEST(HelpScreen, ItsOnlyButtonStaysFocusedWhateverTheDirection) {
    Menus m(factory<HelpState>());
    m.h.step(2);
    for (FlxKey k : {FlxKey::UP, FlxKey::DOWN, FlxKey::LEFT, FlxKey::RIGHT, FlxKey::W, FlxKey::D}) {
        m.tap(k);
        EXPECT_EQ(m.focus(), 0);
        EXPECT_TRUE(m.button(0)->focused);
        EXPECT_EQ(m.button(0)->status(), Status::HIGHLIGHT);
    }
    ASSERT_NE(m.h.state<HelpState>(), nullptr);
}

// ---- Trace ---------------------------------------------------------------------------------

TEST(MenuTrace, ListsTheButtonsInNavigatorOrderWithTheirLook) {
    Menus m(factory<MenuState>());
    m.h.step();
    flixel::JsonWriter out;
    // The caller opens and closes the object; writeTrace() adds only the fields inside it.
    out.beginObject();
    m.h.state<MenuState>()->writeTrace(out);
    out.endObject();
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix. The output after "particles" is left unchecked. A status of 1 is HIGHLIGHT
    // and 0 is NORMAL.
    EXPECT_EQ(
        out.str().rfind("{\"buttons\":[{\"label\":\"Start Game\",\"x\":280,\"y\":380,\"status\":1,"
                        "\"focused\":true},{\"label\":\"Instructions\",\"x\":280,\"y\":420,"
                        "\"status\":0,\"focused\":false}],\"particles\":",
                        0),
        0u)
        << out.str();

    flixel::JsonWriter none;
    none.beginObject();
    // A null navigator is allowed and gives an empty list, so the "buttons" field is there either
    // way.
    writeButtonsTrace(none, nullptr);
    none.endObject();
    EXPECT_EQ(none.str(), "{\"buttons\":[]}");

    // The help screen adds whether its controller panel is shown, and the keys it lists.
    FlxG::switchTo<HelpState>();
    // One update is enough here: the switch comes at its start and the new screen then updates in
    // it, which is why "Back" already reports status 1.
    m.h.step();
    flixel::JsonWriter help;
    help.beginObject();
    m.h.state<HelpState>()->writeTrace(help);
    help.endObject();
    EXPECT_EQ(help.str(),
              "{\"buttons\":[{\"label\":\"Back\",\"x\":105,\"y\":15,\"status\":1,"
              "\"focused\":true}],\"gamepadHelpVisible\":false,\"keys\":[\"More keys:\",\"\","
              "\"Arrows  Move\",\"P  Pause\",\"C  Clock\",\"G  Ghost\"]}");
}
