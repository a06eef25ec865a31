/*
 * Turns the fire control into arrows: a press starts the charge, later updates grow it, and the
 * release hands position, angle and power to an arrow from the pool. update() aims first, so a
 * shot leaves at this frame's angle. It charges before it reads the controls, so the release frame
 * still adds its share.
 */
#include "game/entities/Bow.h"

#include <cmath>
#include <numbers>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Arrow.h"
#include "game/run/Controls.h"

namespace velmoor {

using flixel::FlxG;

Bow::Bow(double fullPower, double secondsToFull, double leastPower)
    : Arm("assets/images/bow_arm.png") {
    maxPower = fullPower;
    chargeTime = secondsToFull;
    minPower = leastPower;
    power = 0;
    charging = false;
    arrowContainer = FlxG::make<flixel::FlxTypedGroup<Arrow>>(MAX_ARROWS);
    if (FlxG::state != nullptr) {
        // The state runs and draws the arrows; the bow just launches them.
        FlxG::state->add(arrowContainer);
    }
}

void Bow::update(double elapsed) {
    Arm::update(elapsed);
    aim();
    // A button let go while the window was away has no release to loose on: the charge just ends.
    if (Controls::fireCancelled()) {
        // With both cleared, a late release neither fires nor counts as a misfire.
        power = 0;
        charging = false;
    }
    if (misfire > 0) {
        // Counted down before loose() can set it, so a new misfire keeps its full 40 until the
        // next update.
        --misfire;
    }
    // The press only arms the charge; it starts growing on the next frame.
    if (charging) {
        charge(elapsed);
    }
    if (Controls::fireJustPressed()) {
        charging = true;
    } else if (Controls::fireJustReleased()) {
        loose();
    }
}

void Bow::aim() {
    // +90 because the picture points up at angle 0.
    if (!Controls::usingGamepad) {
        const double cx = x + width * 0.5;
        const double cy = y + height * 0.5;
        angle = std::atan2(FlxG::mouse.y - cy, FlxG::mouse.x - cx) * 180 / std::numbers::pi + 90;
    } else if (Controls::aimAngle.has_value()) {
        // Without a stick angle the bow keeps its last one.
        angle = *Controls::aimAngle + 90;
    }
}

void Bow::loose() {
    // Exactly minPower is still too short and counts as a misfire.
    if (power > minPower) {
        Arrow* a = arrowContainer->recycle([this] { return FlxG::make<Arrow>(this); });
        if (a != nullptr) {
            a->fire(x + width * 0.5, y + height * 0.5, angle, power, 8);
        }
        misfire = 0;
    } else if (charging) {
        misfire = MISFIRE_UPDATES;
    }
    power = 0;
    charging = false;
}

int Bow::getPower() const {
    // A power of 25 out of 200 is 12.5, plus 0.5 and floored gives 13.
    return static_cast<int>(std::floor(power * 100 / maxPower + 0.5));
}

void Bow::setPosition(double px, double py) {
    Arm::setPosition(px + 3, py + 2);
}

flixel::FlxTypedGroup<Arrow>* Bow::getArrows() const {
    return arrowContainer;
}

void Bow::charge(double elapsed) {
    // With the defaults, a 0.25 s update adds 25.
    power = power + elapsed / chargeTime * maxPower;
    if (power > maxPower) {
        power = maxPower;
    }
}

void Bow::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y).field("angle", angle);
    out.field("power", getPower()).field("charging", charging);
    out.field("active", active).field("visible", visible);
    out.field("misfire", misfire);
}

}  // namespace velmoor
