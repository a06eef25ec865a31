/*
 * Draws a wrapped message on a dark band at the top of the screen. The sprites are made at the
 * first non-empty message and reused; the wrapping and band size are worked out again only when
 * the message changes.
 */
#include "game/screens/WatchBand.h"

#include <algorithm>
#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/text/FlxBitmapFont.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/screens/PixelText.h"

namespace velmoor {

using flixel::FlxG;

std::string WatchBand::wrap(const std::string& message, size_t columns) {
    // With zero columns the hard break would never advance and the loop would not end.
    columns = std::max<size_t>(columns, 1);
    std::string out;
    size_t start = 0;
    while (message.size() - start > columns) {
        // The last space that keeps the line within the width, else a hard break.
        size_t cut = message.rfind(' ', start + columns);
        // A space exactly at the width still counts, since it is dropped: "ab cd" at 2 columns
        // becomes "ab" and "cd". A space at the very start would give an empty line, so that line
        // is broken hard.
        if (cut == std::string::npos || cut <= start) {
            cut = start + columns;
            out += message.substr(start, cut - start) + "\n";
            start = cut;
        } else {
            out += message.substr(start, cut - start) + "\n";
            start = cut + 1;
        }
    }
    return out + message.substr(start);
}

void WatchBand::draw(const std::string& message) {
    if (message.empty()) {
        return;
    }
    if (text_ == nullptr) {
        text_ = PixelText::create("", MARGIN, MARGIN);
        text_->textColor = TEXT_COLOR;
        text_->scrollFactor.set(0, 0);
        band_ = FlxG::make<flixel::FlxSprite>(0, 0);
        band_->scrollFactor.set(0, 0);
    }
    if (message != shown_) {
        shown_ = message;
        const int cell = flixel::FlxBitmapFont::getDefaultFont()->cellWidth();
        text_->text = wrap(message, static_cast<size_t>((FlxG::width - 2 * MARGIN) / cell));
        // The band's height is taken from the text's, so the text must be measured first.
        text_->updateHitbox();
        band_->makeGraphic(FlxG::width, static_cast<int>(std::ceil(text_->height)) + 2 * MARGIN,
                           BAND_COLOR);
    }
    band_->draw();
    text_->draw();
}

}  // namespace velmoor
