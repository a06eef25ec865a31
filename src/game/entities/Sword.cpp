#include "game/entities/Sword.h"

namespace velmoor {

Sword::Sword() : Arm("assets/images/sword_arm.png") {
    spinDir = "none";
}

void Sword::update(double elapsed) {
    Arm::update(elapsed);
    // A fixed turn per frame: the spin speed is tied to the 60 Hz update, like the rest of the
    // feel.
    if (spinDir == "right") {
        angle = angle + 30;
    } else if (spinDir == "left") {
        angle = angle - 30;
    }
}

void Sword::setPosition(double px, double py) {
    Arm::setPosition(px + 5, py - 8);
}

void Sword::setSpinDir(const std::string& dir) {
    spinDir = dir;
}

}  // namespace velmoor
