/*
 * Keeps the list of fingers, matched by id across down, move and up events. A finger that comes up
 * stays listed as JUST_RELEASED until advance() drops it, so the release can still be queried.
 */
#include "flixel/input/FlxTouch.h"

#include <algorithm>

namespace flixel {

const FlxTouchPoint* FlxTouchManager::find(int id) const {
    for (const FlxTouchPoint& t : touches_) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

FlxTouchPoint* FlxTouchManager::findMutable(int id) {
    return const_cast<FlxTouchPoint*>(find(id));
}

void FlxTouchManager::onDown(int id, double x, double y) {
    seen_ = true;
    FlxTouchPoint* t = findMutable(id);
    if (t == nullptr) {
        touches_.emplace_back();
        t = &touches_.back();
    } else if (t->pressed()) {
        // Down twice without an up between (a lost event): it stays the same finger.
        t->screenX = x;
        t->screenY = y;
        return;
    }
    // Also reached when a finger id goes down again before advance() removed its release: the
    // entry is reused and the pending JUST_RELEASED is lost.
    t->id = id;
    t->screenX = t->startX = x;
    t->screenY = t->startY = y;
    t->state = FlxInputState::JUST_PRESSED;
}

void FlxTouchManager::onMove(int id, double x, double y) {
    if (FlxTouchPoint* t = findMutable(id); t != nullptr && t->pressed()) {
        t->screenX = x;
        t->screenY = y;
    }
}

void FlxTouchManager::onUp(int id) {
    if (FlxTouchPoint* t = findMutable(id); t != nullptr && t->pressed()) {
        t->state = FlxInputState::JUST_RELEASED;
    }
}

void FlxTouchManager::advance() {
    // Must come before the loop, which would turn released fingers back into PRESSED.
    std::erase_if(touches_, [](const FlxTouchPoint& t) { return !t.pressed(); });
    for (FlxTouchPoint& t : touches_) {
        t.state = FlxInputState::PRESSED;
    }
}

// No JUST_RELEASED is reported, and seen_ keeps its value.
void FlxTouchManager::reset() {
    touches_.clear();
}

}  // namespace flixel
