/*
 * Counts objects from construction to destruction and supplies their default lifecycle behaviour.
 */
#include "flixel/FlxBasic.h"

namespace flixel {

namespace {
long live = 0;
}

FlxBasic::FlxBasic() {
    ++live;
}
FlxBasic::~FlxBasic() {
    --live;
}

void FlxBasic::update(double /*elapsed*/) {}
void FlxBasic::draw() {}

// Frees nothing: liveCount() still includes the object until its destructor runs.
void FlxBasic::kill() {
    alive = false;
    exists = false;
}

void FlxBasic::revive() {
    alive = true;
    exists = true;
}

long FlxBasic::liveCount() {
    return live;
}

}  // namespace flixel
