#include "flixel/system/InputRecorder.h"

#include <cmath>

#include "flixel/system/InputScript.h"
#include "platform/AppInfo.h"

namespace flixel {

namespace {

// Three decimals are far below what a stick can resolve, and keep recordings readable.
double roundTo3(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;
}

}  // namespace

InputRecorder::~InputRecorder() = default;

bool InputRecorder::open(const std::string& path, std::string* error) {
    if (!file_.open(path, error)) {
        return false;
    }
    lines_ = 0;
    resetAxes();
    file_.write("# " + platform::appInfo().name +
                " input recording: <frame> <event>, applied before that update\n");
    return true;
}

void InputRecorder::resetAxes() {
    haveAxis_.fill(false);
    lastAxis_.fill(0);
}

void InputRecorder::record(long long frame, const FlxInputEvent& event) {
    if (!file_.isOpen()) {
        return;
    }
    FlxInputEvent ev = event;
    ev.pad = 0;
    switch (ev.type) {
        case FlxInputEvent::Type::PadAxis: {
            if (ev.code < 0 || ev.code >= static_cast<int>(lastAxis_.size())) {
                return;
            }
            const auto axis = static_cast<size_t>(ev.code);
            ev.x = roundTo3(ev.x);
            if (haveAxis_[axis] && lastAxis_[axis] == ev.x) {
                return;
            }
            haveAxis_[axis] = true;
            lastAxis_[axis] = ev.x;
            break;
        }
        case FlxInputEvent::Type::MouseMove:
        case FlxInputEvent::Type::TouchDown:
        case FlxInputEvent::Type::TouchMove:
            ev.x = roundTo3(ev.x);
            ev.y = roundTo3(ev.y);
            break;
        case FlxInputEvent::Type::PadConnect:
        case FlxInputEvent::Type::PadDisconnect:
            // A pad that comes (back) starts with its sticks centred.
            resetAxes();
            break;
        default:
            break;
    }
    // Written at once, a whole line per event, so that a session that ends abruptly still leaves
    // a usable recording.
    file_.write(InputScript::formatLine(frame, ev) + "\n");
    ++lines_;
}

bool InputRecorder::close(std::string* error) {
    return file_.close(error);
}

}  // namespace flixel
