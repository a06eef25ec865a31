#include "game/entities/Torch.h"

namespace velmoor {

Torch::Torch(double X, double Y) : FlxSprite(X, Y) {
    loadGraphic("assets/images/torch.png", true, FRAME_WIDTH, FRAME_HEIGHT);
    animation.add("flame", {0, 1, 2, 3}, 8, true);
    animation.play("flame");
}

}  // namespace velmoor
