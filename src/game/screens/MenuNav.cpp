/*
 * Steers a menu without the mouse: it keeps the index of one focused button, moves it by the
 * buttons' positions on screen, and presses the button or goes back. Pointer and keys meet in
 * select, so they share a single focus. It changes only the buttons' `focused` flags; each button
 * turns its flag into a highlight in its own update. After construction the button list must keep
 * its order and size, as indexes into it are held here and in the callbacks.
 */
#include "game/screens/MenuNav.h"

#include <cmath>
#include <limits>

#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "game/run/Controls.h"
#include "game/screens/Button.h"

namespace velmoor {

using flixel::FlxG;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;

// Takes over the onOver and onDown callbacks of each button, replacing what was set there; the
// click action on onUp is left alone.
MenuNav::MenuNav(std::vector<Button*> navButtons, std::function<void()> back) {
    waitForRelease = true;
    selected = -1;
    buttons = std::move(navButtons);
    onBack = std::move(back);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int index = static_cast<int>(i);
        // Only a pointer that moves takes the focus: one resting on a button as a screen opens
        // (or as the keys move the focus away) leaves the keys' choice alone.
        buttons[i]->onOver.callback = [this, index] {
            if (FlxG::mouse.justMovedOnScreen()) {
                select(index);
            }
        };
        // A press over a button is the pointer choosing it too.
        buttons[i]->onDown.callback = [this, index] { select(index); };
    }
    // With no buttons `selected` stays -1, which update guards against by returning early.
    if (!buttons.empty()) {
        select(0);
    }
}

namespace {

// The navigation bindings. Confirm and back together are what must be let go before the menu
// listens (waitForRelease).
constexpr FlxKey kHeldKeys[] = {FlxKey::ENTER, FlxKey::SPACE, FlxKey::ESCAPE, FlxKey::BACKSPACE};
constexpr FlxGamepadInputID kHeldButtons[] = {FlxGamepadInputID::ACCEPT, FlxGamepadInputID::START,
                                              FlxGamepadInputID::CANCEL};
constexpr FlxKey kUpKeys[] = {FlxKey::UP, FlxKey::W};
constexpr FlxGamepadInputID kUpButtons[] = {FlxGamepadInputID::DPAD_UP,
                                            FlxGamepadInputID::LEFT_STICK_DIGITAL_UP};
constexpr FlxKey kDownKeys[] = {FlxKey::DOWN, FlxKey::S};
constexpr FlxGamepadInputID kDownButtons[] = {FlxGamepadInputID::DPAD_DOWN,
                                              FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN};
constexpr FlxKey kLeftKeys[] = {FlxKey::LEFT, FlxKey::A};
constexpr FlxGamepadInputID kLeftButtons[] = {FlxGamepadInputID::DPAD_LEFT,
                                              FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT};
constexpr FlxKey kRightKeys[] = {FlxKey::RIGHT, FlxKey::D};
constexpr FlxGamepadInputID kRightButtons[] = {FlxGamepadInputID::DPAD_RIGHT,
                                               FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT};
constexpr FlxKey kConfirmKeys[] = {FlxKey::ENTER, FlxKey::SPACE};
constexpr FlxGamepadInputID kConfirmButtons[] = {FlxGamepadInputID::ACCEPT,
                                                 FlxGamepadInputID::START};
constexpr FlxKey kBackKeys[] = {FlxKey::ESCAPE, FlxKey::BACKSPACE};
constexpr FlxGamepadInputID kBackButtons[] = {FlxGamepadInputID::CANCEL};

}  // namespace

void MenuNav::update(double /*elapsed*/) {
    if (buttons.empty()) {
        return;
    }
    // The frame that finds all confirm and back inputs released still ends here, so listening
    // starts on the next one. Directions are ignored during the wait too.
    if (waitForRelease) {
        waitForRelease = Controls::pressed(kHeldKeys, kHeldButtons);
        return;
    }
    // One row acts per frame, in this order.
    if (Controls::justPressed(kUpKeys, kUpButtons)) {
        // Screen y grows downwards, so up is -1.
        move(0, -1);
    } else if (Controls::justPressed(kDownKeys, kDownButtons)) {
        move(0, 1);
    } else if (Controls::justPressed(kLeftKeys, kLeftButtons)) {
        move(-1, 0);
    } else if (Controls::justPressed(kRightKeys, kRightButtons)) {
        move(1, 0);
    } else if (Controls::justPressed(kConfirmKeys, kConfirmButtons)) {
        // A list that is not empty had its first button selected in the constructor, so the index
        // is valid here.
        buttons[static_cast<size_t>(selected)]->press();
    } else if (onBack && Controls::justPressed(kBackKeys, kBackButtons)) {
        onBack();
    }
}

// Compares the midpoints of all other buttons with the focused one's and picks the lowest score.
// dx and dy are meant as one step along a single axis, which makes the sums below plain distances.
void MenuNav::move(int dx, int dy) {
    const flixel::FlxPoint c = buttons[static_cast<size_t>(selected)]->getMidpoint();
    double best = std::numeric_limits<double>::infinity();
    int choice = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (static_cast<int>(i) == selected) {
            continue;
        }
        const flixel::FlxPoint p = buttons[i]->getMidpoint();
        const double ex = p.x - c.x;
        const double ey = p.y - c.y;
        const double along = dx * ex + dy * ey;
        // Buttons behind or exactly level with this one are no candidates, so pressing up within a
        // straight row does nothing.
        if (along <= 0) {
            continue;
        }
        // Distance ahead plus twice the sideways distance; ties keep the earlier button.
        const double score = 2 * std::abs(dy * ex - dx * ey) + along;
        if (score < best) {
            best = score;
            choice = static_cast<int>(i);
        }
    }
    // No candidate leaves the focus where it is; it does not wrap round to the far side.
    if (choice >= 0) {
        select(choice);
    }
}

// The old flag is cleared before the new one is set, so choosing the button already selected still
// ends with it focused. The index must be a valid one.
void MenuNav::select(int index) {
    if (selected >= 0) {
        buttons[static_cast<size_t>(selected)]->focused = false;
    }
    selected = index;
    buttons[static_cast<size_t>(index)]->focused = true;
}

}  // namespace velmoor
