#include "game/entities/Cloud.h"

#include "flixel/FlxG.h"
#include "game/run/Tools.h"

namespace velmoor {

using flixel::FlxG;

Cloud::Cloud(double X, double Y) : FlxSprite(X, Y, "assets/images/cloud.png") {}

void Cloud::spawn(double atX, double atY) {
    setPosition(atX, atY);
    velocity.x = Tools::myRandom(5, 20);
    // Stretch drawn separately from the speed: 0.5 to 2.0 in tenths.
    scale.x = Tools::myRandom(5, 20) / 10.0;
}

void Cloud::update(double elapsed) {
    FlxSprite::update(elapsed);
    if (x > FlxG::worldBounds.x + FlxG::worldBounds.width) {
        kill();
    }
}

}  // namespace velmoor
