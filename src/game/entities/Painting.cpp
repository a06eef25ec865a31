#include "game/entities/Painting.h"

#include "game/run/Tools.h"

namespace velmoor {

Painting::Painting(double X, double Y) : FlxSprite(X, Y) {
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("superBlink", {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1, 0}, 8,
                  false);
    animation.add("normal", {0}, 8, true);
    animation.play("normal");
}

void Painting::update(double elapsed) {
    FlxSprite::update(elapsed);
    // Forced, so a roll during a blink starts the blink over.
    if (Tools::myRandom(0, 500) == 1) {
        animation.play("superBlink", true);
    }
}

}  // namespace velmoor
