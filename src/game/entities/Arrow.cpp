#include "game/entities/Arrow.h"

#include <cmath>
#include <numbers>

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"

namespace velmoor {

using flixel::FlxG;

Arrow::Arrow(flixel::FlxObject* owner) : FlxSprite(0, 0, "assets/images/arrow.png") {
    parent = owner;
    // Trim the box to the shaft: the feathers and the tip's shine should not catch on walls.
    offset.y = 1;
    height = height - 2;
    offset.x = 7;
    width = width - 13;
    setSolid(true);
}

void Arrow::fire(double fromX, double fromY, double aim, double power, double weight) {
    setPosition(fromX, fromY);
    angle = aim;
    mass = weight;
    const double a = (aim + 90) * std::numbers::pi / 180;
    velocity.x = -std::cos(a) * power;
    velocity.y = -std::sin(a) * power;
    dead = false;
    hasHit = false;
    // A zero component would read as "stopped" on the next update and stick the arrow at once.
    if (velocity.x == 0) {
        velocity.x = 0.01;
    }
    if (velocity.y == 0) {
        velocity.y = 0.01;
    }
    playPositional("assets/sounds/bow_release.mp3", fromX, fromY, 400);
}

void Arrow::update(double elapsed) {
    // Stopped by this frame's collision: it sticks where it met the solid. Its other component
    // would otherwise slide it one more frame, past the end of a wall it hit near a corner, and
    // leave it hanging in the air.
    if (!dead && touching != flixel::FlxDirection::NONE && (velocity.x == 0 || velocity.y == 0)) {
        velocity.set(0, 0);
    }
    FlxSprite::update(elapsed);

    const flixel::FlxRect& world = FlxG::worldBounds;
    // No test against the top: an arrow shot skywards comes back down.
    if (world.x > x + width || x > world.x + world.width || y > world.y + world.height) {
        kill();
        return;
    }
    if (dead) {
        return;
    }
    // The collision step stops an arrow by zeroing a component against something solid. A
    // component can also pass through exactly 0 in open air (the top of a shot straight up);
    // that is not a stop, and the arrow flies on.
    const bool stopped = velocity.y == 0 || velocity.x == 0;
    if (!stopped || wasTouching == flixel::FlxDirection::NONE) {
        velocity.y = velocity.y + mass;
        this->angle = std::atan2(velocity.y, velocity.x) * 180 / std::numbers::pi;
    } else {
        velocity.y = 0;
        velocity.x = 0;
        dead = true;
        playPositional("assets/sounds/arrow_hit.mp3", x, y, 800);
    }
}

void Arrow::loosen() {
    if (!dead) {
        return;
    }
    dead = false;
    // Both components off zero, as at the launch, so the arrow falls rather than sticking again.
    velocity.set(0.01, 0.01);
}

void Arrow::playPositional(const char* path, double fromX, double fromY, double radius) {
    flixel::FlxSound* sound = FlxG::sound.load(path, 1.0, false, true);
    if (sound == nullptr) {
        return;
    }
    sound->proximity(fromX, fromY, parent, radius, true);
    sound->play();
}

void Arrow::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y).field("vx", velocity.x).field("vy", velocity.y);
    out.field("angle", angle).field("exists", exists);
    out.field("dead", dead).field("hasHit", hasHit);
}

}  // namespace velmoor
