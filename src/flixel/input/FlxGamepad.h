#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flixel/input/FlxInput.h"
#include "flixel/math/FlxPoint.h"
#include "platform/Input.h"

namespace flixel {

// Gamepad inputs and axes: the platform's (the numbers are the game's).
using FlxGamepadInputID = platform::PadButton;
using FlxGamepadAnalogAxis = platform::PadAxis;
enum class FlxGamepadDeadZoneMode { INDEPENDENT_AXES, CIRCULAR };

std::optional<FlxGamepadInputID> gamepadInputFromName(std::string_view name);
std::string gamepadInputName(FlxGamepadInputID id);
std::optional<FlxGamepadAnalogAxis> gamepadAxisFromName(std::string_view name);
// The axis's name as scripts spell it ("LEFT_X"); empty for a value outside the enum.
std::string gamepadAxisName(FlxGamepadAnalogAxis axis);

// One connected pad.
class FlxGamepad {
  public:
    explicit FlxGamepad(int padId) : id(padId) {}
    const int id;
    bool connected = true;
    double deadZone = 0.15;
    FlxGamepadDeadZoneMode deadZoneMode = FlxGamepadDeadZoneMode::INDEPENDENT_AXES;
    // Threshold past which the left stick counts as a digital direction, and triggers as pressed.
    double digitalThreshold = 0.5;

    bool pressed(FlxGamepadInputID button) const {
        return checkStatus(button, FlxInputState::PRESSED);
    }
    bool justPressed(FlxGamepadInputID button) const {
        return checkStatus(button, FlxInputState::JUST_PRESSED);
    }
    bool justReleased(FlxGamepadInputID button) const {
        return checkStatus(button, FlxInputState::JUST_RELEASED);
    }
    bool checkStatus(FlxGamepadInputID button, FlxInputState status) const;
    // True if any button has the state.
    bool anyButton(FlxInputState status = FlxInputState::PRESSED) const;

    // A stick as a vector (x right, y down, about -1..1) after the dead zone (per axis, or on the
    // stick's length in CIRCULAR mode).
    FlxPoint getAnalogAxes(FlxGamepadInputID stick) const;
    // One raw axis value after the dead zone.
    double getAxis(FlxGamepadAnalogAxis axis) const;

    // Called by the manager.
    void setButton(FlxGamepadInputID button, bool down);
    void setAxis(FlxGamepadAnalogAxis axis, double value);
    void advance();
    // Releases everything (unplugged).
    void releaseAll();

  private:
    static constexpr int INPUTS = 48;
    std::array<FlxInputState, INPUTS> states_{};
    std::array<bool, INPUTS> rawButton_{};
    std::array<double, 6> axes_{};
    void refreshDerived();
};

// All pads (FlxG::gamepads), with hot-plugging.
class FlxGamepadManager {
  public:
    // The pad that most recently had input, or null when none is connected.
    FlxGamepad* lastActive = nullptr;
    int numActiveGamepads() const;
    FlxGamepad* getByID(int id) const;
    FlxGamepad* getFirstActiveGamepad() const;

    // True if any connected pad has the input in the state.
    bool anyHasState(FlxGamepadInputID id, FlxInputState status) const;
    bool anyPressed(FlxGamepadInputID id) const { return anyHasState(id, FlxInputState::PRESSED); }
    bool anyJustPressed(FlxGamepadInputID id) const {
        return anyHasState(id, FlxInputState::JUST_PRESSED);
    }
    bool anyJustReleased(FlxGamepadInputID id) const {
        return anyHasState(id, FlxInputState::JUST_RELEASED);
    }
    // True if any button of any connected pad has the state.
    bool anyButton(FlxInputState status = FlxInputState::PRESSED) const;

    // Called by the frame loop (device events and scripts share these).
    FlxGamepad* connect(int id);
    void disconnect(int id);
    void onButton(int id, FlxGamepadInputID button, bool down);
    void onAxis(int id, FlxGamepadAnalogAxis axis, double value);
    void advance();
    void reset();

  private:
    std::vector<std::unique_ptr<FlxGamepad>> pads_;
};

}  // namespace flixel
