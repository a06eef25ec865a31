/*
 * Starts the sprite at (0, 0) and adds nothing to its update.
 */
#include "game/entities/Arm.h"

namespace velmoor {

Arm::Arm(const std::string& graphic) : FlxSprite(0, 0, graphic) {}

void Arm::update(double elapsed) {
    FlxSprite::update(elapsed);
}

}  // namespace velmoor
