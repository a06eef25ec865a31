#include "game/entities/Player.h"

#include <algorithm>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/util/FlxJson.h"
#include "flixel/util/FlxTimer.h"
#include "game/entities/Arm.h"
#include "game/entities/Bow.h"
#include "game/entities/Crown.h"
#include "game/entities/Ladder.h"
#include "game/run/Controls.h"
#include "game/run/Tools.h"

namespace velmoor {

using flixel::FlxG;

namespace {
// How far the crown's rim sits down over the top of his hood.
constexpr int CROWN_SINK = 3;
// The rows of his head whose columns give its centre.
constexpr int HEAD_ROWS = 4;

bool opaque(const flixel::BitmapData& image, int x, int y) {
    return (image.getPixel(x, y) >> 24) != 0;
}

// The first row of a frame of `image` holding an opaque pixel; `height` when there is none.
int firstOpaqueRow(const flixel::BitmapData& image, int left, int top, int width, int height) {
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            if (opaque(image, left + col, top + row)) {
                return row;
            }
        }
    }
    return height;
}
}  // namespace

Player::Player(double atX, double atY) : Character(atX, atY) {
    counter = 0;
    isOnLadder = false;
    ladderX = 0;
    dead = false;
    hasWon = false;
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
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
    // A winner has finished the level: falling out of the world no longer undoes it.
    if (!dead && (Controls::suicide() || (belowWorld() && !hasWon))) {
        die();
    }
    move(elapsed);
}

void Player::draw() {
    Character::draw();
    if (!crownShown()) {
        return;
    }
    if (carriedCrownPicture_ == nullptr) {
        makeCarriedCrown();
    }
    placeCarriedCrown();
    carriedCrownPicture_->draw();
}

void Player::makeCarriedCrown() {
    // The crown's own picture: its first frame, from its top down to where the cushion of its
    // last frame (the crown gone) begins.
    const Crown& crown = *carriedCrown;
    const flixel::BitmapData& sheet = crown.graphic()->bitmap();
    const int w = crown.frameWidth;
    const int h = crown.frameHeight;
    const int perRow = std::max(sheet.width() / std::max(w, 1), 1);
    const int gone = crown.numFrames() - 1;
    int top = firstOpaqueRow(sheet, 0, 0, w, h);
    int bottom = h;
    if (gone > 0) {
        bottom = firstOpaqueRow(sheet, (gone % perRow) * w, (gone / perRow) * h, w, h);
    }
    if (top >= h) {
        top = 0;
    }
    if (bottom <= top) {
        bottom = h;
    }
    flixel::BitmapData picture(w, bottom - top);
    picture.copyPixels(sheet, 0, top, w, bottom - top, 0, 0);
    carriedCrownPicture_ = FlxG::make<flixel::FlxSprite>();
    carriedCrownPicture_->loadGraphic(FlxG::bitmap.add(std::move(picture), true));

    // Where his head is in each frame of his own sheet, so the crown follows the walk's bob,
    // the climb and the fall.
    const flixel::BitmapData& body = graphic_->bitmap();
    headTop_.assign(numFrames_, 0);
    headCentre2_.assign(numFrames_, frameWidth);
    for (int f = 0; f < numFrames_; ++f) {
        const int left = (f % framesPerRow_) * frameWidth;
        const int frameTop = (f / framesPerRow_) * frameHeight;
        const int head = firstOpaqueRow(body, left, frameTop, frameWidth, frameHeight);
        int firstCol = frameWidth;
        int lastCol = -1;
        for (int row = head; row < std::min(head + HEAD_ROWS, frameHeight); ++row) {
            for (int col = 0; col < frameWidth; ++col) {
                if (opaque(body, left + col, frameTop + row)) {
                    firstCol = std::min(firstCol, col);
                    lastCol = std::max(lastCol, col);
                }
            }
        }
        headTop_[f] = head < frameHeight ? head : 0;
        headCentre2_[f] = lastCol >= firstCol ? firstCol + lastCol + 1 : frameWidth;
    }
}

void Player::placeCarriedCrown() {
    const int f = frame();
    const bool known = f >= 0 && f < static_cast<int>(headTop_.size());
    const int head = known ? headTop_[f] : 0;
    int centre2 = known ? headCentre2_[f] : frameWidth;
    const bool mirrored = (scale.x < 0) != flipX;
    if (mirrored) {
        centre2 = 2 * frameWidth - centre2;
    }
    // Whole pixels from his own frame's corner: the two are rounded alike on screen.
    const int left = (centre2 - carriedCrownPicture_->frameWidth) / 2;
    carriedCrownPicture_->x = x - offset.x + left;
    carriedCrownPicture_->y = y - offset.y + head + CROWN_SINK - carriedCrownPicture_->frameHeight;
    carriedCrownPicture_->scale.x = mirrored ? -1 : 1;
    carriedCrownPicture_->scrollFactor = scrollFactor;
    carriedCrownPicture_->alpha = alpha;
}

void Player::move(double elapsed) {
    ignoreGravity = isOnLadder;
    outcome_ = Outcome::None;
    if (!dead) {
        steer();
        if (hasWon && counter >= DEATH_TIMER) {
            counter = 0;
            outcome_ = Outcome::Won;
        }
    } else if (counter >= DEATH_TIMER) {
        // Not reset: the report repeats until the play state's switch happens, which is harmless.
        outcome_ = Outcome::Dead;
    }
    holdAtSideEdges();
    Character::move(elapsed);
}

void Player::holdAtSideEdges() {
    // A map with no wall at a side edge would let him walk out of the world: its sides hold him
    // as the left edge at 0 always has. Only the bottom is open (a pit costs the life).
    const flixel::FlxRect& world = FlxG::worldBounds;
    if (x + width > world.right()) {
        x = world.right() - width;
        velocity.x = std::min(velocity.x, 0.0);
        movedVelocityX_ = 0;
    } else if (x < world.left()) {
        x = world.left();
        velocity.x = std::max(velocity.x, 0.0);
        movedVelocityX_ = 0;
    }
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
    out.field("vx", movedVelocityX()).field("vy", velocity.y);
    out.field("scaleX", scale.x);
    out.field("anim", animation.name());
    out.field("jumping", jumping).field("isOnLadder", isOnLadder);
    out.field("dead", dead).field("hasWon", hasWon);
    out.field("counter", counter);
}

}  // namespace velmoor
