#include "game/entities/Enemy.h"

#include <cmath>
#include <cstdint>

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Player.h"
#include "game/entities/Sword.h"
#include "game/run/Tools.h"
#include "game/screens/PixelText.h"

namespace velmoor {

using flixel::FlxG;

namespace {
// The shout mark: the pixel font's "!" twice its size, with a dark rim, its foot this far above
// the guard's head.
constexpr int SHOUT_MARK_SCALE = 2;
constexpr double SHOUT_MARK_GAP = 3;
}  // namespace

Enemy::Enemy(Player* player, double atX, double atY) : Character(atX, atY - MAP_LIFT) {
    detected = false;
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("walk", {0, 1, 2, 3}, 10, true);
    animation.add("idle", {4, 5, 6, 7}, 5, true);
    animation.play("idle");
    tobbPointer = player;
    health = 10;
    heySound = FlxG::make<flixel::FlxSound>();
    heySound->loadEmbedded("assets/sounds/enemy_hey.mp3", false);
}

void Enemy::update(double elapsed) {
    Character::update(elapsed);
    heySound->update(elapsed);
    // Beaten guards have left the play state's collision group and fall through the floor; once
    // wholly below the world they are gone.
    if (health <= 0 && y > FlxG::worldBounds.y + FlxG::worldBounds.height) {
        kill();
        return;
    }
    const bool hadSpotted = detected;
    move(elapsed);
    if (detected && !hadSpotted) {
        shoutMarkLeft_ = SHOUT_MARK_UPDATES;
    } else if (shoutMarkLeft_ > 0) {
        --shoutMarkLeft_;
    }
}

void Enemy::draw() {
    Character::draw();
    if (!shoutMarkShown()) {
        return;
    }
    if (shoutMark_ == nullptr) {
        shoutMark_ = PixelText::create("!", 0, 0, SHOUT_MARK_SCALE);
        shoutMark_->textColor = SHOUT_MARK_COLOR;
    }
    // Centred over his frame on whole pixels from his own position, so it moves with him
    // without wobbling against him.
    const double frameLeft = x - offset.x;
    const double frameTop = y - offset.y;
    shoutMark_->x = frameLeft + std::floor((frameWidth - shoutMark_->width) / 2);
    shoutMark_->y = frameTop - SHOUT_MARK_GAP - shoutMark_->height;
    PixelText::drawWithRim(*shoutMark_);
}

void Enemy::kill() {
    if (arm != nullptr) {
        arm->kill();
    }
    Character::kill();
}

void Enemy::move(double elapsed) {
    const double d = Tools::getDistance(x, y, tobbPointer->x, tobbPointer->y);
    if (!detected && d < 50 && health > 0) {
        detected = true;
        heySound->proximity(x, y, tobbPointer, 800, true);
        heySound->play();
    }
    chase(elapsed);
}

void Enemy::chase(double elapsed) {
    Sword* sword = dynamic_cast<Sword*>(arm);
    if (detected && health > 0) {
        if (tobbPointer->x > x) {
            if (sword != nullptr) {
                sword->setSpinDir("right");
            }
            velocity.x = MOVEMENT_SPEED;
            animation.play("walk");
            if (scale.x < 0) {
                scale.x = scale.x * -1;
            }
            Character::move(elapsed);
            return;
        }
        if (x > tobbPointer->x) {
            if (sword != nullptr) {
                sword->setSpinDir("left");
            }
            velocity.x = -MOVEMENT_SPEED;
            animation.play("walk");
            if (scale.x > 0) {
                scale.x = scale.x * -1;
            }
            Character::move(elapsed);
            return;
        }
    }
    // Waiting, beaten, or exactly level with the archer.
    if (sword != nullptr) {
        sword->setSpinDir("none");
    }
    animation.play("idle");
    Character::move(elapsed);
}

void Enemy::getHit(double damage) {
    health = health - std::abs(damage);
}

void Enemy::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y).field("vx", movedVelocityX());
    out.field("health", health).field("detected", detected);
    out.field("exists", exists);
}

}  // namespace velmoor
