#include <algorithm>
#include <cmath>

#include "flixel/input/FlxGamepad.h"

namespace flixel {

// Pads are never deleted while the manager lives: an unplugged pad is kept (released and marked
// disconnected) so that a pointer someone took to it this frame stays valid, and re-plugging the
// same id reuses it.

int FlxGamepadManager::numActiveGamepads() const {
    int n = 0;
    for (const auto& p : pads_) {
        n += p->connected ? 1 : 0;
    }
    return n;
}

FlxGamepad* FlxGamepadManager::getByID(int id) const {
    for (const auto& p : pads_) {
        if (p->id == id && p->connected) {
            return p.get();
        }
    }
    return nullptr;
}

FlxGamepad* FlxGamepadManager::getFirstActiveGamepad() const {
    for (const auto& p : pads_) {
        if (p->connected) {
            return p.get();
        }
    }
    return nullptr;
}

bool FlxGamepadManager::anyHasState(FlxGamepadInputID id, FlxInputState status) const {
    for (const auto& p : pads_) {
        // A pad unplugged this frame still reports the releases it caused, nothing else.
        if ((p->connected || status == FlxInputState::JUST_RELEASED) &&
            p->checkStatus(id, status)) {
            return true;
        }
    }
    return false;
}

bool FlxGamepadManager::anyButton(FlxInputState status) const {
    for (const auto& p : pads_) {
        if ((p->connected || status == FlxInputState::JUST_RELEASED) && p->anyButton(status)) {
            return true;
        }
    }
    return false;
}

FlxGamepad* FlxGamepadManager::connect(int id) {
    FlxGamepad* pad = nullptr;
    for (const auto& p : pads_) {
        if (p->id == id) {
            pad = p.get();
        }
    }
    if (pad == nullptr) {
        pads_.push_back(std::make_unique<FlxGamepad>(id));
        std::sort(pads_.begin(), pads_.end(),
                  [](const auto& a, const auto& b) { return a->id < b->id; });
        pad = getByID(id);
    } else if (!pad->connected) {
        pad->releaseAll();
        pad->connected = true;
    }
    lastActive = pad;
    return pad;
}

void FlxGamepadManager::disconnect(int id) {
    FlxGamepad* pad = getByID(id);
    if (pad == nullptr) {
        return;
    }
    pad->releaseAll();
    pad->connected = false;
    if (lastActive == pad) {
        lastActive = getFirstActiveGamepad();
    }
}

void FlxGamepadManager::onButton(int id, FlxGamepadInputID button, bool down) {
    // Input from a pad we have not heard of plugs it in, as a real device would have.
    FlxGamepad* pad = getByID(id);
    if (pad == nullptr) {
        pad = connect(id);
    }
    pad->setButton(button, down);
    lastActive = pad;
}

void FlxGamepadManager::onAxis(int id, FlxGamepadAnalogAxis axis, double value) {
    FlxGamepad* pad = getByID(id);
    if (pad == nullptr) {
        pad = connect(id);
    }
    pad->setAxis(axis, value);
    // A stick resting in its dead zone jitters; only a real push makes the pad the active one.
    if (std::fabs(value) > pad->deadZone) {
        lastActive = pad;
    }
}

void FlxGamepadManager::advance() {
    for (const auto& p : pads_) {
        p->advance();
    }
}

void FlxGamepadManager::reset() {
    lastActive = nullptr;
    pads_.clear();
}

}  // namespace flixel
