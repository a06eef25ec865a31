/*
 * Draws one random number at construction to choose which looping animation plays: four frames
 * with a bird, or frame 0 alone.
 */
#include "game/entities/Tree.h"

#include "game/run/Tools.h"

namespace velmoor {

Tree::Tree(double X, double Y) : FlxSprite(X, Y) {
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("bird", {0, 1, 2, 3}, 8, true);
    animation.add("still", {0}, 8, true);
    if (Tools::myRandom(0, 5) == 1) {
        animation.play("bird");
    } else {
        animation.play("still");
    }
}

}  // namespace velmoor
