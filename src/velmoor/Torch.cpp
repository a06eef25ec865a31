/*
 * Cuts the sheet into 16 x 16 frames and loops four of them.
 */
#include "velmoor/Torch.h"

namespace velmoor {

Torch::Torch(double X, double Y) : FlxSprite(X, Y) {
    loadGraphic("assets/images/torch.png", true, 16, 16);
    animation.add("flame", {0, 1, 2, 3}, 8, true);
    animation.play("flame");
}

}  // namespace velmoor
