#include "game/screens/PlayCaption.h"

#include <cmath>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/entities/Player.h"
#include "game/screens/PixelText.h"

using flixel::FlxG;
using velmoor::PixelText;

std::string PlayCaption::textFor(const velmoor::Player& player, bool inState) {
    if (!inState) {
        return "";
    }
    // A guard who catches the winner still kills him, and then the death is what happened.
    if (player.dead) {
        return DEATH_CAPTION;
    }
    if (player.hasWon) {
        return WIN_CAPTION;
    }
    return "";
}

void PlayCaption::draw(const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (text_ == nullptr) {
        text_ = PixelText::create("", 0, 0, CAPTION_SCALE);
        text_->textColor = CAPTION_COLOR;
        text_->scrollFactor.set(0, 0);
    }
    if (text_->text != text) {
        text_->text = text;
        text_->updateHitbox();
    }
    // Centred on the screen, on whole pixels.
    text_->x = std::floor((FlxG::width - text_->width) / 2);
    text_->y = std::floor((FlxG::height - text_->height) / 2);
    PixelText::drawWithRim(*text_);
}
