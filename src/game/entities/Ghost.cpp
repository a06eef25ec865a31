#include "game/entities/Ghost.h"

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Player.h"

namespace velmoor {

using flixel::FlxG;

Ghost::Ghost(const std::vector<GhostFrame>* path) : FlxSprite(0, 0), path_(path) {
    loadGraphic("assets/images/player.png", true, Player::FRAME_WIDTH, Player::FRAME_HEIGHT);
    alpha = ALPHA;
    color = TINT;
    // Placed by the play state each update; nothing of his own moves him.
    active = false;
    moves = false;
    allowCollisions = flixel::FlxDirection::NONE;
    visible = false;
}

void Ghost::showUpdate(long long update) {
    placed_ = path_ != nullptr && update >= 1 && static_cast<size_t>(update) <= path_->size();
    if (placed_) {
        const GhostFrame& f = (*path_)[static_cast<size_t>(update - 1)];
        x = f.x;
        y = f.y;
        scale.x = f.facingLeft ? -1 : 1;
        setFrame(f.frame);
    }
    visible = placed_ && enabled();
}

bool Ghost::enabled() {
    return FlxG::game == nullptr || FlxG::game->setting(SETTING) != "false";
}

void Ghost::toggle() {
    if (FlxG::game != nullptr) {
        FlxG::game->setSetting(SETTING, enabled() ? "false" : "true");
    }
}

void Ghost::draw() {
    if (visible) {
        FlxSprite::draw();
    }
}

void Ghost::writeTrace(flixel::JsonWriter& out) const {
    out.key("x");
    if (placed_) {
        out.value(x);
    } else {
        out.null();
    }
    out.key("y");
    if (placed_) {
        out.value(y);
    } else {
        out.null();
    }
    out.field("visible", visible);
}

}  // namespace velmoor
