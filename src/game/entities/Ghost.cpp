/*
 * Replays a recorded path as a pale copy of the archer. The constructor tints his sheet and
 * switches off movement and collisions; after that showUpdate() picks place, facing and frame from
 * the path by update number. It also folds the saved setting into visible, which draw() and
 * writeTrace() read, so a toggle() takes effect at the next showUpdate().
 */
#include "game/entities/Ghost.h"

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Player.h"

namespace velmoor {

using flixel::FlxG;

Ghost::Ghost(const std::vector<GhostFrame>* path) : FlxSprite(0, 0), path_(path) {
    // The archer's own sheet, washed pale: a dark figure would vanish against the castle's
    // inner walls, a pale one reads over sky and stone alike.
    loadGraphic(Player::SHEET.image);
    flixel::BitmapData pale = graphic()->bitmap();
    uint32_t* pixels = pale.data();
    for (size_t i = 0, n = static_cast<size_t>(pale.width()) * pale.height(); i < n; ++i) {
        const uint32_t p = pixels[i];
        // Blends one channel toward the tint in whole numbers: a red of 0 becomes (0 * 105 + 216 *
        // 150) / 255 = 127.
        auto wash = [p](int shift, uint32_t to) {
            const uint32_t c = (p >> shift) & 0xFF;
            return ((c * (255 - WASH) + to * WASH) / 255) << shift;
        };
        pixels[i] = (p & 0xFF000000u) | wash(16, (TINT >> 16) & 0xFF) |
                    wash(8, (TINT >> 8) & 0xFF) | wash(0, TINT & 0xFF);
    }
    loadGraphic(FlxG::bitmap.add(std::move(pale), true), true, Player::SHEET.frameWidth,
                Player::SHEET.frameHeight);
    alpha = ALPHA;
    // Placed by the play state each update; nothing of his own moves him.
    active = false;
    moves = false;
    allowCollisions = flixel::FlxDirection::NONE;
    visible = false;
}

void Ghost::showUpdate(long long update) {
    // Updates count from 1, entries from 0: with 300 entries, update 300 reads index 299 and 301
    // has no place. Testing for 1 first keeps a negative number from wrapping in the cast.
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
    // Past the path's end x and y still hold the last place, so null is written instead.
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
