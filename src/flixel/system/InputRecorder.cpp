#include "flixel/system/InputRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "flixel/system/InputScript.h"

namespace flixel {

namespace {

// Three decimals are far below what a stick can resolve, and keep recordings readable.
double roundTo3(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;
}

}  // namespace

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path, std::string* error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        if (error) {
            *error = path + ": cannot write the recording (" + std::strerror(errno) + ")";
        }
        return false;
    }
    path_ = path;
    lines_ = 0;
    failed_ = false;
    resetAxes();
    if (std::fputs("# korvessa input recording: <frame> <event>, applied before that update\n",
                   file_) < 0) {
        failed_ = true;
    }
    return true;
}

void InputRecorder::resetAxes() {
    haveAxis_.fill(false);
    lastAxis_.fill(0);
}

void InputRecorder::record(long frame, const FlxInputEvent& event) {
    if (file_ == nullptr) {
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
    const std::string line = InputScript::formatLine(frame, ev) + "\n";
    if (std::fputs(line.c_str(), file_) < 0) {
        failed_ = true;
    }
    // Flushed per event so that a session that ends abruptly still leaves a usable recording.
    std::fflush(file_);
    ++lines_;
}

bool InputRecorder::close(std::string* error) {
    if (file_ == nullptr) {
        return true;
    }
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    if (failed_ && error) {
        *error = path_ + ": could not write the whole recording";
    }
    return !failed_;
}

}  // namespace flixel
