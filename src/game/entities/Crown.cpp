#include "game/entities/Crown.h"

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"

namespace velmoor {

Crown::Crown(double X, double Y) : FlxSprite(X, Y) {
    taken = false;
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("twinkle", {0, 1, 2, 3}, 8, true);
    animation.add("gone", {4}, 8, false);
    animation.play("twinkle");
}

void Crown::takeCrown() {
    // The play state calls this on every frame of contact; only the first one counts.
    if (taken) {
        return;
    }
    animation.play("gone");
    flixel::FlxG::sound.play("assets/sounds/crown_get.mp3", 0.5, false);
    taken = true;
}

bool Crown::isTaken() const {
    return taken;
}

void Crown::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("taken", isTaken());
}

}  // namespace velmoor
