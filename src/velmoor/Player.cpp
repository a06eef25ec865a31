#include "velmoor/Player.h"

#include "MenuState.h"
#include "PlayState.h"
#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxTimer.h"
#include "velmoor/Arm.h"
#include "velmoor/Bow.h"
#include "velmoor/Controls.h"
#include "velmoor/Ladder.h"
#include "velmoor/Tools.h"

namespace velmoor {

using flixel::FlxG;

Player::Player(double x, double y) : Character(x, y) {
    counter = 0;
    isOnLadder = false;
    ladderX = 0;
    dead = false;
    hasWon = false;
    loadGraphic("assets/images/player.png", true, FRAME_WIDTH, FRAME_HEIGHT);
    animation.add("walk", {0, 1, 2, 3}, 10, true);
    animation.add("idle", {4, 5, 6, 7}, 5, true);
    animation.add("climb", {8, 9, 10, 11}, 5, true);
    animation.add("die", {12, 13, 14, 15, 16}, 5, false);
    animation.play("idle");
    sayHello();
}

void Player::sayHello() {
    // One time in five the archer keeps quiet.
    switch (Tools::myRandom(0, 4)) {
        case 1:
            FlxG::sound.play("assets/sounds/tobb_saying1.mp3");
            break;
        case 2:
            FlxG::sound.play("assets/sounds/tobb_saying2.mp3");
            break;
        case 3:
            FlxG::sound.play("assets/sounds/tobb_saying3.mp3");
            break;
        case 4:
            FlxG::sound.play("assets/sounds/tobb_saying4.mp3");
            break;
        default:
            break;
    }
}

void Player::update(double elapsed) {
    Character::update(elapsed);
    if (!dead && (Controls::suicide() || belowWorld())) {
        die();
    }
    move(elapsed);
}

void Player::move(double elapsed) {
    ignoreGravity = isOnLadder;
    if (!dead) {
        steer();
        if (hasWon && counter >= DEATH_TIMER) {
            FlxG::sound.stopMusic();
            counter = 0;
            FlxG::switchTo<MenuState>();
        }
    } else if (counter >= DEATH_TIMER) {
        // Not reset: the request repeats until the switch happens, which is harmless.
        FlxG::sound.stopMusic();
        FlxG::switchTo<PlayState>(PlayState::levelOn);
    }
    Character::move(elapsed);
}

void Player::steer() {
    const bool right = Controls::right();
    const bool left = Controls::left();
    if (right) {
        velocity.x = MOVEMENT_SPEED;
        animation.play("walk");
        if (scale.x < 0) {
            scale.x = scale.x * -1;
        }
    }
    // Checked after right, so holding both runs (and faces) left.
    if (left) {
        velocity.x = -MOVEMENT_SPEED;
        animation.play("walk");
        if (scale.x > 0) {
            scale.x = scale.x * -1;
        }
    }
    if (isOnLadder) {
        if (Controls::up()) {
            animation.play("climb");
            y = y - 1;
        } else if (Controls::down()) {
            animation.play("climb");
            y = y + 1;
        }
        if (!Controls::down()) {
            standAtLadderTop();
        }
    }
    if (Controls::jump()) {
        jump(JUMP_VELOCITY);
    }
    if (!left && !right && !isOnLadder) {
        animation.play("idle");
    }
}

void Player::standAtLadderTop() {
    // A ladder's box reaches a pixel above the floor it leads to: standing on that floor beside
    // the shaft he still touches the ladder and can climb down it (overlaps are strict). Within
    // a climbing step of the floor his feet are put on it, a pixel inside the box, so he neither
    // floats above the floor nor slides back down the shaft, and a step sideways finds the floor
    // level under him. The collision's sweep starts from here too, so the floor's edge beside
    // the shaft is not met as a wall.
    const double CLIMB_STEP = 1;
    const double floor = ladderTop + TOP_LIP;
    const double feet = y + height;
    if (feet > floor - CLIMB_STEP && feet <= floor + CLIMB_STEP) {
        y = floor - height;
        last.y = y;
        velocity.y = 0;
    }
}

bool Player::belowWorld() const {
    // A hole in the bottom of a map would otherwise let him fall for ever, never dead.
    const flixel::FlxRect& world = FlxG::worldBounds;
    return y > world.y + world.height;
}

flixel::FlxTypedGroup<Arrow>* Player::getArrows() const {
    if (auto* bow = dynamic_cast<Bow*>(arm)) {
        return bow->getArrows();
    }
    return nullptr;
}

void Player::die() {
    if (dead) {
        return;
    }
    animation.play("die");
    if (arm != nullptr) {
        arm->visible = false;
        arm->active = false;
    }
    dead = true;
    FlxG::sound.play("assets/sounds/bell.mp3");
    startTimer();
}

void Player::win() {
    if (hasWon) {
        return;
    }
    hasWon = true;
    // The bow stays in his hand but no longer aims or shoots.
    if (arm != nullptr) {
        arm->active = false;
    }
    FlxG::sound.play("assets/sounds/win.mp3");
    startTimer();
}

void Player::onLadder(bool value) {
    isOnLadder = value;
    if (value && (Controls::up() || Controls::down())) {
        x = ladderX;
    }
}

void Player::ladderPosition(Player* /*player*/, Ladder* ladder) {
    if (ladder != nullptr) {
        ladderX = ladder->x;
        ladderTop = ladder->y;
    }
}

void Player::startTimer() {
    counter = 0;
    auto* timer = FlxG::make<flixel::FlxTimer>();
    timer->start(
        1, [this](flixel::FlxTimer& t) { incrementTimer(t); }, 0);
}

void Player::incrementTimer(flixel::FlxTimer& /*timer*/) {
    counter = counter + 1;
}

void Player::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("vx", velocity.x).field("vy", velocity.y);
    out.field("scaleX", scale.x);
    out.field("anim", animation.name());
    out.field("jumping", jumping).field("isOnLadder", isOnLadder);
    out.field("dead", dead).field("hasWon", hasWon);
    out.field("counter", counter);
}

}  // namespace velmoor
