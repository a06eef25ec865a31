/*
 * Rests on frame 0 until spin() sets the flag and starts the turn; nothing here clears the flag
 * again.
 */
#include "game/entities/Crank.h"

#include "flixel/util/FlxJson.h"

namespace velmoor {

Crank::Crank(double X, double Y) : FlxSprite(X, Y) {
    activated = false;
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    // Three passes over four frames at 8 a second last 1.5 s; unlooped, it stops on frame 3.
    animation.add("spin", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 8, false);
    animation.add("stay", {0}, 8, false);
    animation.play("stay");
    setSolid(true);
}

void Crank::spin() {
    activated = true;
    animation.play("spin");
}

bool Crank::getActivated() const {
    return activated;
}

void Crank::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("exists", exists).field("activated", getActivated());
}

}  // namespace velmoor
