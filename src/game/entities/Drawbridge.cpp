#include "game/entities/Drawbridge.h"

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxTimer.h"

namespace velmoor {

using flixel::FlxG;

Drawbridge::Drawbridge(double X, double Y, double Width, double Height)
    : FlxSprite(X, Y, "assets/images/drawbridge.png") {
    width = Width;
    height = Height;
    // Pivot in the middle of a width x width square at the foot, so the bridge lands on its hinge.
    origin.x = width * 0.5;
    origin.y = height - width * 0.5;
    immovable = true;
    fallTimer = FlxG::make<flixel::FlxTimer>();
    setSolid(true);
}

void Drawbridge::update(double elapsed) {
    FlxSprite::update(elapsed);
}

void Drawbridge::fall() {
    fallTimer->start(
        0.1, [this](flixel::FlxTimer& timer) { fallDown(timer); }, 0);
    FlxG::sound.play("assets/sounds/bridge.mp3", 1.0);
}

void Drawbridge::fallDown(flixel::FlxTimer& /*timer*/) {
    if (angle > -90) {
        angle = angle - 5;
        if (FlxG::camera != nullptr) {
            FlxG::camera->shake(0.01, 0.4);
        }
        return;
    }
    // Flat: turn the upright box into the area the rotated bridge covers, and move the picture's
    // anchor by the same amount the other way so that it is drawn exactly where it was.
    angle = -90;
    const double d = height - width;
    const flixel::FlxRect flat = flatBox();
    x = flat.x;
    y = flat.y;
    offset.x = offset.x - d;
    offset.y = offset.y + d;
    width = flat.width;
    height = flat.height;
    // The new box is put in place, not moved there: collisions must not read the jump as a
    // sweep of the bridge through whatever stands around it.
    last.set(x, y);
    fallTimer->cancel();
    if (onFlat) {
        onFlat();
    }
}

bool Drawbridge::isFlat() const {
    return angle <= -90 && width > height;
}

flixel::FlxRect Drawbridge::flatBox() const {
    const double d = height - width;
    return flixel::FlxRect(x - d, y + d, height, width);
}

void Drawbridge::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("width", width).field("height", height);
    out.field("angle", angle).field("exists", exists);
}

}  // namespace velmoor
