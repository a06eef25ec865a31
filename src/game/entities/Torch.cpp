/*
 * Plays four frames in a loop, 8 a second, from construction on.
 */
#include "game/entities/Torch.h"

namespace velmoor {

Torch::Torch(double X, double Y) : FlxSprite(X, Y) {
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("flame", {0, 1, 2, 3}, 8, true);
    animation.play("flame");
}

}  // namespace velmoor
