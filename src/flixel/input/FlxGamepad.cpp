/*
 * Keeps the button states and axis values of a gamepad and converts input ids and axis ids to and
 * from their names. Input arrives through setButton and setAxis, which store the raw value and
 * then call refreshDerived to merge buttons and axes into one state per button. Queries read those
 * merged states, while axis reads apply the dead zone on the way out, so the stored axes stay
 * unfiltered. advance moves the states on a step without looking at the raw input again.
 */
#include "flixel/input/FlxGamepad.h"

#include <cmath>
#include <utility>

#include "flixel/input/FlxInputStatus.h"

namespace flixel {

namespace {

struct InputName {
    FlxGamepadInputID id;
    const char* name;
};

constexpr InputName INPUT_NAMES[] = {
    {FlxGamepadInputID::ANY, "ANY"},
    {FlxGamepadInputID::NONE, "NONE"},
    {FlxGamepadInputID::A, "A"},
    {FlxGamepadInputID::B, "B"},
    {FlxGamepadInputID::X, "X"},
    {FlxGamepadInputID::Y, "Y"},
    {FlxGamepadInputID::LEFT_SHOULDER, "LEFT_SHOULDER"},
    {FlxGamepadInputID::RIGHT_SHOULDER, "RIGHT_SHOULDER"},
    {FlxGamepadInputID::BACK, "BACK"},
    {FlxGamepadInputID::START, "START"},
    {FlxGamepadInputID::LEFT_STICK_CLICK, "LEFT_STICK_CLICK"},
    {FlxGamepadInputID::RIGHT_STICK_CLICK, "RIGHT_STICK_CLICK"},
    {FlxGamepadInputID::GUIDE, "GUIDE"},
    {FlxGamepadInputID::DPAD_UP, "DPAD_UP"},
    {FlxGamepadInputID::DPAD_DOWN, "DPAD_DOWN"},
    {FlxGamepadInputID::DPAD_LEFT, "DPAD_LEFT"},
    {FlxGamepadInputID::DPAD_RIGHT, "DPAD_RIGHT"},
    {FlxGamepadInputID::LEFT_TRIGGER, "LEFT_TRIGGER"},
    {FlxGamepadInputID::RIGHT_TRIGGER, "RIGHT_TRIGGER"},
    {FlxGamepadInputID::LEFT_ANALOG_STICK, "LEFT_ANALOG_STICK"},
    {FlxGamepadInputID::RIGHT_ANALOG_STICK, "RIGHT_ANALOG_STICK"},
    {FlxGamepadInputID::LEFT_STICK_DIGITAL_UP, "LEFT_STICK_DIGITAL_UP"},
    {FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT, "LEFT_STICK_DIGITAL_RIGHT"},
    {FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN, "LEFT_STICK_DIGITAL_DOWN"},
    {FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT, "LEFT_STICK_DIGITAL_LEFT"},
    {FlxGamepadInputID::ACCEPT, "ACCEPT"},
    {FlxGamepadInputID::CANCEL, "CANCEL"},
};

// The inputs a pad really has (the analog sticks as a whole and the aliases are not buttons).
constexpr FlxGamepadInputID BUTTONS[] = {
    FlxGamepadInputID::A,
    FlxGamepadInputID::B,
    FlxGamepadInputID::X,
    FlxGamepadInputID::Y,
    FlxGamepadInputID::LEFT_SHOULDER,
    FlxGamepadInputID::RIGHT_SHOULDER,
    FlxGamepadInputID::BACK,
    FlxGamepadInputID::START,
    FlxGamepadInputID::LEFT_STICK_CLICK,
    FlxGamepadInputID::RIGHT_STICK_CLICK,
    FlxGamepadInputID::GUIDE,
    FlxGamepadInputID::DPAD_UP,
    FlxGamepadInputID::DPAD_DOWN,
    FlxGamepadInputID::DPAD_LEFT,
    FlxGamepadInputID::DPAD_RIGHT,
    FlxGamepadInputID::LEFT_TRIGGER,
    FlxGamepadInputID::RIGHT_TRIGGER,
    FlxGamepadInputID::LEFT_STICK_DIGITAL_UP,
    FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT,
    FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN,
    FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT,
};

// Position is meaning here: the index of a name is cast straight to FlxGamepadAnalogAxis and back,
// so the order must match the enum's values.
constexpr const char* AXIS_NAMES[] = {"LEFT_X",  "LEFT_Y",       "RIGHT_X",
                                      "RIGHT_Y", "LEFT_TRIGGER", "RIGHT_TRIGGER"};

using FlxInputStatus::matches;

// The enum value is the index into states_ and rawButton_, with no range check, so callers pass
// only ids that are in BUTTONS.
size_t slot(FlxGamepadInputID id) {
    return static_cast<size_t>(id);
}
size_t axisSlot(FlxGamepadAnalogAxis a) {
    return static_cast<size_t>(a);
}

// Folds an alias onto the button that holds its state: ACCEPT reads and writes A, CANCEL reads and
// writes B. Other ids pass through unchanged.
FlxGamepadInputID alias(FlxGamepadInputID id) {
    if (id == FlxGamepadInputID::ACCEPT) {
        return FlxGamepadInputID::A;
    }
    if (id == FlxGamepadInputID::CANCEL) {
        return FlxGamepadInputID::B;
    }
    return id;
}

bool isButton(FlxGamepadInputID id) {
    for (FlxGamepadInputID b : BUTTONS) {
        if (b == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The match is exact and case-sensitive. Aliases come back as themselves, so "ACCEPT" gives ACCEPT
// and not A.
std::optional<FlxGamepadInputID> gamepadInputFromName(std::string_view name) {
    for (const InputName& n : INPUT_NAMES) {
        if (name == n.name) {
            return n.id;
        }
    }
    return std::nullopt;
}

std::string gamepadInputName(FlxGamepadInputID id) {
    for (const InputName& n : INPUT_NAMES) {
        if (n.id == id) {
            return n.name;
        }
    }
    return "";
}

std::optional<FlxGamepadAnalogAxis> gamepadAxisFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(AXIS_NAMES); ++i) {
        if (name == AXIS_NAMES[i]) {
            return static_cast<FlxGamepadAnalogAxis>(i);
        }
    }
    return std::nullopt;
}

std::string gamepadAxisName(FlxGamepadAnalogAxis axis) {
    const auto i = static_cast<size_t>(axis);
    return i < std::size(AXIS_NAMES) ? AXIS_NAMES[i] : "";
}

// --- FlxGamepad ---

bool FlxGamepad::checkStatus(FlxGamepadInputID button, FlxInputState status) const {
    button = alias(button);
    // ANY is not in BUTTONS, so it has to be handled before the isButton test, which would answer
    // false for it.
    if (button == FlxGamepadInputID::ANY) {
        return anyButton(status);
    }
    if (!isButton(button)) {
        return false;
    }
    return matches(states_[slot(button)], status);
}

// One matching button is enough, whatever the status. Inputs derived from axes count too, so
// pushing the left stick past the digital threshold can match with no button pressed.
bool FlxGamepad::anyButton(FlxInputState status) const {
    for (FlxGamepadInputID b : BUTTONS) {
        if (matches(states_[slot(b)], status)) {
            return true;
        }
    }
    return false;
}

double FlxGamepad::getAxis(FlxGamepadAnalogAxis axis) const {
    const size_t a = axisSlot(axis);
    if (a >= axes_.size()) {
        return 0;
    }
    // Indices 0 to 3 are the two sticks, x before y. In circular mode one axis depends on its
    // partner: with a dead zone of 0.2 and a stick at (0.15, 0.9), the length is about 0.91, so x
    // reads 0.15, where the per-axis test would give 0. Triggers have no partner and use the plain
    // test below.
    if (deadZoneMode == FlxGamepadDeadZoneMode::CIRCULAR && a < 4) {
        const FlxPoint v = getAnalogAxes(a < 2 ? FlxGamepadInputID::LEFT_ANALOG_STICK
                                               : FlxGamepadInputID::RIGHT_ANALOG_STICK);
        return (a % 2 == 0) ? v.x : v.y;
    }
    // Values past the dead zone are returned as stored, not rescaled, so the output jumps from 0
    // to just over deadZone. A value equal to deadZone still reads 0.
    return std::fabs(axes_[a]) > deadZone ? axes_[a] : 0.0;
}

FlxPoint FlxGamepad::getAnalogAxes(FlxGamepadInputID stick) const {
    size_t ax = 0;
    if (stick == FlxGamepadInputID::LEFT_ANALOG_STICK) {
        ax = axisSlot(FlxGamepadAnalogAxis::LEFT_X);
    } else if (stick == FlxGamepadInputID::RIGHT_ANALOG_STICK) {
        ax = axisSlot(FlxGamepadAnalogAxis::RIGHT_X);
    } else {
        return FlxPoint(0, 0);
    }
    const double x = axes_[ax];
    // Relies on each stick's Y axis directly following its X axis in the enum.
    const double y = axes_[ax + 1];
    if (deadZoneMode == FlxGamepadDeadZoneMode::CIRCULAR) {
        // The dead zone is a disc: a diagonal push counts by its length, not by each axis.
        return std::hypot(x, y) > deadZone ? FlxPoint(x, y) : FlxPoint(0, 0);
    }
    return FlxPoint(std::fabs(x) > deadZone ? x : 0.0, std::fabs(y) > deadZone ? y : 0.0);
}

void FlxGamepad::setButton(FlxGamepadInputID button, bool down) {
    button = alias(button);
    if (!isButton(button)) {
        return;
    }
    rawButton_[slot(button)] = down;
    refreshDerived();
}

void FlxGamepad::setAxis(FlxGamepadAnalogAxis axis, double value) {
    const size_t a = axisSlot(axis);
    // NaN must be stopped here: both comparisons in the clamp below are false for it, so it would
    // be stored as it is.
    if (a >= axes_.size() || std::isnan(value)) {
        return;
    }
    axes_[a] = value < -1.0 ? -1.0 : (value > 1.0 ? 1.0 : value);
    refreshDerived();
}

// Rebuilds each button's state as raw press or axis past the threshold. With a threshold of 0.5, a
// left stick at (-0.7, -0.6) holds both LEFT and UP, since negative y is up. The axes are used
// without the dead zone, and a new digitalThreshold takes effect only at the next refresh.
void FlxGamepad::refreshDerived() {
    const double t = digitalThreshold;
    const double lx = axes_[axisSlot(FlxGamepadAnalogAxis::LEFT_X)];
    const double ly = axes_[axisSlot(FlxGamepadAnalogAxis::LEFT_Y)];
    const double lt = axes_[axisSlot(FlxGamepadAnalogAxis::LEFT_TRIGGER)];
    const double rt = axes_[axisSlot(FlxGamepadAnalogAxis::RIGHT_TRIGGER)];
    for (FlxGamepadInputID b : BUTTONS) {
        // Starting from the raw press keeps the two sources apart: releasing a trigger's button
        // leaves it down while its axis is still past the threshold.
        bool down = rawButton_[slot(b)];
        switch (b) {
            case FlxGamepadInputID::LEFT_TRIGGER:
                down = down || lt > t;
                break;
            case FlxGamepadInputID::RIGHT_TRIGGER:
                down = down || rt > t;
                break;
            case FlxGamepadInputID::LEFT_STICK_DIGITAL_UP:
                down = down || ly < -t;
                break;
            case FlxGamepadInputID::LEFT_STICK_DIGITAL_DOWN:
                down = down || ly > t;
                break;
            case FlxGamepadInputID::LEFT_STICK_DIGITAL_LEFT:
                down = down || lx < -t;
                break;
            case FlxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT:
                down = down || lx > t;
                break;
            default:
                break;
        }
        FlxInputStatus::setDown(states_[slot(b)], down);
    }
}

void FlxGamepad::advance() {
    for (FlxInputState& s : states_) {
        FlxInputStatus::advance(s);
    }
}

// Both sources are cleared before the refresh, since either alone could hold a trigger down. The
// states then change through setDown like any other input, instead of being wiped.
void FlxGamepad::releaseAll() {
    rawButton_.fill(false);
    axes_.fill(0.0);
    refreshDerived();
}

}  // namespace flixel
