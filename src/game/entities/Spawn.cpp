#include "game/entities/Spawn.h"

#include "flixel/util/FlxJson.h"

#include "game/run/Tools.h"

namespace velmoor {

Spawn::Spawn(double X, double Y, double Width, double Height) : FlxSprite(X, Y) {
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("eat", {0, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 0}, 3, false);
    animation.add("still", {0}, 8, false);
    animation.play("still");
    width = Width;
    height = Height;
}

void Spawn::update(double elapsed) {
    FlxSprite::update(elapsed);
    // Now and then the horse grazes; a graze in progress is left to finish.
    if (Tools::myRandom(0, 1000) == 1) {
        animation.play("eat");
    }
}

void Spawn::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("width", width).field("height", height);
}

}  // namespace velmoor
