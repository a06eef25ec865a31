#include "game/entities/Character.h"

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "game/entities/Arm.h"

namespace velmoor {

using flixel::FlxG;

Character::Character(double atX, double atY) : FlxSprite(atX, atY) {
    jumping = false;
    ignoreGravity = false;
    acceleration.y = GRAVITY;
}

void Character::move(double /*elapsed*/) {
    if (x < 0) {
        x = 0;
    }
    if (y < 0) {
        y = 0;
    }
    if (arm != nullptr) {
        arm->setPosition(x, y);
    }
}

void Character::update(double elapsed) {
    if (ignoreGravity) {
        velocity.y = 0;
    }
    // Landing (or a head bump) leaves the vertical velocity at exactly 0: that ends the jump.
    atRest_ = velocity.y == 0;
    if (atRest_) {
        jumping = false;
    }
    // Halved every frame, before the motion step: a steady push of v moves the figure at v / 2.
    if (velocity.x != 0) {
        velocity.x = velocity.x * 0.5;
    }
    // No horizontal acceleration or drag acts on a figure: the motion uses this as it is.
    movedVelocityX_ = velocity.x;
    FlxSprite::update(elapsed);
}

void Character::pickupArm(Arm* newArm) {
    if (arm != nullptr && FlxG::state != nullptr) {
        FlxG::state->remove(arm);
    }
    arm = newArm;
    if (FlxG::state != nullptr) {
        FlxG::state->add(newArm);
    }
}

Arm* Character::getArm() const {
    return arm;
}

void Character::jump(double strength) {
    if (!jumping && !ignoreGravity && atRest_) {
        y = y - 4;
        velocity.y = -strength;
        jumping = true;
    }
}

}  // namespace velmoor
